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

struct ScaleJob {
  PixelView src;
  int sx, sy, sw, sh;   // source rectangle, sw and sh positive
  int dw, dh;           // destination size, positive
  bool mirror_x = false;
  bool mirror_y = false;
  int wx, wy, ww, wh;   // the part of the destination to produce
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
