// PNG through libpng. Paletted and grey images of up to 8 bits stay
// paletted (a fully transparent entry becomes the transparent index);
// partial transparency and alpha channels give colour pixels with alpha.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "engine/codec/codecs.h"

namespace {

// Decodes a PNG from memory into one frame of palette indices, BGR pixels or BGR pixels with
// alpha. DecodePng reads the header through ReadBytes, refuses sizes the file cannot hold, lets
// Prepare choose the output form, then reads the whole image into one buffer and copies it to the
// frame. An error raised by libpng after the jump point comes back through ErrorExit to the setjmp
// in DecodePng, which returns false.
constexpr uint64_t kMostInflatedBytesPerByte = 1032;

struct ReadState {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

// pos never passes the end, so the subtraction cannot wrap. png_error does not return, so the copy
// runs only when enough bytes are left.
void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  if (length > state->bytes.size() - state->pos) png_error(png, "short");
  std::memcpy(out, state->bytes.data() + state->pos, length);
  state->pos += length;
}

void Silent(png_structp, png_const_charp) {}

// libpng requires that an error handler does not return; the jump meets that.
void ErrorExit(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Lives in DecodePng's own frame, so its destructor also runs on the return that follows a jump.
// info may still be null if its creation failed.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Decides the output form and sets libpng's transformations; returns the
// bytes per output pixel (1 index, 3 colour, 4 colour with alpha).
int Prepare(png_structp png, png_infop info, DecodedImageData& out) {
  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (depth == 16) png_set_strip_16(png);
  // Gives each sample a byte of its own without scaling it, so 1, 2 and 4 bit values still work as
  // palette indices.
  if (depth < 8) png_set_packing(png);

  png_bytep trans = nullptr;
  int transCount = 0;
  png_color_16p transColour = nullptr;
  const bool hasTrns = png_get_tRNS(png, info, &trans, &transCount, &transColour) != 0;

  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    bool partial = false;
    int clear = -1;
    for (int i = 0; hasTrns && i < transCount && i < count; ++i) {
      // The first entry with alpha 0 becomes the transparent index. A second one falls through to
      // the next test and counts as partial, because the palette form has room for one: alphas 0,
      // 255, 0 end up as colour with alpha.
      if (trans[i] == 0 && clear < 0) clear = i;
      else if (trans[i] != 255) partial = true;
    }
    if (!partial && count > 0) {
      out.palette.resize(size_t(count) * 3);
      for (int i = 0; i < count; ++i) {
        out.palette[i * 3] = entries[i].red;
        out.palette[i * 3 + 1] = entries[i].green;
        out.palette[i * 3 + 2] = entries[i].blue;
      }
      out.transparentIndex = clear;
      return 1;
    }
    png_set_palette_to_rgb(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
  } else if (colourType == PNG_COLOR_TYPE_GRAY && depth <= 8 && !hasTrns) {
    // Samples keep their stored range, so the palette matches the depth: 2 greys for 1 bit, 16 for
    // 4 bits.
    MakeGreyPalette(out, 1u << depth);
    return 1;
  } else if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
  } else if (hasTrns) {
    png_set_tRNS_to_alpha(png);
  }
  png_set_bgr(png);
  // Applies the transformations set above, so the channel count reported next is that of the
  // output. The paths that return 1 leave this call to DecodePng; it must run once per image.
  png_read_update_info(png, info);
  return png_get_channels(png, info) == 4 ? 4 : 3;
}

}  // namespace

bool DecodePng(std::span<const uint8_t> bytes, DecodedImageData& out) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
  PngReader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorExit, Silent);
  if (!r.png) return false;
  r.info = png_create_info_struct(r.png);
  if (!r.info) return false;
  ReadState state{bytes, 0};
  // Everything with a destructor lives before the jump point.
  std::vector<uint8_t> rowBuffer;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &state, ReadBytes);
  png_set_user_limits(r.png, kMaxImageSide, kMaxImageSide);
  png_read_info(r.png, r.info);
  const uint32_t w = png_get_image_width(r.png, r.info);
  const uint32_t h = png_get_image_height(r.png, r.info);
  // Deflate gives at most 1032 bytes for one: rows the file cannot hold
  // are not allocated.
  const uint64_t storedBytes = (uint64_t(png_get_rowbytes(r.png, r.info)) + 1) * h;
  // Measured before Prepare changes the row format; the 1 added per row is its filter byte. 100 x
  // 100 pixels of 8-bit grey need 101 * 100 = 10100 bytes. Small images pass whatever the file
  // size.
  if (storedBytes > std::max<uint64_t>(kSmallImagePixels, bytes.size() * kMostInflatedBytesPerByte)) return false;
  // Has to come before png_read_update_info, which Prepare or the next line calls.
  png_set_interlace_handling(r.png);
  const int unit = Prepare(r.png, r.info, out);
  if (unit == 1) png_read_update_info(r.png, r.info);
  out.alphaValid = unit == 4;
  if (!out.Allocate(w, h)) return false;
  // Rows must be exactly w * unit bytes, because the row pointers and the copy loop step through
  // the buffer without gaps.
  if (png_get_rowbytes(r.png, r.info) != size_t(w) * unit) return false;
  // Interlaced images need every row kept between passes.
  rowBuffer.assign(size_t(w) * unit * h, 0);
  rows.assign(h, nullptr);
  for (uint32_t y = 0; y < h; ++y) rows[y] = rowBuffer.data() + size_t(y) * w * unit;
  png_read_image(r.png, rows.data());
  DecodedFrame& f = out.frames[0];
  const size_t n = size_t(w) * h;
  if (unit == 1) {
    f.index.assign(rowBuffer.begin(), rowBuffer.end());
  } else {
    for (size_t i = 0; i < n; ++i) {
      std::memcpy(&f.bgr[i * 3], &rowBuffer[i * unit], 3);
      if (unit == 4) f.alpha[i] = rowBuffer[i * unit + 3];
    }
  }
  return true;
}
