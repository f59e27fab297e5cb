// Resampling a rectangle of pixels to another size: nearest pixel, or an
// area average in which each destination pixel is the mean of the source
// area it covers (samples beyond the source repeat its edge, never wrap).
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdi {

struct PixelView {
  const uint32_t* row0;
  ptrdiff_t stride;  // in pixels, may be negative
  int width;
  int height;
  const uint32_t* Row(int y) const { return row0 + stride * y; }
};

// Rectangles may reach far beyond the bitmaps (sizes up to 2^31): only the
// window is walked, and a source pixel repeated beyond the bitmap's edge is
// weighed once however often it repeats.
struct ScaleJob {
  PixelView src;
  int64_t sx, sy, sw, sh;  // source rectangle, sw and sh positive
  int64_t dw, dh;          // destination size, positive
  bool mirror_x = false;
  bool mirror_y = false;
  int64_t wx, wy;          // the part of the destination to produce,
  int ww, wh;              // within the destination
  uint32_t* out;        // pixel (wx, wy) of the destination
  ptrdiff_t out_stride;
};

void ScaleNearest(const ScaleJob& job);
void ScaleAreaAverage(const ScaleJob& job);

// Which row kernels ScaleAreaAverage uses: the fastest this CPU has, or the
// portable ones (both give the same pixels; tests check that they do).
enum class ScaleKernels { kFastest, kPortable };
void SetScaleKernels(ScaleKernels kernels);

}  // namespace gdi
