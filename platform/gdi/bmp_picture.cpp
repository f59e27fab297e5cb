/*
 * Decodes BMP bytes into a Picture of opaque ARGB pixels, top row first, or explains in an error
 * string why it cannot. DecodeBmp reads the file header, and ReadHeader then fills a Header with
 * dimensions, depth, palette position and colour masks. Format, size, palette and row data are
 * checked in that order before the pixels are converted, so the loop at the end can index the
 * input without further bounds checks. Channel brings masked fields of other widths to 8 bits.
 */
#include <algorithm>
#include <bit>
#include <vector>

#include "platform/core/le_bytes.h"
#include "platform/gdi/picture_decoders.h"

namespace gdi {

namespace {

constexpr uint16_t kMagic = 0x4D42;  // "BM"
constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kMasksInHeaderBytes = 52;       // V2: red, green and blue masks
constexpr uint32_t kAlphaMaskInHeaderBytes = 56;   // V3: and alpha
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
constexpr uint32_t kOpaque = 0xFF000000u;

struct Header {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits = 0;
  uint32_t compression = kRgb;
  uint32_t palette_entries = 0;
  size_t palette_at = 0;
  size_t palette_entry_bytes = 4;
  uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};  // red, green, blue
};

std::string Truncated(const char* what) { return std::string("truncated BMP file: ") + what + " past its end"; }

// Opens its own reader just past the file header. On failure it writes `*error`, which must not be
// null, and `h` may be partly filled.
bool ReadHeader(std::span<const uint8_t> bytes, Header* h, std::string* error) {
  LeReader in(bytes, kFileHeaderBytes);
  const size_t info_at = in.Position();
  const uint32_t size = in.U32();
  // Tested before the size is used, so a file that ends here is reported as truncated, not as
  // having a malformed header.
  if (!in.Ok()) {
    *error = Truncated("the info header");
    return false;
  }
  if (size == kCoreHeaderBytes) {
    // The core header stores unsigned 16-bit dimensions, so its height cannot be negative and its
    // rows run bottom-up.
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
    *error = "malformed BMP file: an info header of " + std::to_string(size) + " bytes";
    return false;
  }
  // The size field was read successfully, so info_at lies within the bytes and the subtraction
  // cannot wrap.
  if (!in.Ok() || size > bytes.size() - info_at) {
    *error = Truncated("the info header");
    return false;
  }
  h->palette_at = info_at + size;
  if (h->compression == kBitFields || h->compression == kAlphaBitFields) {
    // A plain info header is followed by the masks; later versions hold them.
    LeReader masks(bytes, info_at + kInfoHeaderBytes);
    // Either way the masks start at offset 14 + 40 = 54. A core header does not get here, because
    // its compression stays kRgb.
    for (uint32_t& mask : h->masks) mask = masks.U32();
    if (!masks.Ok()) {
      *error = Truncated("the colour masks");
      return false;
    }
    if (size < kMasksInHeaderBytes) h->palette_at += 12;
    if (h->compression == kAlphaBitFields && size < kAlphaMaskInHeaderBytes) h->palette_at += 4;
  }
  return true;
}

// One channel of a masked pixel, scaled to 8 bits.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  // A zero mask would give a shift of 32 below, which is undefined for a 32-bit value.
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  // Mask 0x0000F800 has shift 11 and width 5.
  const int width = std::bit_width(mask >> shift);  // gaps in a mask count as its bits
  uint32_t value = (pixel & mask) >> shift;
  // Wide fields keep their top 8 bits: 1023 in a 10-bit field gives 1023 >> 2 = 255.
  if (width >= 8) return value >> (width - 8);
  // In a 5-bit field 31 gives 255 and 16 gives 4080 / 31 = 131.
  return value * 255 / ((1u << width) - 1);  // short fields stretch to the full range
}

}  // namespace

// Looks at the signature alone, so DecodeBmp may still refuse the data. The length test must come
// first because the load reads two bytes.
bool LooksLikeBmp(std::span<const uint8_t> bytes) { return bytes.size() >= 2 && LoadLe16(bytes.data()) == kMagic; }

std::optional<Picture> DecodeBmp(std::span<const uint8_t> bytes, std::string* error) {
  LeReader file(bytes);
  if (file.U16() != kMagic) {
    *error = "not a BMP file";
    return std::nullopt;
  }
  file.Skip(8);  // file size, reserved
  // Counted from the start of the file; it is checked once the row size is known.
  const uint32_t pixels_at = file.U32();
  if (!file.Ok()) {
    *error = Truncated("the file header");
    return std::nullopt;
  }
  Header h;
  if (!ReadHeader(bytes, &h, error)) return std::nullopt;
  const bool masked = h.compression == kBitFields || h.compression == kAlphaBitFields;
  if (h.compression != kRgb && !(masked && h.bits == 32)) {
    *error = "BMP compression " + std::to_string(h.compression) + " at " + std::to_string(h.bits) +
             " bits per pixel is not read";
    return std::nullopt;
  }
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24 && h.bits != 32) {
    *error = "BMP files of " + std::to_string(h.bits) + " bits per pixel are not read";
    return std::nullopt;
  }
  const bool top_down = h.height < 0;
  const int64_t rows64 = top_down ? -int64_t(h.height) : int64_t(h.height);
  // An empty string means accepted. The narrowing to int, the division by stride and the
  // allocation below all rely on this check having run.
  if (std::string refused = CheckPictureSize(h.width, rows64); !refused.empty()) {
    *error = refused;
    return std::nullopt;
  }
  const int width = h.width, rows = int(rows64);

  std::vector<uint32_t> palette;
  if (h.bits <= 8) {
    const size_t most = size_t(1) << h.bits;
    const size_t entries = h.palette_entries ? std::min<size_t>(h.palette_entries, most) : most;
    LeReader colours(bytes, h.palette_at);
    for (size_t i = 0; i < entries; ++i) {
      std::span<const uint8_t> e = colours.Bytes(h.palette_entry_bytes);
      if (e.empty()) {
        *error = Truncated("the palette");
        return std::nullopt;
      }
      palette.push_back(kOpaque | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
    }
  }
  // Ten 8-bit pixels take 80 bits, (80 + 31) / 32 = 3 words, so 12 bytes with 2 of padding.
  const size_t stride = ((size_t(width) * h.bits + 31) / 32) * 4;
  // Dividing the bytes left by the stride counts the whole rows present; a missing row refuses the
  // picture.
  if (pixels_at > bytes.size() || (bytes.size() - pixels_at) / stride < size_t(rows)) {
    *error = "truncated BMP file: its " + std::to_string(rows) + " rows need " + std::to_string(stride * size_t(rows)) +
             " bytes from offset " + std::to_string(pixels_at) + ", the file has " + std::to_string(bytes.size());
    return std::nullopt;
  }

  Picture out;
  out.width = width;
  out.height = rows;
  out.argb.resize(size_t(width) * size_t(rows));
  for (int y = 0; y < rows; ++y) {
    // Bottom-up files store the last row first: with 10 rows, output row 0 comes from stored row
    // 9.
    const uint8_t* row = bytes.data() + pixels_at + stride * size_t(top_down ? y : rows - 1 - y);
    uint32_t* to = &out.argb[size_t(y) * size_t(width)];
    for (int x = 0; x < width; ++x) {
      // Starting from opaque black lets each branch OR its colour in and leaves alpha set.
      uint32_t pixel = kOpaque;
      if (h.bits == 24 || (h.bits == 32 && !masked)) {
        // The fourth byte of a 32-bit pixel is not alpha: such files are opaque.
        const uint8_t* p = row + size_t(x) * (h.bits / 8);
        pixel |= uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      } else if (h.bits == 32) {
        // The masks name bits of the little-endian word, so the pixel is loaded whole. An alpha
        // mask is not applied.
        const uint32_t word = LoadLe32(row + size_t(x) * 4);
        pixel |= Channel(word, h.masks[0]) << 16 | Channel(word, h.masks[1]) << 8 | Channel(word, h.masks[2]);
      } else {
        const int per_byte = 8 / h.bits;
        // At 1 bit, x = 10 reads byte 1 with shift 8 - 3 = 5, the third bit from the left.
        const int shift = 8 - h.bits * (x % per_byte + 1);
        const size_t index = (row[x / per_byte] >> shift) & ((1u << h.bits) - 1);
        // An index past the palette is black, as Windows draws it.
        if (index < palette.size()) pixel = palette[index];
      }
      to[x] = pixel;
    }
  }
  return out;
}

}  // namespace gdi
