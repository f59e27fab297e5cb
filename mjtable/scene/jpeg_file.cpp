/*
 * Turns the pixels of a screen bitmap into RGB bytes and writes those as a JPEG through libjpeg.
 * The two steps meet in one tightly packed buffer, three bytes a pixel, whose rows keep the
 * bitmap's bottom-up order until compression flips them. Unusable input gives an empty buffer,
 * which the writer refuses, so a caller can pass the result straight on.
 */
#include "mjtable/scene/jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "platform/core/file_writes.h"

namespace mj_jpeg {

namespace {
constexpr uint32_t kMask5 = 0x1F;
constexpr int kRedShift = 10;
constexpr int kGreenShift = 5;
constexpr int kChannels = 3;
}  // namespace

// Masks first, because callers shift the pixel but leave higher channels in place. 1 and 2 both
// give 16, 30 gives 240, and 31 is lifted from 248 to full 255.
uint8_t Widen5(uint32_t v) {
  v &= kMask5;
  if (v == 0) return 0;
  if (v == 1) return 16;
  if (v == kMask5) return 255;
  return uint8_t(8 * v);
}

std::vector<uint8_t> DibToRgb(std::span<const uint8_t> bits, int width, int height, int bits_per_pixel,
                              size_t stride) {
  std::vector<uint8_t> rgb;
  if (width <= 0 || height <= 0) return rgb;
  const size_t w = size_t(width), h = size_t(height);
  if (bits_per_pixel == 32) {
    // The last row may end without its padding, so only its pixels are counted.
    if (stride < 4 * w || bits.size() < stride * (h - 1) + 4 * w) return rgb;
    rgb.resize(w * h * kChannels);
    for (size_t y = 0; y < h; ++y)
      for (size_t x = 0; x < w; ++x) {
        const uint8_t* p = bits.data() + y * stride + 4 * x;
        uint8_t* out = rgb.data() + (y * w + x) * kChannels;
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
    return rgb;
  }
  if (bits_per_pixel == 16) {
    // One run of width x height pixels.
    if (bits.size() < 2 * w * h) return rgb;
    rgb.resize(w * h * kChannels);
    for (size_t i = 0; i < w * h; ++i) {
      // Low byte first: bytes 1F 7C make 0x7C1F, which becomes 255, 0, 255.
      const uint32_t p = uint32_t(bits[2 * i]) | uint32_t(bits[2 * i + 1]) << 8;
      uint8_t* out = rgb.data() + i * kChannels;
      out[0] = Widen5(p >> kRedShift);
      out[1] = Widen5(p >> kGreenShift);
      out[2] = Widen5(p);
    }
  }
  return rgb;
}

namespace {
// A library error (a full disk, say) returns here instead of ending the
// program, as the library's own handler would.
struct JumpingErrors {
  // Must stay the first member: ErrorExit casts the library's pointer to it back to the whole
  // struct.
  jpeg_error_mgr base{};
  jmp_buf back{};
};

void ErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<JumpingErrors*>(info->err);
  longjmp(errors->back, 1);
}

// No object with a destructor lives between setjmp and the library calls.
bool Compress(FILE* file, const uint8_t* rgb, int width, int height, int quality) {
  jpeg_compress_struct info{};
  JumpingErrors errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  // Set before the compressor is created, since creation can already fail; a jump lands here with
  // a nonzero value.
  if (setjmp(errors.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = kChannels;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t row_bytes = size_t(width) * kChannels;
  // The rows belong to the library's image pool, so destroying the compressor frees them after an
  // error too.
  JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              JDIMENSION(row_bytes), JDIMENSION(height));
  // With height 3, source row 0 lands in row 2.
  for (int r = 0; r < height; ++r) memcpy(rows[height - 1 - r], rgb + size_t(r) * row_bytes, row_bytes);
  jpeg_write_scanlines(&info, rows, JDIMENSION(height));
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}
}  // namespace

bool WriteRgbJpeg(const char* path, std::span<const uint8_t> rgb, int width, int height, int quality) {
  if (rgb.empty() || width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * kChannels)
    return false;
  // A write that fails (a full disk) leaves no half picture behind.
  return WriteFileWhole(path, [&](FILE* file) { return Compress(file, rgb.data(), width, height, quality); });
}

}  // namespace mj_jpeg
