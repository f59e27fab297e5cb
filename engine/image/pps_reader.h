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
// Frames that fill more than this are refused rather than allocated.
constexpr uint32_t kPpsMaxPixelBytes = 256u << 20;

// Decodes a whole .pps file into `image` and returns the header's pixel
// bytes; 0 when the magic is missing or the file is inconsistent (sizes
// past the end of the file, frames that fill less than the picture or more
// than the header's pixel bytes, a frame claiming more output than its
// blocks can give). The pixels hold what the frames fill: a header that
// claims more keeps its slack unallocated, so a header's claims cost no
// more memory than the file's own bytes can fill. A local palette gets 256
// entries or more, so that every index names one. With kImageGlobalPalette
// the palette is left null and its name is returned in `globalPaletteName`
// for the caller to resolve. Never throws: running out of memory is a
// refused file.
uint32_t ParsePpsHeader(std::span<const uint8_t> bytes, ImageRecord& image, std::string& globalPaletteName);
