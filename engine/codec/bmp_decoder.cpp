// Windows bitmaps: 1, 4 and 8 bits with a palette (plain, RLE4, RLE8), 16
// bits (5-5-5 or bit fields), 24 and 32 bits; bottom-up or top-down. Icons
// reuse the DIB part with their AND mask.
#include <algorithm>
#include <cstring>

#include "engine/codec/codecs.h"
#include "platform/core/le_bytes.h"

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
// Eight times what run packets can draw from a byte of data.
constexpr uint64_t kMostRunLengthPixelsPerByte = 1024;

// Counts the zero bits below the mask's lowest set bit. The loop also tests the mask itself, since
// a zero mask would never show a set bit to stop on.
uint32_t ShiftOf(uint32_t mask) {
  uint32_t s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Scales a masked field to 0..255, whatever its width. With mask 0x7C00 the shift is 10 and max is
// 31, so a field of 16 gives 16 * 255 / 31 = 131. A zero mask returns early because max would be a
// zero divisor.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  if (!mask) return 0;
  const uint32_t shift = ShiftOf(mask);
  const uint32_t max = mask >> shift;
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

// Run-length indices into `index` (rows from the bottom); false on data
// that runs outside the image or the input.
bool DecodeRle(std::span<const uint8_t> in, bool four, uint32_t w, uint32_t h, std::vector<uint8_t>& index) {
  uint32_t x = 0, y = 0;  // y counts from the bottom row
  size_t pos = 0;
  // x advances even when nothing is written, so a packet wider than the row loses its tail instead
  // of wrapping into the next row.
  auto put = [&](uint8_t v) {
    if (x < w && y < h) index[size_t(h - 1 - y) * w + x] = v;
    ++x;
  };
  while (pos + 1 < in.size()) {
    const uint8_t count = in[pos], value = in[pos + 1];
    pos += 2;
    if (count) {
      // Four-bit runs alternate the two nibbles, high one first: count 5 with value 0x3A draws 3,
      // A, 3, A, 3.
      for (uint32_t i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (pos + 1 >= in.size()) return false;
      // A delta moves right and up without drawing; the pixels passed over keep the index 0 that
      // Allocate gave them.
      x += in[pos];
      y += in[pos + 1];
      pos += 2;
    } else {
      // Literal pixels: two to a byte in the four-bit form, rounded up, so 5 pixels take 3 bytes.
      const size_t bytes = four ? (value + 1) / 2 : value;
      if (pos + bytes > in.size()) return false;
      for (uint32_t i = 0; i < value; ++i)
        put(four ? ((i & 1) ? in[pos + i / 2] & 15 : in[pos + i / 2] >> 4) : in[pos + i]);
      // Literal data is padded to an even length, so 3 bytes advance by 4. This may step one past
      // the end, which the loop condition then catches.
      pos += (bytes + 1) & ~size_t(1);
    }
    // y equal to h is allowed because an end-of-line after the top row lands there; put draws
    // nothing at that height.
    if (y > h) return false;
  }
  return true;
}

}  // namespace

// Reads header, masks, palette and pixels in that order, with pos marking the end of what has been
// consumed. A false return can leave the palette or alpha flag already set in out.
bool DecodeDib(std::span<const uint8_t> bytes, DecodedImageData& out, bool iconMask) {
  if (bytes.size() < 12) return false;
  const uint32_t headerSize = LoadLe32(bytes, 0);
  if (headerSize < 12 || headerSize > bytes.size()) return false;
  int32_t width, height;
  uint32_t bits, compression = kRgb, paletteEntries = 0;
  uint32_t paletteEntryBytes = 4;
  if (headerSize == 12) {  // OS/2 core header
    width = LoadLe16(bytes, 4);
    height = static_cast<int16_t>(LoadLe16(bytes, 6));
    bits = LoadLe16(bytes, 10);
    paletteEntryBytes = 3;
  } else {
    if (headerSize < 40) return false;
    width = static_cast<int32_t>(LoadLe32(bytes, 4));
    height = static_cast<int32_t>(LoadLe32(bytes, 8));
    bits = LoadLe16(bytes, 14);
    compression = LoadLe32(bytes, 16);
    paletteEntries = LoadLe32(bytes, 32);
  }
  // An icon's height counts colour rows and mask rows together: 64 stands for a 32-row image.
  if (iconMask) height /= 2;
  const bool topDown = height < 0;
  const uint32_t w = width > 0 ? uint32_t(width) : 0;
  // INT32_MIN has no positive counterpart, so it becomes 0 and is refused below instead of being
  // negated.
  const uint32_t h = height == INT32_MIN ? 0 : uint32_t(topDown ? -height : height);
  if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) return false;

  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bits == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  size_t pos = headerSize;
  if (compression == kBitFields) {
    // A 40-byte header is followed by the three masks, which pushes the palette and pixels 12
    // bytes on; longer headers hold the masks inside, at offset 40.
    if (headerSize == 40) {
      if (bytes.size() < pos + 12) return false;
      for (int i = 0; i < 3; ++i) masks[i] = LoadLe32(bytes, pos + 4 * i);
      pos += 12;
    } else if (headerSize >= 52) {
      for (int i = 0; i < 3; ++i) masks[i] = LoadLe32(bytes, 40 + 4 * i);
    }
  } else if (compression != kRgb && !((compression == kRle8 && bits == 8) || (compression == kRle4 && bits == 4))) {
    return false;
  }
  if (bits <= 8) {
    if (bits != 1 && bits != 4 && bits != 8) return false;
    // A count of zero or one too large for the depth means a full table, for example 16 entries at
    // 4 bits.
    const uint32_t entries = paletteEntries && paletteEntries <= (1u << bits) ? paletteEntries : (1u << bits);
    if (bytes.size() - pos < size_t(entries) * paletteEntryBytes) return false;
    out.palette.resize(size_t(entries) * 3);
    for (uint32_t i = 0; i < entries; ++i) {
      const size_t at = pos + size_t(i) * paletteEntryBytes;
      out.palette[i * 3] = bytes[at + 2];
      out.palette[i * 3 + 1] = bytes[at + 1];
      out.palette[i * 3 + 2] = bytes[at];
    }
    pos += size_t(entries) * paletteEntryBytes;
  } else if (bits != 16 && bits != 24 && bits != 32) {
    return false;
  }
  // Must come before Allocate, which creates the alpha buffer only when this flag is set.
  if (iconMask) out.alphaValid = true;
  const std::span<const uint8_t> data = bytes.subspan(pos);
  // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, which round up to 12 bytes.
  const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
  const bool runLength = compression == kRle8 || compression == kRle4;
  // Plain rows must all be there before the image is allocated. Run-length
  // data draws at most 255 pixels a packet and may skip the rest as
  // background; a claim far beyond what it could draw is refused.
  if (!runLength && data.size() < stride * h) return false;
  if (runLength && uint64_t(w) * h > std::max<uint64_t>(kSmallImagePixels, data.size() * kMostRunLengthPixelsPerByte))
    return false;
  if (!out.Allocate(w, h)) return false;
  DecodedFrame& f = out.frames[0];

  if (runLength) {
    if (!DecodeRle(data, compression == kRle4, w, h, f.index)) return false;
  } else {
    bool anyAlpha = false;
    for (uint32_t row = 0; row < h; ++row) {
      const uint32_t y = topDown ? row : h - 1 - row;
      const uint8_t* src = data.data() + stride * row;
      for (uint32_t x = 0; x < w; ++x) {
        const size_t i = size_t(y) * w + x;
        switch (bits) {
          // The leftmost pixel is in the highest bit of the byte.
          case 1: f.index[i] = (src[x / 8] >> (7 - x % 8)) & 1; break;
          case 4: f.index[i] = (x & 1) ? src[x / 2] & 15 : src[x / 2] >> 4; break;
          case 8: f.index[i] = src[x]; break;
          case 24: std::memcpy(&f.bgr[i * 3], src + x * 3, 3); break;
          default: {
            const uint32_t p = bits == 16 ? LoadLe16(src + size_t(x) * 2) : LoadLe32(src + size_t(x) * 4);
            f.bgr[i * 3] = Channel(p, masks[2]);
            f.bgr[i * 3 + 1] = Channel(p, masks[1]);
            f.bgr[i * 3 + 2] = Channel(p, masks[0]);
            if (iconMask && bits == 32) {
              f.alpha[i] = static_cast<uint8_t>(p >> 24);
              // Remembers whether the fourth byte was ever nonzero. If it is zero throughout, the
              // icon carries no alpha of its own and the AND mask below decides instead.
              anyAlpha |= f.alpha[i] != 0;
            }
          }
        }
      }
    }
    if (iconMask && !(bits == 32 && anyAlpha)) {
      // The AND mask: 1 bits are transparent.
      const size_t maskStride = ((size_t(w) + 31) / 32) * 4;
      // The size check before Allocate guarantees that the colour rows are present, so this offset
      // lies within data. A mask that is too short leaves the icon fully opaque.
      const std::span<const uint8_t> mask = data.subspan(stride * h);
      const bool haveMask = mask.size() >= maskStride * h;
      for (uint32_t row = 0; row < h; ++row) {
        const uint32_t y = topDown ? row : h - 1 - row;
        for (uint32_t x = 0; x < w; ++x) {
          const bool clear = haveMask && ((mask[maskStride * row + x / 8] >> (7 - x % 8)) & 1);
          f.alpha[size_t(y) * w + x] = clear ? 0 : 255;
        }
      }
    }
  }
  return true;
}

bool DecodeBmp(std::span<const uint8_t> bytes, DecodedImageData& out) {
  if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint32_t dataOffset = LoadLe32(bytes, 10);
  const std::span<const uint8_t> dib = bytes.subspan(14);
  const uint32_t headerSize = LoadLe32(dib, 0);
  // Refuses the same header sizes as DecodeDib, and so makes sure the fields read below exist.
  if (headerSize < 12 || headerSize > dib.size() || (headerSize > 12 && headerSize < 40)) return false;
  // Where the pixels would start right after header, masks and palette.
  const bool core = headerSize == 12;
  const uint32_t bits = core ? LoadLe16(dib, 10) : LoadLe16(dib, 14);
  const uint32_t used = core ? 0 : LoadLe32(dib, 32);
  // Has to agree with DecodeDib's entry count, or the computed pixel start would differ from where
  // DecodeDib looks.
  const uint32_t entries = bits <= 8 ? (used && used <= (1u << bits) ? used : (1u << bits)) : 0;
  size_t natural = 14 + headerSize + size_t(entries) * (core ? 3 : 4);
  if (headerSize == 40 && LoadLe32(dib, 16) == kBitFields) natural += 12;
  // An offset at or before the natural start, or past the end, is ignored and the pixels are read
  // right after the palette.
  if (dataOffset <= natural || dataOffset >= bytes.size() || natural > bytes.size())
    return DecodeDib(dib, out, false);
  // Pixels stored further on: join the header part with them.
  std::vector<uint8_t> joined(bytes.begin() + 14, bytes.begin() + natural);
  // Drops the gap: with a 40-byte header and 256 colours the natural start is 14 + 40 + 1024 =
  // 1078, so an offset of 1100 leaves out 22 bytes.
  joined.insert(joined.end(), bytes.begin() + dataOffset, bytes.end());
  return DecodeDib(joined, out, false);
}
