// Truevision TGA: colour-mapped, true-colour and grey images, plain or
// run-length encoded, in either vertical order. 32-bit pixels keep their
// alpha unless every alpha byte is 0 (writers that leave it unset).
#include <cstring>

#include "engine/codec/codecs.h"
#include "engine/util/le_read.h"

namespace {

void From16(uint16_t p, uint8_t* bgr) {
  bgr[0] = static_cast<uint8_t>((p & 0x1F) * 255 / 31);
  bgr[1] = static_cast<uint8_t>(((p >> 5) & 0x1F) * 255 / 31);
  bgr[2] = static_cast<uint8_t>(((p >> 10) & 0x1F) * 255 / 31);
}

// Unpacks run-length packets into `raw` (n pixels of `unit` bytes).
bool Unpack(std::span<const uint8_t> in, size_t& pos, std::vector<uint8_t>& raw, size_t unit) {
  size_t written = 0;
  while (written < raw.size()) {
    if (pos >= in.size()) return false;
    const uint8_t head = in[pos++];
    const size_t count = size_t(head & 0x7F) + 1;
    if (count * unit > raw.size() - written) return false;
    if (head & 0x80) {
      if (in.size() - pos < unit) return false;
      for (size_t i = 0; i < count; ++i) std::memcpy(&raw[written + i * unit], &in[pos], unit);
      pos += unit;
    } else {
      if (in.size() - pos < count * unit) return false;
      std::memcpy(&raw[written], &in[pos], count * unit);
      pos += count * unit;
    }
    written += count * unit;
  }
  return true;
}

}  // namespace

bool DecodeTga(std::span<const uint8_t> bytes, DecodedImageData& out) {
  if (bytes.size() < 18) return false;
  const uint8_t idLength = bytes[0], mapType = bytes[1], type = bytes[2];
  const uint32_t mapFirst = ReadLe16(bytes, 3), mapLength = ReadLe16(bytes, 5);
  const uint8_t mapBits = bytes[7];
  const uint32_t w = ReadLe16(bytes, 12), h = ReadLe16(bytes, 14);
  const uint8_t depth = bytes[16], descriptor = bytes[17];
  const uint8_t base = type & 7;
  if (base < 1 || base > 3 || (type & ~0xB) != 0) return false;
  if (base == 1 && (mapType != 1 || depth != 8)) return false;
  if (base == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  if (base == 3 && depth != 8) return false;

  size_t pos = 18 + size_t(idLength);
  const size_t mapUnit = (size_t(mapBits) + 7) / 8;
  if (mapType == 1) {
    if (mapUnit < 2 || mapUnit > 4 || bytes.size() < pos + mapLength * mapUnit) return false;
    if (base == 1) {
      const uint32_t entries = std::min<uint32_t>(mapLength, 256);
      out.palette.resize(size_t(entries) * 3);
      for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = &bytes[pos + i * mapUnit];
        uint8_t bgr[3];
        if (mapUnit == 2) From16(static_cast<uint16_t>(e[0] | (e[1] << 8)), bgr);
        else std::memcpy(bgr, e, 3);
        out.palette[i * 3] = bgr[2];
        out.palette[i * 3 + 1] = bgr[1];
        out.palette[i * 3 + 2] = bgr[0];
      }
    }
    pos += mapLength * mapUnit;
  }
  if (base == 1 && out.palette.empty()) return false;
  if (base == 3) MakeGreyPalette(out, 256);
  if (base == 2 && depth == 32) out.alphaValid = true;
  if (!out.Allocate(w, h)) return false;

  const size_t unit = (size_t(depth) + 7) / 8;
  std::vector<uint8_t> raw(size_t(w) * h * unit);
  if (type & 8) {
    if (!Unpack(bytes, pos, raw, unit)) return false;
  } else {
    if (bytes.size() - std::min(pos, bytes.size()) < raw.size()) return false;
    std::memcpy(raw.data(), &bytes[pos], raw.size());
  }
  const bool topFirst = descriptor & 0x20, rightFirst = descriptor & 0x10;
  ImageFrame& f = out.frames[0];
  bool anyAlpha = false;
  for (uint32_t row = 0; row < h; ++row) {
    const uint32_t y = topFirst ? row : h - 1 - row;
    for (uint32_t col = 0; col < w; ++col) {
      const uint32_t x = rightFirst ? w - 1 - col : col;
      const uint8_t* p = &raw[(size_t(row) * w + col) * unit];
      const size_t i = size_t(y) * w + x;
      if (base != 2) {
        const uint32_t v = p[0];
        f.index[i] = static_cast<uint8_t>(base == 1 ? (v >= mapFirst ? v - mapFirst : 0) : v);
      } else if (unit == 2) {
        From16(static_cast<uint16_t>(p[0] | (p[1] << 8)), &f.bgr[i * 3]);
      } else {
        std::memcpy(&f.bgr[i * 3], p, 3);
        if (unit == 4) {
          f.alpha[i] = p[3];
          anyAlpha |= p[3] != 0;
        }
      }
    }
  }
  if (out.alphaValid && !anyAlpha) {
    out.alphaValid = false;
    f.alpha.clear();
  }
  return true;
}
