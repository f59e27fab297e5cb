/*
 * Decodes a PNG held in memory through libpng's simplified API, which reports failure by return
 * value and message. DecodePng reads the header, has the size checked, and only then reads the
 * pixels straight into the Picture, while ImageReader releases libpng's state on every return.
 */
#include <png.h>

#include <algorithm>
#include <vector>

#include "platform/gdi/picture_decoders.h"

namespace gdi {

namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Frees what libpng holds for the image whichever way the read ends.
struct ImageReader {
  png_image image{};
  ImageReader() { image.version = PNG_IMAGE_VERSION; }
  ~ImageReader() { png_image_free(&image); }
};

std::string Reason(const char* step, const png_image& image) {
  return std::string("malformed or truncated PNG file: ") + step + ": " + image.message;
}

}  // namespace

bool LooksLikePng(std::span<const uint8_t> bytes) {
  return bytes.size() >= sizeof kSignature && std::equal(kSignature, kSignature + sizeof kSignature, bytes.begin());
}

std::optional<Picture> DecodePng(std::span<const uint8_t> bytes, std::string* error) {
  ImageReader reader;
  png_image& image = reader.image;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    *error = Reason("header", image);
    return std::nullopt;
  }
  // This has to stand between header and pixels: the resize below allocates four bytes for each
  // pixel the header claims, and the casts to int rely on the limit.
  if (std::string refused = CheckPictureSize(image.width, image.height); !refused.empty()) {
    *error = refused;
    return std::nullopt;
  }
  image.format = PNG_FORMAT_BGRA;  // one little-endian word per pixel: 0xAARRGGBB
  Picture out;
  out.width = int(image.width);
  out.height = int(image.height);
  out.argb.resize(size_t(out.width) * size_t(out.height));
  // A row stride of 0 means rows packed without gaps, top row first, just as argb holds them.
  if (!png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr)) {
    *error = Reason("pixels", image);
    return std::nullopt;
  }
  return out;
}

}  // namespace gdi
