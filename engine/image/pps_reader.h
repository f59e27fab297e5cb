// The engine's own multi-frame image format, .pps (read only).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/image/image_record.h"

// Frame flags of a .pps frame head.
constexpr uint32_t kPpsFramePaletted = 1;
constexpr uint32_t kPpsFrameAlphaBlock = 4;
constexpr uint32_t kPpsFrameZlibFirst = 32;

constexpr size_t kPpsHeaderBytes = 32;
constexpr size_t kPpsFrameHeadBytes = 20;
// Larger claims are refused rather than allocated.
constexpr uint32_t kPpsMaxPixelBytes = 256u << 20;

// Decodes a whole .pps file into `image` and returns the header's pixel
// bytes; 0 when the magic is missing or the file is inconsistent (sizes
// past the end of the file or of the pixel buffer, pixel bytes other than
// the frames' outputs together, a frame claiming more output than its
// blocks can give). So a header's claims cost no more memory than the
// file's own bytes can fill. A local palette gets 256 entries or more, so
// that every index names one. With kImageGlobalPalette the palette is left
// null and its name is returned in `globalPaletteName` for the caller to
// resolve. Never throws: running out of memory is a refused file.
uint32_t ParsePpsHeader(std::span<const uint8_t> bytes, ImageRecord& image, std::string& globalPaletteName);
