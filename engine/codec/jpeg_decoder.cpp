// JPEG through libjpeg. Grey images come out paletted with 256 greys, the
// rest as colour (CMYK as Adobe writes it, inverted).
// codecs.h first: jpeglib defines TRUE and FALSE as macros.
#include "engine/codec/codecs.h"

#include <algorithm>
#include <cstdio>
#include <csetjmp>
#include <cstring>

#include <jpeglib.h>

namespace {

constexpr uint64_t kMostPixelsPerByte = 64 * 8;

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

void ErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void Silent(j_common_ptr, int) {}

struct Decompressor {
  jpeg_decompress_struct info{};
  ~Decompressor() { jpeg_destroy_decompress(&info); }
};

}  // namespace

bool DecodeJpeg(std::span<const uint8_t> bytes, DecodedImageData& out) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  Decompressor d;
  ErrorManager errors;
  std::vector<uint8_t> row;
  d.info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.emit_message = Silent;
  if (setjmp(errors.jump)) return false;
  jpeg_create_decompress(&d.info);
  jpeg_mem_src(&d.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
  const bool grey = d.info.jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
  d.info.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  if (grey) MakeGreyPalette(out, 256);
  // Every 8 x 8 block costs at least a bit; a short file is not decoded
  // (and padded with grey) at a size it cannot hold.
  if (uint64_t(d.info.image_width) * d.info.image_height >
      std::max<uint64_t>(kSmallImagePixels, bytes.size() * kMostPixelsPerByte))
    return false;
  if (!out.Allocate(d.info.image_width, d.info.image_height)) return false;
  jpeg_start_decompress(&d.info);
  const uint32_t w = d.info.output_width;
  const int components = d.info.output_components;
  if (w != out.width || d.info.output_height != out.height || components != (grey ? 1 : cmyk ? 4 : 3)) return false;
  row.assign(size_t(w) * components, 0);
  DecodedFrame& f = out.frames[0];
  while (d.info.output_scanline < d.info.output_height) {
    const uint32_t y = d.info.output_scanline;
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&d.info, rows, 1) != 1) return false;
    for (uint32_t x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      const uint8_t* p = &row[size_t(x) * components];
      if (grey) {
        f.index[i] = p[0];
      } else if (cmyk) {
        // Adobe stores CMYK inverted: colour = stored x black / 255.
        for (int c = 0; c < 3; ++c) f.bgr[i * 3 + 2 - c] = static_cast<uint8_t>(p[c] * p[3] / 255);
      } else {
        f.bgr[i * 3] = p[2];
        f.bgr[i * 3 + 1] = p[1];
        f.bgr[i * 3 + 2] = p[0];
      }
    }
  }
  jpeg_finish_decompress(&d.info);
  return true;
}
