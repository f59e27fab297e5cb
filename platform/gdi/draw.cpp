#include "platform/gdi/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/gdi/dc_internal.h"

using namespace gdi;

namespace {

constexpr COLORREF kSysColors[31] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128),
    RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240),
    RGB(192, 192, 192), RGB(10, 36, 106),   RGB(212, 208, 200)};

// The pen selected into the DC: its pixel, width and dash pattern; false
// for a null pen. Only a pen one pixel wide is dashed, as in GDI: wider
// ones draw solid.
struct PenInfo {
  uint32_t pixel = 0;
  int64_t width = 1;
  int style = PS_SOLID;
};

bool PenOf(const DcObject& dc, PenInfo* out) {
  const PenObject* pen = dc.attr.pen_obj.get();
  if (!pen) return false;
  int style = int(pen->log.lopnStyle) & PS_STYLE_MASK;
  if (style == PS_NULL) return false;
  out->width = std::max<int64_t>(1, pen->log.lopnWidth.x);
  out->style = out->width == 1 ? style : PS_SOLID;
  COLORREF c = (pen->stock && dc.attr.pen == StockObject(DC_PEN)) ? dc.attr.dc_pen_color : pen->log.lopnColor;
  out->pixel = PixelOf(c);
  return true;
}

bool PatternOn(int style, int64_t step) {
  switch (style) {
    case PS_DOT: return step % 2 == 0;
    case PS_DASH: return step % 8 < 6;
    case PS_DASHDOT: return step % 12 < 6 || step % 12 == 8;
    case PS_DASHDOTDOT: return step % 14 < 6 || step % 14 == 8 || step % 14 == 10;
    default: return true;
  }
}

// The pixels of a line from `from` to `to` (surface coordinates), without
// its last point, as GDI's Bresenham line picks them: step k moves one
// pixel along the major axis and, in all, Minor(k) along the other, a half
// rounding away from the start. Each pixel is found from its step alone,
// so a line is walked only where it meets the clip.
class LineSteps {
 public:
  LineSteps(WidePoint from, WidePoint to) : from_(from) {
    const int64_t dx = to.x - from.x, dy = to.y - from.y;
    sx_ = dx < 0 ? -1 : 1;
    sy_ = dy < 0 ? -1 : 1;
    x_major_ = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    major_ = x_major_ ? dx * sx_ : dy * sy_;
    minor_ = x_major_ ? dy * sy_ : dx * sx_;
  }
  // The number of pixels.
  int64_t Count() const { return major_; }
  WidePoint At(int64_t k) const {
    const int64_t m = Minor(k);
    return x_major_ ? WidePoint{from_.x + sx_ * k, from_.y + sy_ * m} : WidePoint{from_.x + sx_ * m, from_.y + sy_ * k};
  }
  // The steps [first, end) whose pixel's x (or y) lies in [lo, hi].
  struct Steps {
    int64_t first, end;
  };
  Steps Where(bool x_axis, int64_t lo, int64_t hi) const {
    const int64_t origin = x_axis ? from_.x : from_.y, sign = x_axis ? sx_ : sy_;
    // Pixels moved from the start along that axis.
    const int64_t n_lo = sign > 0 ? lo - origin : origin - hi, n_hi = sign > 0 ? hi - origin : origin - lo;
    const bool major = x_axis == x_major_;
    auto first = [&](int64_t n) { return major ? std::clamp<int64_t>(n, 0, major_) : FirstMinor(n); };
    return Steps{first(n_lo), first(n_hi + 1)};
  }

 private:
  int64_t Minor(int64_t k) const {
    if (major_ == 0) return 0;
    return int64_t((__int128(2) * minor_ * k + major_) / (__int128(2) * major_));
  }
  // The first step by which the minor axis has moved n pixels (Count when never).
  int64_t FirstMinor(int64_t n) const {
    if (n <= 0) return 0;
    if (n > minor_) return major_;
    // Minor(k) >= n  <=>  2 minor k >= major (2n - 1).
    const __int128 need = __int128(major_) * (2 * n - 1), per = __int128(2) * minor_;
    return std::min<int64_t>(major_, int64_t((need + per - 1) / per));
  }

  WidePoint from_;
  int64_t sx_ = 1, sy_ = 1;
  bool x_major_ = true;
  int64_t major_ = 0, minor_ = 0;
};

// Draws the line with the pen: a square of the pen's width at each pixel.
void DrawLine(DcObject& dc, WidePoint a, WidePoint b, const PenInfo& pen) {
  const LineSteps line(a, b);
  const WideRect box = ClipBoxOf(dc);
  if (line.Count() == 0 || box.Empty()) return;
  const int64_t w = pen.width, half = (w - 1) / 2;
  // Pixel p's square covers [p - half, p - half + w) on each axis.
  auto meets = [&](bool x_axis, int64_t lo, int64_t hi) { return line.Where(x_axis, lo + half - w + 1, hi - 1 + half); };
  if (pen.style != PS_SOLID) {  // one pixel wide: pixel by pixel where the clip's box is
    const LineSteps::Steps across = meets(true, box.left, box.right), down = meets(false, box.top, box.bottom);
    for (int64_t k = std::max(across.first, down.first); k < std::min(across.end, down.end); ++k) {
      if (!PatternOn(pen.style, k)) continue;
      const WidePoint p = line.At(k);
      PaintRect(dc, WideRect{p.x, p.y, p.x + 1, p.y + 1}, pen.pixel, dc.attr.rop2);
    }
    return;
  }
  // Row by row: the squares that cover a row come from a run of steps, and
  // together they cover the columns from the run's first pixel to its last.
  const LineSteps::Steps shown = meets(false, box.top, box.bottom);
  if (shown.first >= shown.end) return;
  const int64_t y0 = std::min(line.At(shown.first).y, line.At(shown.end - 1).y) - half;
  const int64_t y1 = std::max(line.At(shown.first).y, line.At(shown.end - 1).y) - half + w;
  for (int64_t y = std::max(y0, box.top); y < std::min(y1, box.bottom); ++y) {
    const LineSteps::Steps run = meets(false, y, y + 1);
    if (run.first >= run.end) continue;
    const WidePoint p = line.At(run.first), q = line.At(run.end - 1);
    PaintRect(dc, WideRect{std::min(p.x, q.x) - half, y, std::max(p.x, q.x) - half + w, y + 1}, pen.pixel,
              dc.attr.rop2);
  }
}

// The clip's box as the bounds shapes are made within.
RECT Within(DcObject& dc) { return Saturate(ClipBoxOf(dc)); }

// Fills the inside with the brush and the rim (pen width) with the pen.
void PaintShape(DcObject& dc, const RegionData& outer, const RegionData& inner) {
  uint32_t brush = 0;
  if (BrushPixel(dc, dc.attr.brush_obj.get(), &brush)) PaintRegion(dc, inner, brush, dc.attr.rop2);
  PenInfo pen;
  if (PenOf(dc, &pen)) PaintRegion(dc, RegionData::Combine(outer, inner, RegionOp::Diff), pen.pixel, dc.attr.rop2);
}

bool ResolveBrush(const DcObject& dc, HBRUSH handle, uint32_t* pixel) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  if (v > 0 && v <= 31) {  // a system colour index + 1
    *pixel = PixelOf(GetSysColor(int(v - 1)));
    return true;
  }
  auto brush = LookupAs<BrushObject>(handle);
  return brush && BrushPixel(dc, brush.get(), pixel);
}

// Left to right and top to bottom, whichever way the corners were given.
WideRect Ordered(WidePoint a, WidePoint b) {
  return WideRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Rectangle, and RoundRect and Ellipse when `rounded`: the shape within
// the rectangle of its corners, rounded by ew x eh.
BOOL DrawShape(HDC h, int left, int top, int right, int bottom, bool rounded, int64_t ew, int64_t eh) {
  auto dc = LookupDc(h);
  if (!dc) return FALSE;
  const WideRect r = Ordered(ToSurface(*dc, left, top), ToSurface(*dc, right, bottom));
  PenInfo pen;
  const bool has_pen = PenOf(*dc, &pen);
  const int64_t w = has_pen ? pen.width : 0;
  const RECT within = Within(*dc);
  if (!rounded) {
    // Without a pen a rectangle loses its right and bottom edge, as in GDI.
    RegionData outer = RegionData::FromRect(Intersect(has_pen ? r : WideRect{r.left, r.top, r.right - 1, r.bottom - 1},
                                                      Widen(within)));
    RegionData inner = has_pen ? RegionData::FromRect(Intersect(
                                     WideRect{r.left + w, r.top + w, r.right - w, r.bottom - w}, Widen(within)))
                               : outer;
    PaintShape(*dc, outer, inner);
    return TRUE;
  }
  RegionData outer = RegionData::FromRoundRect(r, ew, eh, within);
  RegionData inner = has_pen ? RegionData::FromRoundRect(WideRect{r.left + w, r.top + w, r.right - w, r.bottom - w},
                                                         std::max<int64_t>(0, ew - 2 * w),
                                                         std::max<int64_t>(0, eh - 2 * w), within)
                             : outer;
  PaintShape(*dc, outer, inner);
  return TRUE;
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
  LOGPEN log;
  log.lopnStyle = UINT(style);
  log.lopnWidth.x = width;
  log.lopnColor = color;
  return CreatePenIndirect(&log);
}

HPEN CreatePenIndirect(const LOGPEN* log) {
  if (!log) return nullptr;
  auto pen = std::make_shared<PenObject>();
  pen->log = *log;
  return static_cast<HPEN>(Register(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH log;
  log.lbStyle = BS_SOLID;
  log.lbColor = color;
  return CreateBrushIndirect(&log);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* log) {
  if (!log) return nullptr;
  auto brush = std::make_shared<BrushObject>();
  brush->log = *log;
  // Hatches are painted in their colour as a solid brush.
  if (brush->log.lbStyle == BS_HATCHED) brush->log.lbStyle = BS_SOLID;
  return static_cast<HBRUSH>(Register(brush));
}

COLORREF GetSysColor(int index) {
  if (index < 0 || index >= int(std::size(kSysColors))) return 0;
  return kSysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= int(std::size(kSysColors))) return nullptr;
  return SysColorBrush(index, kSysColors[index]);
}

int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
  auto dc = LookupDc(h);
  uint32_t p = 0;
  if (!dc || !rect || !ResolveBrush(*dc, brush, &p)) return 0;
  PaintRect(*dc, ToSurface(*dc, *rect), p, R2_COPYPEN);
  return 1;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
  auto dc = LookupDc(h);
  uint32_t p = 0;
  if (!dc || !rect || !ResolveBrush(*dc, brush, &p)) return 0;
  const WideRect r = ToSurface(*dc, *rect);
  if (r.Empty()) return 1;
  PaintRect(*dc, WideRect{r.left, r.top, r.right, r.top + 1}, p, R2_COPYPEN);
  PaintRect(*dc, WideRect{r.left, r.bottom - 1, r.right, r.bottom}, p, R2_COPYPEN);
  PaintRect(*dc, WideRect{r.left, r.top, r.left + 1, r.bottom}, p, R2_COPYPEN);
  PaintRect(*dc, WideRect{r.right - 1, r.top, r.right, r.bottom}, p, R2_COPYPEN);
  return 1;
}

BOOL InvertRect(HDC h, const RECT* rect) {
  auto dc = LookupDc(h);
  if (!dc || !rect) return FALSE;
  PaintRect(*dc, ToSurface(*dc, *rect), 0x00FFFFFF, R2_XORPEN);
  return TRUE;
}

BOOL DrawFocusRect(HDC h, const RECT* rect) {
  auto dc = LookupDc(h);
  if (!dc || !rect) return FALSE;
  if (!TargetOf(*dc)) return FALSE;
  const WideRect r = ToSurface(*dc, *rect);
  if (r.Empty()) return TRUE;
  // Every other pixel of the frame, inverted, so a second call removes it;
  // only the part of each side within the clip's box is walked.
  const WideRect box = ClipBoxOf(*dc);
  auto dot = [&](int64_t x, int64_t y) {
    if ((x + y) % 2 == 0) PaintRect(*dc, WideRect{x, y, x + 1, y + 1}, 0x00FFFFFF, R2_XORPEN);
  };
  auto row = [&](int64_t y) {
    if (y < box.top || y >= box.bottom) return;
    for (int64_t x = std::max(r.left, box.left); x < std::min(r.right, box.right); ++x) dot(x, y);
  };
  auto column = [&](int64_t x) {
    if (x < box.left || x >= box.right) return;
    for (int64_t y = std::max(r.top + 1, box.top); y < std::min(r.bottom - 1, box.bottom); ++y) dot(x, y);
  };
  row(r.top);
  if (r.bottom - 1 > r.top) row(r.bottom - 1);
  column(r.left);
  if (r.right - 1 > r.left) column(r.right - 1);
  return TRUE;
}

BOOL DrawEdge(HDC h, RECT* rect, UINT edge, UINT flags) {
  auto dc = LookupDc(h);
  if (!dc || !rect) return FALSE;
  WideRect r = ToSurface(*dc, *rect);
  auto line = [&](const WideRect& part, int color) {
    PaintRect(*dc, part, PixelOf(GetSysColor(color)), R2_COPYPEN);
  };
  // One ring: top-left colour and bottom-right colour.
  auto ring = [&](int tl, int br) {
    if (r.Empty()) return;
    if (flags & BF_FLAT) tl = br = COLOR_BTNSHADOW;
    if (flags & BF_TOP) line(WideRect{r.left, r.top, r.right, r.top + 1}, tl);
    if (flags & BF_LEFT) line(WideRect{r.left, r.top, r.left + 1, r.bottom}, tl);
    if (flags & BF_BOTTOM) line(WideRect{r.left, r.bottom - 1, r.right, r.bottom}, br);
    if (flags & BF_RIGHT) line(WideRect{r.right - 1, r.top, r.right, r.bottom}, br);
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  };
  if (edge & BDR_RAISEDOUTER) ring(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
  else if (edge & BDR_SUNKENOUTER) ring(COLOR_3DSHADOW, COLOR_3DHILIGHT);
  if (edge & BDR_RAISEDINNER) ring(COLOR_3DHILIGHT, COLOR_3DSHADOW);
  else if (edge & BDR_SUNKENINNER) ring(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  if ((flags & BF_MIDDLE) && !r.Empty()) line(r, COLOR_3DFACE);
  if (flags & BF_ADJUST) {
    const WidePoint d = ToSurface(*dc, 0, 0);
    *rect = Saturate(WideRect{r.left - d.x, r.top - d.y, r.right - d.x, r.bottom - d.y});
  }
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  auto dc = LookupDc(h);
  if (!dc) return FALSE;
  PenInfo pen;
  if (TargetOf(*dc) && PenOf(*dc, &pen)) {
    DrawLine(*dc, ToSurface(*dc, dc->attr.position.x, dc->attr.position.y), ToSurface(*dc, x, y), pen);
  }
  dc->attr.position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC h, const POINT* points, int count) {
  auto dc = LookupDc(h);
  if (!dc || !points || count < 2) return FALSE;
  PenInfo pen;
  if (!TargetOf(*dc) || !PenOf(*dc, &pen)) return TRUE;
  for (int i = 1; i < count; ++i) {
    DrawLine(*dc, ToSurface(*dc, points[i - 1].x, points[i - 1].y), ToSurface(*dc, points[i].x, points[i].y), pen);
  }
  return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
  return DrawShape(h, left, top, right, bottom, false, 0, 0);
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) {
  const int64_t width = int64_t(right) - left, height = int64_t(bottom) - top;
  return DrawShape(h, left, top, right, bottom, true, width < 0 ? -width : width, height < 0 ? -height : height);
}

BOOL RoundRect(HDC h, int left, int top, int right, int bottom, int ew, int eh) {
  return DrawShape(h, left, top, right, bottom, true, ew, eh);
}

int SetPolyFillMode(HDC h, int mode) {
  auto dc = LookupDc(h);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  return std::exchange(dc->attr.poly_fill_mode, mode);
}

BOOL Polygon(HDC h, const POINT* points, int count) {
  auto dc = LookupDc(h);
  if (!dc || !points || count < 2) return FALSE;
  std::vector<WidePoint> pts(size_t(count) + 1);
  for (int i = 0; i < count; ++i) pts[size_t(i)] = ToSurface(*dc, points[i].x, points[i].y);
  pts[size_t(count)] = pts[0];
  uint32_t brush = 0;
  if (BrushPixel(*dc, dc->attr.brush_obj.get(), &brush)) {
    PaintRegion(*dc,
                RegionData::FromPolygon(std::span(pts.data(), size_t(count)), dc->attr.poly_fill_mode == WINDING,
                                        Within(*dc)),
                brush, dc->attr.rop2);
  }
  PenInfo pen;
  if (TargetOf(*dc) && PenOf(*dc, &pen)) {
    for (int i = 0; i < count; ++i) DrawLine(*dc, pts[size_t(i)], pts[size_t(i) + 1], pen);
  }
  return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
  auto dc = LookupDc(h);
  if (!dc) return CLR_INVALID;
  Surface* s = TargetOf(*dc);
  const WidePoint p = ToSurface(*dc, x, y);
  if (!s || !Contains(*dc, p)) return CLR_INVALID;
  uint32_t v = PixelOf(color);
  uint32_t& pixel = s->Row(int(p.y))[p.x];
  pixel = s->monochrome() ? MonoOf(v) : v;
  return ColorOf(pixel);
}

BOOL SetPixelV(HDC h, int x, int y, COLORREF color) { return SetPixel(h, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC h, int x, int y) {
  auto dc = LookupDc(h);
  if (!dc) return CLR_INVALID;
  Surface* s = TargetOf(*dc);
  const WidePoint p = ToSurface(*dc, x, y);
  if (!s || !Contains(*dc, p)) return CLR_INVALID;
  return ColorOf(s->Row(int(p.y))[p.x]);
}
