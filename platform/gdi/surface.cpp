/*
 * Allocates a zeroed pixel block and sets the first-row pointer and stride so that Row(y) counts
 * from the top in either memory order.
 */
#include "platform/gdi/surface.h"

namespace gdi {

std::shared_ptr<Surface> Surface::Create(int width, int height, bool monochrome, bool bottom_up) {
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
      int64_t(width) * height > kMaxSurfacePixels) {
    return nullptr;
  }
  auto s = std::make_shared<Surface>();
  s->width_ = width;
  s->height_ = height;
  s->mono_ = monochrome;
  s->bottom_up_ = bottom_up;
  s->store_.assign(size_t(width) * size_t(height), 0u);
  if (bottom_up) {
    // For 4 x 3 pixels, row 0 starts at 8 and row 2 at 0.
    s->row0_ = s->store_.data() + size_t(height - 1) * size_t(width);
    s->stride_ = -ptrdiff_t(width);
  } else {
    s->row0_ = s->store_.data();
    s->stride_ = width;
  }
  return s;
}

}  // namespace gdi
