/*
 * Makes a resized copy of a source rectangle by picking one source pixel for each destination
 * pixel. Both functions walk the destination and ask Step for the source row and column, so
 * enlarging repeats pixels and shrinking leaves some out. The result is packed, its row length
 * being the new width, and belongs to the caller; null means an empty size or no memory.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/transform/pixel_transform.h"

namespace {
// Source index of destination column i with a 10-bit step, clamped.
inline int32_t Step(int32_t i, int64_t step, int32_t size) {
  // Enlarging 3 to 5 gives a step of 3072 / 5 = 614, so columns 0 to 4 read 0, 0, 1, 1, 2.
  return int32_t(std::min<int64_t>((i * step) >> 10, size - 1));
}
}  // namespace

std::unique_ptr<uint32_t[]> ScaleImage32(const uint32_t* pixels, int32_t rowLength, int32_t, int32_t x, int32_t y,
                                         int32_t width, int32_t height, int32_t newWidth, int32_t newHeight) {
  if (newWidth <= 0 || newHeight <= 0 || width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<uint32_t[]> out(new (std::nothrow) uint32_t[size_t(newWidth) * size_t(newHeight)]());
  if (!out) return nullptr;
  const int64_t stepX = (int64_t(width) << 10) / newWidth, stepY = (int64_t(height) << 10) / newHeight;
  for (int32_t j = 0; j < newHeight; ++j) {
    const int32_t sy = width == newWidth && height == newHeight ? j : Step(j, stepY, height);
    const uint32_t* row = pixels + size_t(y + sy) * size_t(rowLength) + size_t(x);
    uint32_t* dst = out.get() + size_t(j) * size_t(newWidth);
    // Equal widths need no column mapping, so the row is copied whole.
    if (width == newWidth) {
      std::memcpy(dst, row, size_t(newWidth) * 4);
      continue;
    }
    for (int32_t i = 0; i < newWidth; ++i) dst[i] = row[Step(i, stepX, width)];
  }
  return out;
}

std::unique_ptr<uint8_t[]> ScaleIndexed(const uint8_t* pixels, int32_t rowLength, int32_t, int32_t x, int32_t y,
                                        int32_t width, int32_t height, int32_t newWidth, int32_t newHeight,
                                        uint32_t flags) {
  if (newWidth <= 0 || newHeight <= 0 || width <= 0 || height <= 0) return nullptr;
  const size_t unit = (flags & 8) ? 2 : 1;
  // Allocated at two bytes a pixel for either format; with a unit of 1 the packed rows fill the
  // first half.
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size_t(newWidth) * size_t(newHeight) * 2]());
  if (!out) return nullptr;
  const int64_t stepX = (int64_t(width) << 10) / newWidth, stepY = (int64_t(height) << 10) / newHeight;
  for (int32_t j = 0; j < newHeight; ++j) {
    const int32_t sy = Step(j, stepY, height);
    const uint8_t* row = pixels + (size_t(y + sy) * size_t(rowLength) + size_t(x)) * unit;
    uint8_t* dst = out.get() + size_t(j) * size_t(newWidth) * unit;
    for (int32_t i = 0; i < newWidth; ++i) std::memcpy(dst + size_t(i) * unit, row + size_t(Step(i, stepX, width)) * unit, unit);
  }
  return out;
}
