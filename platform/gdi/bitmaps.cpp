/*
 * Makes bitmap handles over Surface pixel stores and moves pixels between those stores and buffers
 * the caller owns. A Surface holds one uint32_t per pixel even for a mask, so packing to and from
 * single bits happens here, on the way out and in. Two row layouts meet: the bitmap-bits calls pad
 * mask rows to 16 bits and run top-down, while the DIB calls pad rows to 32 bits and follow the
 * sign of biHeight. Handles are looked up anew on each call, and one that names no bitmap yields
 * 0.
 */
#include "platform/gdi/bitmaps.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/objects.h"

using namespace gdi;

namespace {

// Mask rows are padded to whole 16-bit words: 17 pixels take (17 + 15) / 16 = 2 words, 4 bytes.
int MonoRowBytes(int width) { return ((width + 15) / 16) * 2; }

int RowBytes(const Surface& s) { return s.monochrome() ? MonoRowBytes(s.width()) : s.width() * 4; }

HBITMAP RegisterBitmap(std::shared_ptr<Surface> surface, bool dib) {
  // The result of a failed Surface::Create may be passed straight in; it comes out as a null
  // handle.
  if (!surface) return nullptr;
  auto b = std::make_shared<BitmapObject>();
  b->surface = std::move(surface);
  b->dib_section = dib;
  return static_cast<HBITMAP>(Register(b));
}

// Copies rows in GetBitmapBits layout into the surface, at most `count` bytes.
LONG WriteRows(Surface& s, const BYTE* src, size_t count) {
  size_t row_bytes = size_t(RowBytes(s));
  size_t copied = 0;
  // Takes whole rows only; a remainder shorter than a row is left for SetBitmapBits to handle.
  for (int y = 0; y < s.height() && copied + row_bytes <= count; ++y, copied += row_bytes) {
    const BYTE* in = src + copied;
    uint32_t* row = s.Row(y);
    if (s.monochrome()) {
      for (int x = 0; x < s.width(); ++x) {
        // The leftmost pixel is the top bit of its byte: x = 10 tests byte 1 with mask 0x20.
        row[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? kMonoWhite : 0;
      }
    } else {
      std::memcpy(row, in, row_bytes);
    }
  }
  return LONG(copied);
}

std::shared_ptr<BitmapObject> BitmapOf(HBITMAP h) { return LookupAs<BitmapObject>(h); }

// Rows end on a 4-byte boundary: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, 12
// bytes.
int DibRowBytes(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (planes != 1 || (bpp != 1 && bpp != 32)) return nullptr;
  if (width == 0 || height == 0) return static_cast<HBITMAP>(StockObject(-1));
  auto surface = Surface::Create(width, height, bpp == 1);
  if (!surface) return nullptr;
  // No length comes with `bits`, so the caller's buffer must hold every row: 2 x 4 = 8 bytes for a
  // 10 x 4 mask.
  if (bits) WriteRows(*surface, static_cast<const BYTE*>(bits), size_t(RowBytes(*surface)) * size_t(height));
  return RegisterBitmap(std::move(surface), false);
}

HBITMAP CreateCompatibleBitmap(HDC /*dc*/, int width, int height) {
  if (width == 0 || height == 0) return static_cast<HBITMAP>(StockObject(-1));
  return RegisterBitmap(Surface::Create(width, height), false);
}

HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT /*usage*/, void** bits,
                         HANDLE /*section*/, DWORD /*offset*/) {
  // Cleared first, so that each failing return below leaves the caller a null pointer.
  if (bits) *bits = nullptr;
  if (!info) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) ||
      h.biWidth <= 0 || h.biHeight == 0) {
    return nullptr;
  }
  bool bottom_up = h.biHeight > 0;
  int height = bottom_up ? h.biHeight : -h.biHeight;
  auto surface = Surface::Create(h.biWidth, height, false, bottom_up);
  if (!surface) return nullptr;
  // Fetched before the move, which empties `surface`. The bitmap object then owns the pixels this
  // pointer leads to.
  void* memory = surface->memory();
  HBITMAP result = RegisterBitmap(std::move(surface), true);
  if (result && bits) *bits = memory;
  return result;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits) {
  auto b = BitmapOf(bitmap);
  if (!b || !bits || count <= 0) return 0;
  const Surface& s = *b->surface;
  size_t row_bytes = size_t(RowBytes(s));
  // `count` is known to be positive here; a negative one would turn into a huge size_t.
  size_t total = std::min(size_t(count), row_bytes * size_t(s.height()));
  auto* out = static_cast<BYTE*>(bits);
  size_t done = 0;
  for (int y = 0; y < s.height() && done < total; ++y) {
    // The last row may be cut short: with 16-byte rows and a count of 40 the copies are 16, 16 and
    // 8 bytes.
    size_t n = std::min(row_bytes, total - done);
    const uint32_t* row = s.Row(y);
    if (s.monochrome()) {
      std::vector<BYTE> packed(row_bytes, 0);
      for (int x = 0; x < s.width(); ++x) {
        if (row[x]) packed[size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
      }
      std::memcpy(out + done, packed.data(), n);
    } else {
      std::memcpy(out + done, row, n);
    }
    done += n;
  }
  return LONG(done);
}

// WriteRows gets the count rounded down to whole rows, and the remainder is copied here. A colour
// bitmap 4 pixels wide given 42 bytes takes 32 as two rows, then 8 of the last 10 as two pixels,
// and returns 40. A mask drops the remainder.
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) {
  auto b = BitmapOf(bitmap);
  if (!b || !bits) return 0;
  Surface& s = *b->surface;
  size_t row_bytes = size_t(RowBytes(s));
  size_t whole = std::min(size_t(count), row_bytes * size_t(s.height()));
  LONG written = WriteRows(s, static_cast<const BYTE*>(bits), whole - whole % row_bytes);
  size_t rest = whole % row_bytes;
  if (rest && !s.monochrome()) {  // a last partial row, whole pixels only
    // In range: a remainder exists only when `whole` is less than the full picture.
    int row = int(whole / row_bytes);
    std::memcpy(s.Row(row), static_cast<const BYTE*>(bits) + whole - rest, rest - rest % 4);
    written += LONG(rest - rest % 4);
  }
  return written;
}

int GetDIBits(HDC /*dc*/, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
              UINT /*usage*/) {
  auto b = BitmapOf(bitmap);
  if (!b || !info) return 0;
  const Surface& s = *b->surface;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (!bits) {
    // A zero bit count asks for the bitmap's own format; otherwise the caller's format stands and
    // just the image size is worked out from it.
    if (h.biBitCount == 0) {
      h.biWidth = s.width();
      h.biHeight = s.height();
      h.biPlanes = 1;
      h.biBitCount = s.monochrome() ? 1 : 32;
      h.biCompression = BI_RGB;
    }
    h.biSizeImage = DWORD(DibRowBytes(h.biWidth, h.biBitCount)) * DWORD(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    return s.height();
  }
  if ((h.biBitCount != 32 && h.biBitCount != 24 && h.biBitCount != 16) || h.biWidth <= 0 || h.biHeight == 0) {
    return 0;
  }
  bool bottom_up = h.biHeight > 0;
  int dib_rows = bottom_up ? h.biHeight : -h.biHeight;
  int row_bytes = DibRowBytes(h.biWidth, h.biBitCount);
  int width = std::min(h.biWidth, LONG(s.width()));
  auto* out = static_cast<BYTE*>(bits);
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    int line = int(start + i);  // DIB scan line, 0 = first in memory
    if (line >= dib_rows || line >= s.height()) break;
    int y = bottom_up ? s.height() - 1 - line : line;
    const uint32_t* row = s.Row(y);
    // Output is packed from the start of the buffer whatever `start` is, hence i and not `line`.
    BYTE* dst = out + size_t(i) * size_t(row_bytes);
    if (h.biBitCount == 32) {
      std::memcpy(dst, row, size_t(width) * 4);
    } else if (h.biBitCount == 16) {
      // BI_RGB at 16 bits is 5-5-5: red in bits 10-14, green 5-9, blue 0-4.
      for (int x = 0; x < width; ++x) {
        uint32_t c = row[x];
        // The top five bits of each channel are kept: 0x00FF8040 gives 31, 16 and 8, so 0x7E08,
        // stored low byte first.
        uint16_t pixel = uint16_t(((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 3) & 0x1F));
        dst[x * 2] = BYTE(pixel);
        dst[x * 2 + 1] = BYTE(pixel >> 8);
      }
    } else {
      for (int x = 0; x < width; ++x) {
        dst[x * 3] = BYTE(row[x]);
        dst[x * 3 + 1] = BYTE(row[x] >> 8);
        dst[x * 3 + 2] = BYTE(row[x] >> 16);
      }
    }
    ++copied;
  }
  return copied;
}

int SetDIBits(HDC /*dc*/, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT /*usage*/) {
  auto b = BitmapOf(bitmap);
  if (!b || !info || !bits) return 0;
  Surface& s = *b->surface;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if ((h.biBitCount != 32 && h.biBitCount != 24 && h.biBitCount != 16) || h.biWidth <= 0 || h.biHeight == 0) {
    return 0;
  }
  bool bottom_up = h.biHeight > 0;
  int dib_rows = bottom_up ? h.biHeight : -h.biHeight;
  int row_bytes = DibRowBytes(h.biWidth, h.biBitCount);
  int width = std::min(h.biWidth, LONG(s.width()));
  const auto* in = static_cast<const BYTE*>(bits);
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    int line = int(start + i);
    if (line >= dib_rows || line >= s.height()) break;
    int y = bottom_up ? s.height() - 1 - line : line;
    uint32_t* row = s.Row(y);
    const BYTE* src = in + size_t(i) * size_t(row_bytes);
    for (int x = 0; x < width; ++x) {
      // Put together byte by byte, so the caller's rows need no particular alignment.
      uint32_t p = h.biBitCount == 32
                       ? (uint32_t(src[x * 4]) | uint32_t(src[x * 4 + 1]) << 8 |
                          uint32_t(src[x * 4 + 2]) << 16 | uint32_t(src[x * 4 + 3]) << 24)
                       : (uint32_t(src[x * 3]) | uint32_t(src[x * 3 + 1]) << 8 | uint32_t(src[x * 3 + 2]) << 16);
      row[x] = s.monochrome() ? MonoOf(p) : p;
    }
    ++copied;
  }
  return copied;
}
