/*
 * Turns BMP data into a 32-bit bitmap handle. LoadBmpFile gathers the file in memory under a size
 * cap and passes it to LoadBmpBytes, which parses the headers, checks format and dimensions, reads
 * the palette, and makes sure the stored rows fit before converting them. Pixels come out as
 * 0x00RRGGBB, top row first. Each refusal returns null before a bitmap is created.
 */
#include "platform/gdi/bmp_file.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/core/le_bytes.h"
#include "platform/core/paths.h"
#include "platform/gdi/bitmaps.h"

namespace {

constexpr uint16_t kMagic = 0x4D42;  // "BM"
constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr size_t kMaxFileBytes = 64u << 20;

struct Header {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits = 0;
  uint32_t compression = kRgb;
  uint32_t palette_entries = 0;
  size_t palette_at = 0;
  size_t palette_entry_bytes = 4;
};

// Expects the reader to stand at the info header; `h` may be partly filled when this returns
// false.
bool ReadHeader(LeReader& in, Header* h) {
  const size_t info_at = in.Position();
  const uint32_t size = in.U32();
  if (size == kCoreHeaderBytes) {
    h->width = in.U16();
    h->height = in.U16();
    in.U16();
    h->bits = in.U16();
    h->palette_entry_bytes = 3;
  } else if (size >= kInfoHeaderBytes) {
    h->width = in.I32();
    h->height = in.I32();
    in.U16();
    h->bits = in.U16();
    h->compression = in.U32();
    in.Skip(12);  // image size, resolution
    h->palette_entries = in.U32();
  } else {
    return false;
  }
  // The declared size, not the bytes read, places the palette, so longer headers are stepped over
  // whole.
  h->palette_at = info_at + size;
  return in.Ok() && h->palette_at <= in.Position() + in.Remaining();
}

}  // namespace

HBITMAP LoadBmpBytes(std::span<const uint8_t> bytes) {
  LeReader in(bytes);
  if (in.U16() != kMagic) return nullptr;
  in.Skip(8);
  const uint32_t pixels_at = in.U32();
  Header h;
  if (!ReadHeader(in, &h)) return nullptr;
  // Bit fields of 32-bit files are taken as the usual 8-8-8 layout.
  if (h.compression != kRgb && !(h.compression == kBitFields && h.bits == 32)) return nullptr;
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24 && h.bits != 32) return nullptr;
  const bool top_down = h.height < 0;
  // Widened before negating, since -INT32_MIN does not fit in 32 bits.
  const int64_t height = top_down ? -int64_t(h.height) : h.height;
  if (h.width <= 0 || height <= 0 || h.width > kMaxBmpSide || height > kMaxBmpSide) return nullptr;
  const int width = h.width, rows = int(height);

  std::vector<uint32_t> palette;
  if (h.bits <= 8) {
    // A count of 0 means the full table, and larger counts are cut to it: 300 entries at 8 bits
    // become 256.
    size_t entries = h.palette_entries ? h.palette_entries : (size_t(1) << h.bits);
    entries = std::min(entries, size_t(1) << h.bits);
    LeReader colours(bytes, h.palette_at);
    for (size_t i = 0; i < entries; ++i) {
      std::span<const uint8_t> e = colours.Bytes(h.palette_entry_bytes);
      if (e.empty()) return nullptr;
      palette.push_back(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
    }
  }
  // Rows are padded to 4 bytes: 5 pixels of 24 bits take 120 bits, (120 + 31) / 32 = 4 words, so
  // 16 bytes.
  const size_t stride = ((size_t(width) * h.bits + 31) / 32) * 4;
  // The offset is tested first so that the subtraction cannot wrap.
  if (pixels_at > bytes.size() || (bytes.size() - pixels_at) / stride < size_t(rows)) return nullptr;

  std::vector<uint32_t> out(size_t(width) * size_t(rows));
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = bytes.data() + pixels_at + stride * size_t(top_down ? y : rows - 1 - y);
    uint32_t* to = &out[size_t(y) * size_t(width)];
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      switch (h.bits) {
        case 32:
        case 24: {
          const uint8_t* p = row + size_t(x) * (h.bits / 8);
          pixel = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
          break;
        }
        default: {
          const int per_byte = 8 / h.bits;
          // The leftmost pixel sits in the high bits: at 4 bits, x = 3 gives shift 0 in byte 1.
          const int shift = 8 - h.bits * (x % per_byte + 1);
          const size_t index = (row[x / per_byte] >> shift) & ((1u << h.bits) - 1);
          if (index < palette.size()) pixel = palette[index];
          break;
        }
      }
      to[x] = pixel;
    }
  }
  HBITMAP bitmap = CreateBitmap(width, rows, 1, 32, out.data());
  return bitmap;
}

HBITMAP LoadBmpFile(LPCSTR path) {
  if (!path) return nullptr;
  std::ifstream file(ResolveFilePath(path), std::ios::binary);
  if (!file) return nullptr;
  std::vector<uint8_t> bytes;
  char chunk[65536];
  // A short last read fails, yet gcount still reports its bytes, so they are kept.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + file.gcount());
    if (bytes.size() > kMaxFileBytes) return nullptr;
  }
  return LoadBmpBytes(bytes);
}
