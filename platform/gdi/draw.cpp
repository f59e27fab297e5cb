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
// for a null pen.
struct PenInfo {
  uint32_t pixel = 0;
  int width = 1;
  int style = PS_SOLID;
};

bool PenOf(const DcObject& dc, PenInfo* out) {
  const PenObject* pen = dc.attr.pen_obj.get();
  if (!pen) return false;
  int style = int(pen->log.lopnStyle) & PS_STYLE_MASK;
  if (style == PS_NULL) return false;
  out->style = style;
  out->width = std::max<int>(1, pen->log.lopnWidth.x);
  COLORREF c = (pen->stock && dc.attr.pen == StockObject(DC_PEN)) ? dc.attr.dc_pen_color : pen->log.lopnColor;
  out->pixel = PixelOf(c);
  return true;
}

bool PatternOn(int style, int step) {
  switch (style) {
    case PS_DOT: return step % 2 == 0;
    case PS_DASH: return step % 8 < 6;
    case PS_DASHDOT: return step % 12 < 6 || step % 12 == 8;
    case PS_DASHDOTDOT: return step % 14 < 6 || step % 14 == 8 || step % 14 == 10;
    default: return true;
  }
}

void PlotPen(DcObject& dc, Surface& s, int x, int y, const PenInfo& pen) {
  int half = (pen.width - 1) / 2;
  for (int yy = y - half; yy < y - half + pen.width; ++yy) {
    PaintSpan(dc, s, yy, x - half, x - half + pen.width, pen.pixel, dc.attr.rop2);
  }
}

// A line in surface coordinates without its last point, as GDI draws it.
void DrawLine(DcObject& dc, Surface& s, POINT a, POINT b, const PenInfo& pen) {
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  int x = a.x, y = a.y;
  for (int step = 0; x != b.x || y != b.y; ++step) {
    if (PatternOn(pen.style, step)) PlotPen(dc, s, x, y, pen);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Rows of a rectangle with rounded corners (an ellipse when the corners are
// as large as the rectangle), in surface coordinates.
RegionData RoundedShape(int l, int t, int r, int b, int ew, int eh) {
  if (r <= l || b <= t) return RegionData();
  ew = std::min(ew, r - l);
  eh = std::min(eh, b - t);
  double a = ew / 2.0, c = eh / 2.0;
  std::vector<Span> rows;
  for (int y = t; y < b; ++y) {
    double cy = y + 0.5, dy = 0;
    if (cy < t + c) dy = (t + c) - cy;
    else if (cy > b - c) dy = cy - (b - c);
    int inset = 0;
    if (dy > 0 && c > 0) {
      double f = 1.0 - (dy / c) * (dy / c);
      inset = int(std::lround(a - a * std::sqrt(std::max(0.0, f))));
    }
    rows.push_back(Span{l + inset, r - inset});
  }
  return RegionData::FromRowSpans(t, rows);
}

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

void FillSurfaceRect(DcObject& dc, const RECT& r, uint32_t p, int rop2) {
  Surface* s = TargetOf(dc);
  if (!s) return;
  for (int y = r.top; y < r.bottom; ++y) PaintSpan(dc, *s, y, r.left, r.right, p, rop2);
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
  FillSurfaceRect(*dc, ToSurface(*dc, *rect), p, R2_COPYPEN);
  return 1;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
  auto dc = LookupDc(h);
  uint32_t p = 0;
  if (!dc || !rect || !ResolveBrush(*dc, brush, &p)) return 0;
  RECT r = ToSurface(*dc, *rect);
  if (r.left >= r.right || r.top >= r.bottom) return 1;
  FillSurfaceRect(*dc, RECT{r.left, r.top, r.right, r.top + 1}, p, R2_COPYPEN);
  FillSurfaceRect(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, p, R2_COPYPEN);
  FillSurfaceRect(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, p, R2_COPYPEN);
  FillSurfaceRect(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, p, R2_COPYPEN);
  return 1;
}

BOOL InvertRect(HDC h, const RECT* rect) {
  auto dc = LookupDc(h);
  if (!dc || !rect) return FALSE;
  FillSurfaceRect(*dc, ToSurface(*dc, *rect), 0x00FFFFFF, R2_XORPEN);
  return TRUE;
}

BOOL DrawFocusRect(HDC h, const RECT* rect) {
  auto dc = LookupDc(h);
  if (!dc || !rect) return FALSE;
  Surface* s = TargetOf(*dc);
  if (!s) return FALSE;
  RECT r = ToSurface(*dc, *rect);
  if (r.left >= r.right || r.top >= r.bottom) return TRUE;
  // Every other pixel of the frame, inverted, so a second call removes it.
  auto dot = [&](int x, int y) {
    if ((x + y) % 2 == 0) PaintSpan(*dc, *s, y, x, x + 1, 0x00FFFFFF, R2_XORPEN);
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return TRUE;
}

BOOL DrawEdge(HDC h, RECT* rect, UINT edge, UINT flags) {
  auto dc = LookupDc(h);
  if (!dc || !rect) return FALSE;
  RECT r = ToSurface(*dc, *rect);
  auto line = [&](const RECT& part, int color) {
    FillSurfaceRect(*dc, part, PixelOf(GetSysColor(color)), R2_COPYPEN);
  };
  // One ring: top-left colour and bottom-right colour.
  auto ring = [&](int tl, int br) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (flags & BF_FLAT) tl = br = COLOR_BTNSHADOW;
    if (flags & BF_TOP) line(RECT{r.left, r.top, r.right, r.top + 1}, tl);
    if (flags & BF_LEFT) line(RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
    if (flags & BF_BOTTOM) line(RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
    if (flags & BF_RIGHT) line(RECT{r.right - 1, r.top, r.right, r.bottom}, br);
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  };
  if (edge & BDR_RAISEDOUTER) ring(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
  else if (edge & BDR_SUNKENOUTER) ring(COLOR_3DSHADOW, COLOR_3DHILIGHT);
  if (edge & BDR_RAISEDINNER) ring(COLOR_3DHILIGHT, COLOR_3DSHADOW);
  else if (edge & BDR_SUNKENINNER) ring(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  if ((flags & BF_MIDDLE) && r.left < r.right && r.top < r.bottom) line(r, COLOR_3DFACE);
  if (flags & BF_ADJUST) {
    POINT d = ToSurface(*dc, 0, 0);
    *rect = RECT{r.left - d.x, r.top - d.y, r.right - d.x, r.bottom - d.y};
  }
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  auto dc = LookupDc(h);
  if (!dc) return FALSE;
  Surface* s = TargetOf(*dc);
  PenInfo pen;
  if (s && PenOf(*dc, &pen)) {
    POINT a = ToSurface(*dc, dc->attr.position.x, dc->attr.position.y);
    DrawLine(*dc, *s, a, ToSurface(*dc, x, y), pen);
  }
  dc->attr.position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC h, const POINT* points, int count) {
  auto dc = LookupDc(h);
  if (!dc || !points || count < 2) return FALSE;
  Surface* s = TargetOf(*dc);
  PenInfo pen;
  if (!s || !PenOf(*dc, &pen)) return TRUE;
  for (int i = 1; i < count; ++i) {
    DrawLine(*dc, *s, ToSurface(*dc, points[i - 1].x, points[i - 1].y),
             ToSurface(*dc, points[i].x, points[i].y), pen);
  }
  return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) {
  auto dc = LookupDc(h);
  if (!dc) return FALSE;
  RECT r = ToSurface(*dc, RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                               std::max(top, bottom)});
  PenInfo pen;
  bool has_pen = PenOf(*dc, &pen);
  int w = has_pen ? pen.width : 0;
  // Without a pen the filled area loses its right and bottom edge, as in GDI.
  RegionData outer = RegionData::FromRect(has_pen ? r : RECT{r.left, r.top, r.right - 1, r.bottom - 1});
  RegionData inner = has_pen ? RegionData::FromRect(RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}) : outer;
  PaintShape(*dc, outer, inner);
  return TRUE;
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) {
  return RoundRect(h, left, top, right, bottom, std::abs(right - left), std::abs(bottom - top));
}

BOOL RoundRect(HDC h, int left, int top, int right, int bottom, int ew, int eh) {
  auto dc = LookupDc(h);
  if (!dc) return FALSE;
  RECT r = ToSurface(*dc, RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                               std::max(top, bottom)});
  PenInfo pen;
  bool has_pen = PenOf(*dc, &pen);
  int w = has_pen ? pen.width : 0;
  RegionData outer = RoundedShape(r.left, r.top, r.right, r.bottom, ew, eh);
  RegionData inner = has_pen ? RoundedShape(r.left + w, r.top + w, r.right - w, r.bottom - w,
                                            std::max(0, ew - 2 * w), std::max(0, eh - 2 * w))
                             : outer;
  PaintShape(*dc, outer, inner);
  return TRUE;
}

int SetPolyFillMode(HDC h, int mode) {
  auto dc = LookupDc(h);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  return std::exchange(dc->attr.poly_fill_mode, mode);
}

BOOL Polygon(HDC h, const POINT* points, int count) {
  auto dc = LookupDc(h);
  if (!dc || !points || count < 2) return FALSE;
  std::vector<POINT> pts(size_t(count) + 1);
  for (int i = 0; i < count; ++i) pts[size_t(i)] = ToSurface(*dc, points[i].x, points[i].y);
  pts[size_t(count)] = pts[0];
  uint32_t brush = 0;
  if (BrushPixel(*dc, dc->attr.brush_obj.get(), &brush)) {
    PaintRegion(*dc, RegionData::FromPolygon(std::span(pts.data(), size_t(count)), dc->attr.poly_fill_mode == WINDING),
                brush, dc->attr.rop2);
  }
  Surface* s = TargetOf(*dc);
  PenInfo pen;
  if (s && PenOf(*dc, &pen)) {
    for (int i = 0; i < count; ++i) DrawLine(*dc, *s, pts[size_t(i)], pts[size_t(i) + 1], pen);
  }
  return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
  auto dc = LookupDc(h);
  if (!dc) return CLR_INVALID;
  Surface* s = TargetOf(*dc);
  POINT p = ToSurface(*dc, x, y);
  if (!s || !ClipOf(*dc).Contains(p.x, p.y)) return CLR_INVALID;
  uint32_t v = PixelOf(color);
  s->Row(p.y)[p.x] = s->monochrome() ? MonoOf(v) : v;
  return ColorOf(s->Row(p.y)[p.x]);
}

BOOL SetPixelV(HDC h, int x, int y, COLORREF color) { return SetPixel(h, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC h, int x, int y) {
  auto dc = LookupDc(h);
  if (!dc) return CLR_INVALID;
  Surface* s = TargetOf(*dc);
  POINT p = ToSurface(*dc, x, y);
  if (!s || !ClipOf(*dc).Contains(p.x, p.y)) return CLR_INVALID;
  return ColorOf(s->Row(p.y)[p.x]);
}
