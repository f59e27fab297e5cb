// Truevision TGA: colour-mapped, true-colour and grey images, plain or
// run-length encoded, in either vertical order. 32-bit pixels keep their
// alpha unless every alpha byte is 0 (writers that leave it unset).
#include <algorithm>
#include <cstring>

#include "engine/codec/codecs.h"
#include "platform/core/le_bytes.h"

namespace {

// Reads a TGA image from memory into one frame of palette indices or BGR pixels, with alpha for
// 32-bit files. DecodeTga takes the header, the identification field and the colour map in file
// order, then checks that the remaining data could fill the image before it allocates. Unpack
// expands packed data into the same layout as plain data, so one loop places the pixels for both.
// The palette and alphaValid may already be set in out when false is returned.
constexpr uint64_t kMostPixelsPerPacket = 128;

// Scales each 5-bit channel to 0..255, lowest bits first as blue: 31 gives 255 and 16 gives 131.
// Bit 15 is ignored.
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
    // A packet that would run past the end of the image is refused. Packets may cross from one row
    // into the next, since raw is filled as one block.
    if (count * unit > raw.size() - written) return false;
    // 0x82 repeats the next pixel three times; 0x02 is followed by three separate pixels.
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
  LeReader head(bytes);
  const uint8_t idLength = head.U8(), mapType = head.U8(), type = head.U8();
  const uint32_t mapFirst = head.U16(), mapLength = head.U16();
  const uint8_t mapBits = head.U8();
  head.Skip(4);  // origin
  const uint32_t w = head.U16(), h = head.U16();
  const uint8_t depth = head.U8(), descriptor = head.U8();
  head.Skip(idLength);
  if (!head.Ok()) return false;
  const uint8_t base = type & 7;
  // Accepts 1, 2 and 3 and the same with 8 added for packed data: type 10 is packed true colour.
  if (base < 1 || base > 3 || (type & ~0xB) != 0) return false;
  if (base == 1 && (mapType != 1 || depth != 8)) return false;
  if (base == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  if (base == 3 && depth != 8) return false;

  const size_t mapUnit = (size_t(mapBits) + 7) / 8;
  if (mapType == 1) {
    if (mapUnit < 2 || mapUnit > 4) return false;
    // Read for every image type, since the pixel data starts after the map even when the map is
    // not used.
    const auto map = head.Bytes(size_t(mapLength) * mapUnit);
    if (!head.Ok()) return false;
    if (base == 1) {
      // An 8-bit index reaches no more than 256 entries; later ones are passed over.
      const uint32_t entries = std::min<uint32_t>(mapLength, 256);
      out.palette.resize(size_t(entries) * 3);
      for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = &map[i * mapUnit];
        uint8_t bgr[3];
        if (mapUnit == 2) From16(LoadLe16(e), bgr);
        else std::memcpy(bgr, e, 3);
        out.palette[i * 3] = bgr[2];
        out.palette[i * 3 + 1] = bgr[1];
        out.palette[i * 3 + 2] = bgr[0];
      }
    }
  }
  if (base == 1 && out.palette.empty()) return false;
  if (base == 3) MakeGreyPalette(out, 256);
  if (base == 2 && depth == 32) out.alphaValid = true;

  // The pixel data must be able to fill the image before anything is
  // allocated: raw data holds every pixel, a run packet at most 128.
  const size_t unit = (size_t(depth) + 7) / 8;
  const std::span<const uint8_t> data = head.Rest();
  const uint64_t pixels = uint64_t(w) * h;
  const bool packed = (type & 8) != 0;
  // A packet takes at least 1 + unit bytes, and the 1 added covers the remainder of the division:
  // 10 bytes of 24-bit data allow 3 packets, 384 pixels.
  const uint64_t most = packed ? (data.size() / (1 + unit) + 1) * kMostPixelsPerPacket : data.size() / unit;
  if (pixels > most) return false;
  if (!out.Allocate(w, h)) return false;

  std::vector<uint8_t> unpacked;
  // Drops whatever follows the pixels in a plain file.
  std::span<const uint8_t> raw = data.first(std::min<size_t>(data.size(), pixels * unit));
  if (packed) {
    unpacked.resize(pixels * unit);
    size_t pos = 0;
    if (!Unpack(data, pos, unpacked, unit)) return false;
    raw = unpacked;
  }
  const bool topFirst = descriptor & 0x20, rightFirst = descriptor & 0x10;
  DecodedFrame& f = out.frames[0];
  bool anyAlpha = false;
  for (uint32_t row = 0; row < h; ++row) {
    // row counts in file order and y from the top: in a bottom-up image of 4 rows, file row 0
    // lands on y = 3.
    const uint32_t y = topFirst ? row : h - 1 - row;
    for (uint32_t col = 0; col < w; ++col) {
      const uint32_t x = rightFirst ? w - 1 - col : col;
      const uint8_t* p = &raw[(size_t(row) * w + col) * unit];
      const size_t i = size_t(y) * w + x;
      if (base != 2) {
        const uint32_t v = p[0];
        // Stored values count from mapFirst, while the palette starts at 0: with mapFirst 16, a
        // stored 18 becomes 2. Lower values fall back to entry 0.
        f.index[i] = static_cast<uint8_t>(base == 1 ? (v >= mapFirst ? v - mapFirst : 0) : v);
      } else if (unit == 2) {
        From16(LoadLe16(p), &f.bgr[i * 3]);
      } else {
        std::memcpy(&f.bgr[i * 3], p, 3);
        if (unit == 4) {
          f.alpha[i] = p[3];
          anyAlpha |= p[3] != 0;
        }
      }
    }
  }
  // The flag and the alpha plane are dropped together, so the image counts as opaque instead of
  // wholly invisible.
  if (out.alphaValid && !anyAlpha) {
    out.alphaValid = false;
    f.alpha.clear();
  }
  return true;
}
