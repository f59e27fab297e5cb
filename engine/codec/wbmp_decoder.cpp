// Wireless bitmaps (type 0): one bit per pixel, 1 white, rows byte-padded.
#include "engine/codec/codecs.h"

namespace {
// A multi-byte integer: seven bits per byte, high bit set on all but the last.
bool ReadMultiByte(std::span<const uint8_t> in, size_t& pos, uint32_t& value) {
  value = 0;
  for (int i = 0; i < 5; ++i) {
    if (pos >= in.size()) return false;
    const uint8_t b = in[pos++];
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}
}  // namespace

bool DecodeWbmp(std::span<const uint8_t> bytes, DecodedImageData& out) {
  size_t pos = 0;
  uint32_t type = 0, w = 0, h = 0;
  if (!ReadMultiByte(bytes, pos, type) || type != 0 || pos >= bytes.size()) return false;
  ++pos;  // fixed header byte
  if (!ReadMultiByte(bytes, pos, w) || !ReadMultiByte(bytes, pos, h)) return false;
  out.palette = {0, 0, 0, 255, 255, 255};
  const size_t stride = (size_t(w) + 7) / 8;
  if (bytes.size() - pos < stride * h) return false;  // before anything is allocated
  if (!out.Allocate(w, h)) return false;
  DecodedFrame& f = out.frames[0];
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      f.index[size_t(y) * w + x] = (bytes[pos + stride * y + x / 8] >> (7 - x % 8)) & 1;
  return true;
}
