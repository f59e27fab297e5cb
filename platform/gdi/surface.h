// A software bitmap: 32-bit pixels 0x00RRGGBB (blue in the lowest byte),
// rows top-down or bottom-up in memory as a DIB section asks. Monochrome
// bitmaps keep one word per pixel too, holding only black or white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/wintypes.h"

namespace gdi {

constexpr uint32_t kMonoWhite = 0x00FFFFFF;
constexpr int kMaxSurfaceSide = 32767;
constexpr int64_t kMaxSurfacePixels = int64_t(1) << 26;

class Surface {
 public:
  // Zero-filled; nullptr when the size is not positive or too large.
  static std::shared_ptr<Surface> Create(int width, int height, bool monochrome = false,
                                         bool bottom_up = false);

  int width() const { return width_; }
  int height() const { return height_; }
  bool monochrome() const { return mono_; }
  bool bottom_up() const { return bottom_up_; }
  // Row y of the picture (0 = top), whatever the memory order.
  uint32_t* Row(int y) { return row0_ + stride_ * y; }
  const uint32_t* Row(int y) const { return row0_ + stride_ * y; }
  ptrdiff_t stride() const { return stride_; }
  // The memory block, first memory row first (the bits of a DIB section).
  uint32_t* memory() { return store_.data(); }
  size_t pixel_count() const { return store_.size(); }
  RECT bounds() const { return RECT{0, 0, width_, height_}; }

 private:
  int width_ = 0;
  int height_ = 0;
  bool mono_ = false;
  bool bottom_up_ = false;
  std::vector<uint32_t> store_;
  uint32_t* row0_ = nullptr;
  ptrdiff_t stride_ = 0;
};

// COLORREF (0x00BBGGRR) to a pixel (0x00RRGGBB) and back.
constexpr uint32_t PixelOf(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ColorOf(uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}
// The colour a monochrome surface keeps for a pixel: white when bright.
constexpr uint32_t MonoOf(uint32_t p) {
  uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return (r * 30 + g * 59 + b * 11) >= 12800 ? kMonoWhite : 0;
}

}  // namespace gdi
