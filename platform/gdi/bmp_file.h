// Windows BMP files as 32-bit bitmaps: uncompressed 1, 4, 8, 24 and 32 bits
// per pixel, bottom-up or top-down, with the info header of any later
// version. Files are untrusted: sizes are bounded and a short or malformed
// file gives null.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gdi/gdi_types.h"

constexpr int kMaxBmpSide = 8192;

HBITMAP LoadBmpBytes(std::span<const uint8_t> bytes);
// `path` is a program path (GBK, either separator); null when it cannot be
// read or is not a BMP file.
HBITMAP LoadBmpFile(LPCSTR path);
