// The screenshot's picture: screen pixels as read from a device-independent
// bitmap (bottom row first) turned into RGB, and RGB written as a JPEG file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mj_jpeg {

// One 5-bit channel of a 16-bit pixel widened to a byte.
uint8_t Widen5(uint32_t v);
// RGB rows (bottom row first, as the bitmap holds them) from a 32- or
// 16-bit (5-5-5) DIB of `stride` bytes per row; empty for any other depth
// or when the bits are too few.
std::vector<uint8_t> DibToRgb(std::span<const uint8_t> bits, int width, int height, int bits_per_pixel,
                              size_t stride);
// Writes the picture upright (the source's rows bottom first) as RGB at the
// quality, forced to baseline; false when nothing was written.
bool WriteRgbJpeg(const char* path, std::span<const uint8_t> rgb_bottom_up, int width, int height, int quality);

}  // namespace mj_jpeg
