// Picture files: the one reader of the pictures the program loads from
// files (portraits, faces, skin bitmaps, dialog backgrounds, resources).
// Windows BMP, uncompressed at 1, 4, 8, 24 and 32 bits per pixel (32-bit
// with bit fields too), bottom-up or top-down, with any version of the
// info header; and PNG of every colour type, through libpng. The format is
// told by the content, not by the file's name.
//
// Files are untrusted: a file larger than kMaxPictureFileBytes, a picture
// larger than kMaxPictureSide on a side or kMaxPicturePixels in all, a
// truncated or malformed file is refused with the reason, and nothing of
// it is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace gdi {

constexpr size_t kMaxPictureFileBytes = size_t(64) << 20;
constexpr int kMaxPictureSide = 8192;
constexpr size_t kMaxPicturePixels = size_t(16) << 20;

// A decoded picture: 0xAARRGGBB pixels, the top row first. A picture
// without transparency (every BMP) is opaque throughout.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

// Decodes a BMP or PNG image; nullopt, with the reason in `error`, for
// anything else.
std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes, std::string* error);
// Reads and decodes a picture file. `path` is a program path (GBK, either
// separator, found without regard to case as the file layer does).
std::optional<Picture> ReadPictureFile(std::string_view path, std::string* error);

// A 32-bit bitmap of the picture, its transparent pixels laid over
// `background`.
HBITMAP PictureToBitmap(const Picture& picture, COLORREF background);

}  // namespace gdi

// The colour transparent PNG pixels take unless the caller names another:
// the face of buttons and dialogs.
constexpr COLORREF kPictureBackground = 0x00C0C0C0;

// The bitmap of a picture file, as LoadImage (IMAGE_BITMAP,
// LR_LOADFROMFILE) gives it. Null for a file that is missing or refused:
// the reason goes to `error` when given, else to a line on standard error.
HBITMAP LoadPictureFile(std::string_view path, COLORREF background = kPictureBackground,
                        std::string* error = nullptr);
