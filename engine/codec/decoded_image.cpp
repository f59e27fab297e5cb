/*
 * Decodes image bytes with the decoder for the given format and answers bounds-checked pixel
 * queries on the result. Decode starts from an empty image, dispatches on the format and keeps the
 * output only if its buffers match the stated size. Allocate chooses buffers from the palette and
 * alpha flag, so a decoder sets both first. Pixel queries read the frame selected by SetFrame,
 * which Decode resets to the first.
 */
#include "engine/codec/decoded_image.h"

#include <new>

#include "engine/codec/codecs.h"
#include "engine/image/palette_ops.h"

bool DecodedImageData::Allocate(uint32_t w, uint32_t h, size_t count) {
  if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide || count == 0) return false;
  // The limit covers all frames together: one frame of 8192 by 8192 is exactly 2^26 pixels and
  // passes, two are refused.
  if (uint64_t(w) * h * count > kMaxImagePixels) return false;
  width = w;
  height = h;
  const size_t n = size_t(w) * h;
  frames.assign(count, DecodedFrame{});
  for (DecodedFrame& f : frames) {
    // Pixels a decoder never draws stay at index 0 or black, and opaque where there is alpha.
    if (Paletted()) f.index.assign(n, 0);
    else f.bgr.assign(n * 3, 0);
    if (alphaValid) f.alpha.assign(n, 255);
  }
  return true;
}

void MakeGreyPalette(DecodedImageData& out, uint32_t count) {
  out.palette.resize(size_t(count) * 3);
  for (uint32_t i = 0; i < count; ++i) {
    // Spreads the greys evenly: a count of 4 gives 0, 85, 170, 255. A single entry is black, which
    // avoids dividing by zero.
    const uint8_t v = static_cast<uint8_t>(count > 1 ? i * 255 / (count - 1) : 0);
    out.palette[i * 3] = out.palette[i * 3 + 1] = out.palette[i * 3 + 2] = v;
  }
}

namespace {
// The pixel getters check coordinates but not buffer sizes, so they rely on this check having
// passed.
bool Consistent(const DecodedImageData& d) {
  if (d.frames.empty() || d.width == 0 || d.height == 0 || d.palette.size() > 256 * 3) return false;
  const size_t n = size_t(d.width) * d.height;
  for (const DecodedFrame& f : d.frames) {
    if (d.Paletted() ? f.index.size() != n : f.bgr.size() != n * 3) return false;
    if (d.alphaValid && f.alpha.size() != n) return false;
  }
  return true;
}
}  // namespace

namespace {
bool DecodeAs(std::span<const uint8_t> bytes, ImageFormat format, DecodedImageData& data) {
  switch (format) {
    case ImageFormat::Bmp: return DecodeBmp(bytes, data);
    case ImageFormat::Gif: return DecodeGif(bytes, data);
    case ImageFormat::Jpeg: return DecodeJpeg(bytes, data);
    case ImageFormat::Png: return DecodePng(bytes, data);
    case ImageFormat::Ico: return DecodeIco(bytes, data);
    case ImageFormat::Tiff: return DecodeTiff(bytes, data);
    case ImageFormat::Tga: return DecodeTga(bytes, data);
    case ImageFormat::Pcx: return DecodePcx(bytes, data);
    case ImageFormat::Wbmp: return DecodeWbmp(bytes, data);
    case ImageFormat::Mng:
    case ImageFormat::Wmf: return false;
  }
  return false;
}
}  // namespace

bool DecodedImage::Decode(std::span<const uint8_t> bytes, ImageFormat format) {
  data_ = DecodedImageData{};
  frame_ = 0;
  bool ok = false;
  try {
    ok = DecodeAs(bytes, format, data_);
  } catch (const std::bad_alloc&) {
    ok = false;  // too large for memory: a failed load, not the end of the program
  }
  if (!ok || !Consistent(data_)) {
    data_ = DecodedImageData{};
    return false;
  }
  return true;
}

bool DecodedImage::SetFrame(uint32_t frame) {
  if (frame >= data_.frames.size()) return false;
  frame_ = frame;
  return true;
}

COLORREF DecodedImage::GetPaletteColor(uint32_t index) const {
  if (index >= GetPaletteSize()) return 0;
  const uint8_t* e = &data_.palette[index * 3];
  return RGB(e[0], e[1], e[2]);
}

uint32_t DecodedImage::GetNearestIndex(COLORREF colour) const { return NearestPaletteIndex(data_.palette, colour); }

COLORREF DecodedImage::GetTransColor() const {
  // A transparent index takes precedence, so a colour given to SetTransColor is returned only when
  // there is no index.
  if (data_.transparentIndex >= 0) return GetPaletteColor(static_cast<uint32_t>(data_.transparentIndex));
  return data_.transparentColour;
}

void DecodedImage::SetTransColor(COLORREF colour) {
  data_.hasTransparentColour = true;
  data_.transparentColour = colour;
}

uint8_t DecodedImage::AlphaGet(uint32_t x, uint32_t y) const {
  if (!data_.alphaValid || x >= data_.width || y >= data_.height) return 255;
  return Current().alpha[size_t(y) * data_.width + x];
}

COLORREF DecodedImage::GetPixelColor(uint32_t x, uint32_t y) const {
  if (x >= data_.width || y >= data_.height) return 0;
  const size_t i = size_t(y) * data_.width + x;
  // An index beyond a short palette gives 0, since GetPaletteColor checks the range.
  if (data_.Paletted()) return GetPaletteColor(Current().index[i]);
  const uint8_t* p = &Current().bgr[i * 3];
  return RGB(p[2], p[1], p[0]);
}

uint8_t DecodedImage::GetPixelIndex(uint32_t x, uint32_t y) const {
  if (!data_.Paletted() || x >= data_.width || y >= data_.height) return 0;
  return Current().index[size_t(y) * data_.width + x];
}
