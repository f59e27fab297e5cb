#include "platform/web/page_image.h"

// Before jpeglib.h, which defines TRUE and FALSE as macros.
#include "platform/gdi/picture_file.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace web {
namespace {

uint32_t OverWhite(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto mix = [a](uint8_t c) { return uint32_t((c * a + 255 * (255 - a) + 127) / 255); };
  return mix(r) << 16 | mix(g) << 8 | mix(b);
}

// BMP and PNG through the platform's one picture reader.
std::optional<PageImage> DecodePicture(std::span<const uint8_t> bytes, std::string* error) {
  std::optional<gdi::Picture> picture = gdi::DecodePicture(bytes, error);
  if (!picture) return std::nullopt;
  if (picture->width > kMaxImageSide || picture->height > kMaxImageSide) {
    *error = "image too large";
    return std::nullopt;
  }
  PageImage out;
  out.width = picture->width;
  out.height = picture->height;
  out.pixels.resize(picture->argb.size());
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint32_t p = picture->argb[i];
    out.pixels[i] = OverWhite(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24));
  }
  return out;
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->message);
  std::longjmp(error->jump, 1);
}

// Only plain data lives across the jump: the caller owns the buffers.
bool DecodeJpegInto(std::span<const uint8_t> bytes, PageImage* out, std::vector<uint8_t>* row, JpegError* error) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&error->manager);
  error->manager.error_exit = OnJpegError;
  if (setjmp(error->jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (info.image_width > kMaxImageSide || info.image_height > kMaxImageSide) {
    std::snprintf(error->message, sizeof error->message, "image too large");
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out->width = int(info.output_width);
  out->height = int(info.output_height);
  out->pixels.resize(size_t(out->width) * size_t(out->height));
  row->resize(size_t(out->width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row->data()};
    size_t y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < out->width; ++x) {
      const uint8_t* p = &(*row)[size_t(x) * 3];
      out->pixels[y * size_t(out->width) + size_t(x)] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::optional<PageImage> DecodePageImage(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    PageImage out;
    std::vector<uint8_t> row;
    JpegError jpeg_error{};
    if (DecodeJpegInto(bytes, &out, &row, &jpeg_error)) return out;
    *error = jpeg_error.message;
    return std::nullopt;
  }
  if (std::optional<PageImage> picture = DecodePicture(bytes, error)) return picture;
  if (error->rfind("not a BMP", 0) == 0) *error = "not a PNG, JPEG or BMP image";
  return std::nullopt;
}

}  // namespace web
