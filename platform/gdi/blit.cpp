/*
 * Moves rectangles of pixels between surfaces, and from DIB memory, under a raster operation. The
 * public calls turn their arguments into surface coordinates and a Source, then hand over to
 * Transfer, which normalises mirrored extents, cuts the work down to the clip box and chooses
 * between a plain copy and a scaled one. Compose does the writing along the clip's spans,
 * converting between mask and colour on the way; only an unconditional scaled copy goes round it.
 * Coordinates stay 64-bit until they have been clipped, so large offsets and extents can be added
 * without overflow.
 */
#include "platform/gdi/blit.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gdi/dc_internal.h"
#include "platform/gdi/scale.h"

using namespace gdi;

namespace {

// Bit i of the operation's code is the result for pattern, source and target bits i = P*4 + S*2 +
// D. The source matters if flipping S changes some result, so bits two apart are compared. SRCCOPY
// (0xCC) gives 0x33 and counts; PATCOPY (0xF0) gives 0 and does not.
bool RopUsesSource(DWORD rop) {
  unsigned code = (rop >> 16) & 0xFF;
  return ((code >> 2) ^ code) & 0x33;
}
// The same test for P, comparing bits four apart: PATCOPY (0xF0) gives 0x0F, SRCCOPY (0xCC) gives
// 0.
bool RopUsesPattern(DWORD rop) {
  unsigned code = (rop >> 16) & 0xFF;
  return ((code >> 4) ^ code) & 0x0F;
}

// Any of the 256 ternary raster operations on pattern, source and target.
inline uint32_t Ternary(unsigned code, uint32_t p, uint32_t s, uint32_t d) {
  // Each set bit of the code adds the positions where p, s and d match that bit's index. Code 0x5A
  // has bits 1, 3, 4 and 6 set, which together make p ^ d.
  uint32_t out = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(code & (1u << i))) continue;
    out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return out;
}

// `s` may be null only for an operation that does not read the source; the named source cases use
// it unchecked. The switch compares the whole value, so an operation with other flag bits set
// falls through to Ternary, which looks at the code byte alone.
void RopRow(DWORD rop, uint32_t* d, const uint32_t* s, int n, uint32_t pat) {
  switch (rop) {
    case SRCCOPY: std::memmove(d, s, size_t(n) * 4); return;
    case SRCAND: for (int i = 0; i < n; ++i) d[i] &= s[i]; return;
    case SRCPAINT: for (int i = 0; i < n; ++i) d[i] |= s[i]; return;
    case SRCINVERT: for (int i = 0; i < n; ++i) d[i] ^= s[i]; return;
    case PATCOPY: std::fill(d, d + n, pat); return;
    case BLACKNESS: std::fill(d, d + n, 0u); return;
    case WHITENESS: std::fill(d, d + n, 0x00FFFFFFu); return;
    default: break;
  }
  unsigned code = (rop >> 16) & 0xFF;
  for (int i = 0; i < n; ++i) d[i] = Ternary(code, pat, s ? s[i] : 0, d[i]);
}

// Where the pixels of a transfer come from.
struct Source {
  // A null row0 stands for no source at all; Compose tests for it.
  PixelView view;
  bool mono = false;
  uint32_t bk_pixel = 0;  // source DC's background: becomes white on a mask
};

// Converts a source row for the target: masks take colours by the source's
// background, colour targets paint a mask in the target's text and
// background colours.
const uint32_t* ConvertRow(const Source& src, bool dest_mono, const DcObject& dest,
                           const uint32_t* in, int n, std::vector<uint32_t>& scratch) {
  // Rows of the same kind are handed back uncopied. Otherwise the result lies in `scratch` and
  // lasts until the next call with it.
  if (src.mono == dest_mono) return in;
  scratch.resize(size_t(n));
  if (dest_mono) {
    // The top byte of a pixel is left out of the comparison, as it carries no colour.
    for (int i = 0; i < n; ++i) scratch[size_t(i)] = ((in[i] & 0xFFFFFF) == src.bk_pixel) ? kMonoWhite : 0;
  } else {
    uint32_t fore = PixelOf(dest.attr.text_color), back = PixelOf(dest.attr.bk_color);
    for (int i = 0; i < n; ++i) scratch[size_t(i)] = MonoOf(in[i]) ? back : fore;
  }
  return scratch.data();
}

// The rectangle of `surface` a source DC may give (its window's area).
RECT SourceBounds(DcObject& dc, const Surface& surface) {
  RECT r = surface.bounds();
  // Takes the bounding box of the visible region, not its exact shape, so pixels in gaps inside
  // the box can still be read.
  if (dc.visible) {
    RECT v = dc.visible->Bounds();
    r = RECT{std::max(r.left, v.left), std::max(r.top, v.top), std::min(r.right, v.right),
             std::min(r.bottom, v.bottom)};
  }
  return r;
}

// Copies `view` (already at destination size; pixel (0,0) at surface point
// `at`) into the target under the clip, with the raster operation, keying
// out `key` when given.
void Compose(DcObject& dc, Surface& target, const RECT& area, const Source& src, WidePoint at,
             DWORD rop, std::optional<uint32_t> key) {
  uint32_t pat = 0;
  bool has_pat = true;
  // The brush is consulted only when the operation needs it, so a hollow brush does not stop a
  // plain source copy.
  if (RopUsesPattern(rop)) has_pat = BrushPixel(dc, dc.attr.brush_obj.get(), &pat);
  if (!has_pat) return;  // a hollow brush paints nothing
  if (target.monochrome()) pat = MonoOf(pat);
  const bool uses_src = src.view.row0 != nullptr;
  std::vector<uint32_t> scratch;
  const std::vector<Band>& bands = ClipOf(dc).bands();
  // Finds the first band ending below area.top, which relies on the bands being sorted downwards.
  // With bands 0-10 and 10-20 and a top of 10 it is the second, since y1 is exclusive.
  auto first = std::upper_bound(bands.begin(), bands.end(), area.top, [](int y, const Band& b) { return y < b.y1; });
  for (auto band_at = first; band_at != bands.end() && band_at->y0 < area.bottom; ++band_at) {
    const Band& band = *band_at;
    int y0 = std::max<int>(band.y0, area.top), y1 = std::min<int>(band.y1, area.bottom);
    for (int y = y0; y < y1; ++y) {
      uint32_t* row = target.Row(y);
      for (const Span& sp : band.spans) {
        int x0 = std::max<int>(sp.x0, area.left), x1 = std::min<int>(sp.x1, area.right);
        if (x0 >= x1) continue;
        const uint32_t* in = nullptr;
        // `at` turns surface points into view pixels. Nothing is checked against the view's size
        // here: the caller must have cut `area` to what the view covers.
        if (uses_src) {
          in = src.view.Row(int(y - at.y)) + (x0 - at.x);
          in = ConvertRow(src, target.monochrome(), dc, in, x1 - x0, scratch);
        }
        // Keying replaces the raster operation and needs a source. The key is compared after
        // conversion, so a mask drawn on a colour target is matched by the text and background
        // colours it was painted in.
        if (key) {
          for (int x = x0; x < x1; ++x) {
            if ((in[x - x0] & 0xFFFFFF) != *key) row[x] = in[x - x0];
          }
        } else {
          RopRow(rop, row + x0, in, x1 - x0, pat);
        }
        // Operations that complement, such as DSTINVERT, set bits outside kMonoWhite; masking
        // brings each pixel back to 0 or kMonoWhite. A plain copy needs none of this, its row
        // being converted already.
        if (target.monochrome() && rop != SRCCOPY) {
          for (int x = x0; x < x1; ++x) row[x] &= kMonoWhite;
        }
      }
    }
  }
}

// One transfer: the destination rectangle (surface coordinates, may be
// mirrored by negative extents) from the source rectangle of `src`. Only
// the part within the clip's box is ever walked.
BOOL Transfer(DcObject& dc, int64_t dx, int64_t dy, int64_t dw, int64_t dh, const Source* src,
              const RECT* src_bounds, int64_t sx, int64_t sy, int64_t sw, int64_t sh, DWORD rop, int mode,
              std::optional<uint32_t> key) {
  Surface* target = TargetOf(dc);
  if (!target) return FALSE;
  if (dw == 0 || dh == 0) return TRUE;
  bool mirror_x = false, mirror_y = false;
  // A negative extent mirrors: x + w + 1 .. x, so (x + w - 1, -w) mirrors
  // into the same pixels as (x, w).
  if (dw < 0) { dx += dw + 1; dw = -dw; mirror_x = !mirror_x; }
  // For example dy = 10 and dh = -4 become dy = 7 and dh = 4, covering rows 7 to 10 upside down.
  if (dh < 0) { dy += dh + 1; dh = -dh; mirror_y = !mirror_y; }
  if (src) {
    if (sw == 0 || sh == 0) return TRUE;
    // The flag is toggled, not set, so a negative extent on both sides cancels out.
    if (sw < 0) { sx += sw + 1; sw = -sw; mirror_x = !mirror_x; }
    if (sh < 0) { sy += sh + 1; sh = -sh; mirror_y = !mirror_y; }
  }
  const WideRect dest{dx, dy, dx + dw, dy + dh};
  WideRect area = Intersect(dest, ClipBoxOf(dc));
  // A mirrored transfer counts as scaled even at equal sizes, because the plain path cannot
  // reverse pixels.
  const bool scaled = src && (sw != dw || sh != dh || mirror_x || mirror_y);

  if (!src) {
    if (area.Empty()) return TRUE;
    Compose(dc, *target, Saturate(area), Source{}, WidePoint{}, rop, std::nullopt);
    return TRUE;
  }
  if (!scaled) {
    // Only the part whose source lies inside the source bitmap moves.
    WideRect from = Intersect(WideRect{sx, sy, sx + sw, sy + sh}, Widen(*src_bounds));
    // Shifts the readable part of the source to where it lands. With sx = -5, dx = 100 and sw =
    // 20, source columns 0-15 become 105-120, and the first five target columns stay as they were.
    from = WideRect{from.left - sx + dx, from.top - sy + dy, from.right - sx + dx, from.bottom - sy + dy};
    area = Intersect(area, from);
    if (area.Empty()) return TRUE;
    const RECT shown = Saturate(area);
    // The surface point on which the source's pixel (0,0) falls; it may lie outside the target.
    const WidePoint at{dx - sx, dy - sy};
    // A copy within one surface reads from a snapshot, so overlaps are safe.
    if (src->view.row0 == target->Row(0) && src->view.stride == target->stride()) {
      // The memmove in RopRow covers overlap within one row only. Moving a picture down would
      // otherwise read rows that had just been overwritten. The snapshot holds just the shown
      // part, so its pixel (0,0) belongs at the shown corner.
      int w = shown.right - shown.left, h = shown.bottom - shown.top;
      std::vector<uint32_t> copy(size_t(w) * size_t(h));
      for (int y = 0; y < h; ++y) {
        std::memcpy(&copy[size_t(y) * size_t(w)], src->view.Row(int(shown.top + y - at.y)) + (shown.left - at.x),
                    size_t(w) * 4);
      }
      Source snap = *src;
      snap.view = PixelView{copy.data(), w, w, h};
      Compose(dc, *target, shown, snap, WidePoint{shown.left, shown.top}, rop, key);
      return TRUE;
    }
    Compose(dc, *target, shown, *src, at, rop, key);
    return TRUE;
  }

  if (area.Empty()) return TRUE;
  // Clamp the source rectangle's reach to the bitmap; the scale repeats edges.
  if (Widen(*src_bounds).Empty()) return TRUE;
  // The job carries the full extents plus the window (wx, wy, ww, wh) that is to be produced, so
  // the clip does not alter the scale ratio. With dx = 100 and a clip starting at 150, wx is 50.
  ScaleJob job{};
  job.src = src->view;
  job.sx = sx;
  job.sy = sy;
  job.sw = sw;
  job.sh = sh;
  job.dw = dw;
  job.dh = dh;
  job.mirror_x = mirror_x;
  job.mirror_y = mirror_y;
  job.wx = area.left - dx;
  job.wy = area.top - dy;
  job.ww = int(area.right - area.left);
  job.wh = int(area.bottom - area.top);
  // Averaging would blend the key colour with its neighbours into shades that no longer match the
  // key.
  const bool halftone = mode == HALFTONE && !key;
  const RegionData& clip = ClipOf(dc);
  // Scaling straight into the target needs all of these: no operation or key to apply, no
  // conversion, a clip that is one rectangle and so wholly contains `area`, and a source other
  // than the surface being written.
  const bool direct = rop == SRCCOPY && !key && src->mono == target->monochrome() &&
                      clip.Kind() == SIMPLEREGION && src->view.row0 != target->Row(0);
  if (direct) {
    job.out = target->Row(int(area.top)) + area.left;
    job.out_stride = target->stride();
    halftone ? ScaleAreaAverage(job) : ScaleNearest(job);
    return TRUE;
  }
  // Scaled into a buffer first, which also keeps a source on the same surface intact while it is
  // read. Compose then applies conversion, key, operation and the exact clip, so conversion to a
  // mask sees the scaled colours.
  std::vector<uint32_t> scaled_pixels(size_t(job.ww) * size_t(job.wh));
  job.out = scaled_pixels.data();
  job.out_stride = job.ww;
  halftone ? ScaleAreaAverage(job) : ScaleNearest(job);
  Source result = *src;
  result.view = PixelView{scaled_pixels.data(), job.ww, job.ww, job.wh};
  Compose(dc, *target, Saturate(area), result, WidePoint{area.left, area.top}, rop, key);
  return TRUE;
}

struct SourceDc {
  // Holds the DC for as long as `source`, whose view is a bare pointer into that DC's surface.
  std::shared_ptr<DcObject> dc;
  Source source;
  RECT bounds{};
  WidePoint origin{};
};

std::optional<SourceDc> OpenSource(HDC handle, int sx, int sy) {
  SourceDc out;
  out.dc = LookupDc(handle);
  if (!out.dc) return std::nullopt;
  Surface* s = TargetOf(*out.dc);
  if (!s) return std::nullopt;
  out.source.view = PixelView{s->Row(0), s->stride(), s->width(), s->height()};
  out.source.mono = s->monochrome();
  out.source.bk_pixel = PixelOf(out.dc->attr.bk_color);
  out.bounds = SourceBounds(*out.dc, *s);
  out.origin = ToSurface(*out.dc, sx, sy);
  return out;
}

// A source made from packed DIB rows (32 or 24 bits).
std::vector<uint32_t> UnpackDib(const void* bits, const BITMAPINFO* info, int* width, int* height) {
  // Returned empty for each refused input, with *width and *height left unset; callers test for
  // that. Otherwise the rows come out top-down whichever way the DIB runs.
  std::vector<uint32_t> pixels;
  if (!bits || !info) return pixels;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if ((h.biBitCount != 32 && h.biBitCount != 24) || h.biWidth <= 0 || h.biHeight == 0) return pixels;
  // Widened before negating, since the most negative 32-bit height has no positive counterpart in
  // 32 bits.
  const int64_t tall = h.biHeight > 0 ? int64_t(h.biHeight) : -int64_t(h.biHeight);
  // Checked before the height is narrowed to int and before any memory is taken.
  if (int64_t(h.biWidth) * tall > kMaxSurfacePixels) return pixels;
  const int w = h.biWidth, rows = int(tall);
  size_t stride = size_t((int64_t(w) * h.biBitCount + 31) / 32) * 4;
  pixels.resize(size_t(w) * size_t(rows));
  const auto* in = static_cast<const BYTE*>(bits);
  for (int y = 0; y < rows; ++y) {
    // In a bottom-up DIB of 4 rows, picture row 0 is the last in memory, row 3.
    int mem = h.biHeight > 0 ? rows - 1 - y : y;
    const BYTE* src = in + stride * size_t(mem);
    uint32_t* out = &pixels[size_t(y) * size_t(w)];
    for (int x = 0; x < w; ++x) {
      out[x] = h.biBitCount == 32 ? (uint32_t(src[x * 4]) | uint32_t(src[x * 4 + 1]) << 8 |
                                     uint32_t(src[x * 4 + 2]) << 16 | uint32_t(src[x * 4 + 3]) << 24)
                                  : (uint32_t(src[x * 3]) | uint32_t(src[x * 3 + 1]) << 8 |
                                     uint32_t(src[x * 3 + 2]) << 16);
    }
  }
  *width = w;
  *height = rows;
  return pixels;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop) {
  auto dc = LookupDc(dest);
  if (!dc) return FALSE;
  // Unlike StretchBlt, a negative extent does not mirror here: nothing is drawn and the call
  // succeeds.
  if (width <= 0 || height <= 0) return TRUE;
  const WidePoint d = ToSurface(*dc, x, y);
  // The source DC is not even looked up for such an operation, so `src` may be null.
  if (!RopUsesSource(rop)) return Transfer(*dc, d.x, d.y, width, height, nullptr, nullptr, 0, 0, 0, 0, rop, 0, std::nullopt);
  auto s = OpenSource(src, src_x, src_y);
  if (!s) return FALSE;
  return Transfer(*dc, d.x, d.y, width, height, &s->source, &s->bounds, s->origin.x, s->origin.y, width,
                  height, rop, 0, std::nullopt);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop) {
  auto dc = LookupDc(dest);
  if (!dc) return FALSE;
  const WidePoint d = ToSurface(*dc, x, y);
  if (!RopUsesSource(rop)) return Transfer(*dc, d.x, d.y, width, height, nullptr, nullptr, 0, 0, 0, 0, rop, 0, std::nullopt);
  auto s = OpenSource(src, src_x, src_y);
  if (!s) return FALSE;
  // Negative extents go through as they are, for Transfer to mirror. The stretch mode is the
  // target DC's.
  return Transfer(*dc, d.x, d.y, width, height, &s->source, &s->bounds, s->origin.x, s->origin.y,
                  src_width, src_height, rop, dc->attr.stretch_mode, std::nullopt);
}

BOOL PatBlt(HDC dest, int x, int y, int width, int height, DWORD rop) {
  // There is no source DC to read from, so an operation that depends on one is refused.
  if (RopUsesSource(rop)) return FALSE;
  auto dc = LookupDc(dest);
  if (!dc) return FALSE;
  const WidePoint d = ToSurface(*dc, x, y);
  return Transfer(*dc, d.x, d.y, width, height, nullptr, nullptr, 0, 0, 0, 0, rop, 0, std::nullopt);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                    int src_width, int src_height, UINT transparent) {
  auto dc = LookupDc(dest);
  // Empty and negative extents fail here instead of succeeding or mirroring.
  if (!dc || width <= 0 || height <= 0 || src_width <= 0 || src_height <= 0) return FALSE;
  auto s = OpenSource(src, src_x, src_y);
  if (!s) return FALSE;
  const WidePoint d = ToSurface(*dc, x, y);
  return Transfer(*dc, d.x, d.y, width, height, &s->source, &s->bounds, s->origin.x, s->origin.y,
                  src_width, src_height, SRCCOPY, COLORONCOLOR, PixelOf(transparent));
}

int StretchDIBits(HDC dest, int x, int y, int width, int height, int src_x, int src_y, int src_width,
                  int src_height, const void* bits, const BITMAPINFO* info, UINT /*usage*/, DWORD rop) {
  auto dc = LookupDc(dest);
  if (!dc) return 0;
  int w = 0, h = 0;
  std::vector<uint32_t> pixels = UnpackDib(bits, info, &w, &h);
  if (pixels.empty()) return 0;
  // Source rows count from the bottom in a bottom-up DIB.
  const int64_t top = info->bmiHeader.biHeight > 0 ? int64_t(h) - src_y - src_height : src_y;
  // With h = 100, src_y = 10 and src_height = 20, a bottom-up DIB gives top = 70: rows 70 to 89
  // from the top.
  Source source;
  source.view = PixelView{pixels.data(), w, w, h};
  RECT bounds{0, 0, w, h};
  const WidePoint d = ToSurface(*dc, x, y);
  Transfer(*dc, d.x, d.y, width, height, &source, &bounds, src_x, top, src_width, src_height, rop,
           dc->attr.stretch_mode, std::nullopt);
  return src_height;
}

int SetDIBitsToDevice(HDC dest, int x, int y, DWORD width, DWORD height, int src_x, int src_y,
                      UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT /*usage*/) {
  auto dc = LookupDc(dest);
  if (!dc || !info) return 0;
  int w = 0, h = 0;
  // A copy, because its height is cut to the band so that UnpackDib reads no further than the
  // lines supplied.
  BITMAPINFO band = *info;  // `bits` holds scan lines start .. start + lines
  const int64_t full = info->bmiHeader.biHeight > 0 ? int64_t(info->bmiHeader.biHeight) : -int64_t(info->bmiHeader.biHeight);
  if (int64_t(start) >= full) return 0;
  // Keeps the band inside the picture, so band_top cannot go negative. Zero lines make a zero
  // height, which UnpackDib refuses, and the call returns 0.
  lines = UINT(std::min<int64_t>(lines, full - start));
  band.bmiHeader.biHeight = info->bmiHeader.biHeight > 0 ? LONG(lines) : -LONG(lines);
  std::vector<uint32_t> pixels = UnpackDib(bits, &band, &w, &h);
  if (pixels.empty()) return 0;
  // Picture row of the band's first row.
  const int64_t band_top = info->bmiHeader.biHeight > 0 ? full - start - lines : int64_t(start);
  // Both tops count from the picture's top row. For a bottom-up picture of 100 rows drawn whole,
  // start = 20 and lines = 10 give band_top = 70 and pic_top = 0. The source then starts at row
  // -70, and Transfer draws the band 70 rows down, leaving the rest untouched.
  const int64_t pic_top = info->bmiHeader.biHeight > 0 ? full - src_y - int64_t(height) : src_y;
  Source source;
  source.view = PixelView{pixels.data(), w, w, h};
  RECT bounds{0, 0, w, h};
  const WidePoint d = ToSurface(*dc, x, y);
  Transfer(*dc, d.x, d.y, int64_t(width), int64_t(height), &source, &bounds, src_x, pic_top - band_top,
           int64_t(width), int64_t(height), SRCCOPY, 0, std::nullopt);
  return int(lines);
}
