/*
 * Turns a picture file into pixels and the pixels into a bitmap, stopping at the first stage that
 * fails. LoadPictureFile gets the bytes through ReadPictureFile, DecodePicture picks a decoder by
 * the signature, and PictureToBitmap flattens the result onto a background colour. A failure
 * travels back as an empty optional or a null handle, with its reason in a string.
 */
#include "platform/gdi/picture_file.h"

#include <cstdio>
#include <fstream>

#include "platform/core/gbk.h"
#include "platform/core/paths.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/picture_decoders.h"

namespace gdi {

std::string CheckPictureSize(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0)
    return "malformed picture: " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
  // The sides are tested before the product, which then stays within 8192 * 8192 and cannot
  // overflow. 8192 x 2048 is exactly 16777216 pixels and passes; 8192 x 2049 is refused.
  if (width > kMaxPictureSide || height > kMaxPictureSide || uint64_t(width) * uint64_t(height) > kMaxPicturePixels)
    return "picture too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels (at most " +
           std::to_string(kMaxPictureSide) + " on a side and " + std::to_string(kMaxPicturePixels) + " in all)";
  return {};
}

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes, std::string* error) {
  std::string ignored;
  // The decoders write through this pointer without testing it, so a null one is replaced here.
  if (!error) error = &ignored;
  if (LooksLikeBmp(bytes)) return DecodeBmp(bytes, error);
  if (LooksLikePng(bytes)) return DecodePng(bytes, error);
  *error = bytes.empty() ? "empty file" : "not a BMP or PNG picture";
  return std::nullopt;
}

std::optional<Picture> ReadPictureFile(std::string_view path, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  std::ifstream file(ResolveFilePath(path), std::ios::binary);
  if (!file) {
    *error = "cannot be opened";
    return std::nullopt;
  }
  // A file that says it is too large is not read at all.
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  file.seekg(0);
  if (size > std::streamoff(kMaxPictureFileBytes)) {
    *error = "file larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  if (size > 0) bytes.reserve(size_t(size));
  char chunk[65536];
  // The last read usually comes up short and puts the stream in a failed state; gcount keeps its
  // bytes from being dropped. The limit is tested again after each chunk because the stream may
  // deliver more than the size it reported.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + file.gcount());
    if (bytes.size() > kMaxPictureFileBytes) {
      *error = "file larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB";
      return std::nullopt;
    }
  }
  if (file.bad()) {
    *error = "cannot be read";
    return std::nullopt;
  }
  return DecodePicture(bytes, error);
}

HBITMAP PictureToBitmap(const Picture& picture, COLORREF background) {
  // A COLORREF holds red in its low byte while the pixels hold it in bits 16 to 23, so the
  // channels are matched one by one.
  const uint32_t br = GetRValue(background), bg = GetGValue(background), bb = GetBValue(background);
  std::vector<uint32_t> rgb(picture.argb.size());
  for (size_t i = 0; i < rgb.size(); ++i) {
    const uint32_t p = picture.argb[i];
    const uint32_t a = p >> 24;
    if (a == 0xFF) {
      rgb[i] = p & 0xFFFFFF;
      continue;
    }
    // Rounds to the nearest value: 255 at alpha 128 over 192 gives (32640 + 24384 + 127) / 255 =
    // 224.
    auto mix = [a](uint32_t c, uint32_t under) { return (c * a + under * (255 - a) + 127) / 255; };
    rgb[i] = mix(p >> 16 & 0xFF, br) << 16 | mix(p >> 8 & 0xFF, bg) << 8 | mix(p & 0xFF, bb);
  }
  return CreateBitmap(picture.width, picture.height, 1, 32, rgb.data());
}

}  // namespace gdi

HBITMAP LoadPictureFile(std::string_view path, COLORREF background, std::string* error) {
  std::string reason;
  std::optional<gdi::Picture> picture = gdi::ReadPictureFile(path, &reason);
  HBITMAP bitmap = picture ? gdi::PictureToBitmap(*picture, background) : nullptr;
  if (picture && !bitmap) reason = "no memory for its bitmap";
  if (!bitmap) {
    if (error) *error = reason;
    else std::fprintf(stderr, "picture %s: %s\n", GbkToUtf8(path).c_str(), reason.c_str());
  }
  return bitmap;
}
