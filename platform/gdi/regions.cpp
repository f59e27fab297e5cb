#include "platform/gdi/regions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gdi/dc_internal.h"
#include "platform/gdi/draw.h"

using namespace gdi;

namespace {

HRGN RegisterRegion(RegionData data) {
  auto r = std::make_shared<RegionObject>();
  r->data = std::move(data);
  return static_cast<HRGN>(Register(r));
}

std::shared_ptr<RegionObject> RegionOf(HRGN h) { return LookupAs<RegionObject>(h); }

RECT Ordered(int l, int t, int r, int b) {
  return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

RegionData Ellipse(const RECT& r, int ew, int eh) {
  std::vector<Span> rows;
  ew = std::min<int>(ew, r.right - r.left);
  eh = std::min<int>(eh, r.bottom - r.top);
  double a = ew / 2.0, c = eh / 2.0;
  for (int y = r.top; y < r.bottom; ++y) {
    double cy = y + 0.5, dy = 0;
    if (cy < r.top + c) dy = (r.top + c) - cy;
    else if (cy > r.bottom - c) dy = cy - (r.bottom - c);
    int inset = 0;
    if (dy > 0 && c > 0) {
      double f = std::max(0.0, 1.0 - (dy / c) * (dy / c));
      inset = int(a - a * std::sqrt(f) + 0.5);
    }
    rows.push_back(Span{int(r.left) + inset, int(r.right) - inset});
  }
  return RegionData::FromRowSpans(r.top, rows);
}

int Select(DcObject& dc, const RegionData* region, int mode) {
  DcAttributes& a = dc.attr;
  if (mode == RGN_COPY) {
    if (region) a.clip = *region; else a.clip.reset();
  } else {
    if (!region) return ERROR;
    // Combining with "no clip" means combining with everything visible.
    RegionData current = a.clip ? *a.clip : RegionData::FromRect(RECT{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28});
    RegionOp op = mode == RGN_AND ? RegionOp::And : mode == RGN_OR ? RegionOp::Or
                : mode == RGN_XOR ? RegionOp::Xor : RegionOp::Diff;
    if (mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    a.clip = RegionData::Combine(current, *region, op);
  }
  InvalidateClip(dc);
  return ClipOf(dc).Kind();
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return RegisterRegion(RegionData::FromRect(Ordered(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
  return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  RECT r = Ordered(left, top, right, bottom);
  return RegisterRegion(Ellipse(r, r.right - r.left, r.bottom - r.top));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  return RegisterRegion(Ellipse(Ordered(left, top, right, bottom), std::abs(width), std::abs(height)));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode) {
  if (count < 0 || (count > 0 && !points)) return nullptr;
  return RegisterRegion(RegionData::FromPolygon(std::span(points, size_t(count)), fill_mode == WINDING));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = RegionOf(dest);
  auto ra = RegionOf(a);
  if (!d || !ra) return ERROR;
  if (mode == RGN_COPY) {
    d->data = ra->data;
    return d->data.Kind();
  }
  auto rb = RegionOf(b);
  if (!rb) return ERROR;
  RegionOp op;
  switch (mode) {
    case RGN_AND: op = RegionOp::And; break;
    case RGN_OR: op = RegionOp::Or; break;
    case RGN_XOR: op = RegionOp::Xor; break;
    case RGN_DIFF: op = RegionOp::Diff; break;
    default: return ERROR;
  }
  d->data = RegionData::Combine(ra->data, rb->data, op);
  return d->data.Kind();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = RegionOf(region);
  if (!r) return FALSE;
  r->data = RegionData::FromRect(Ordered(left, top, right, bottom));
  return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = RegionOf(region);
  if (!r) return ERROR;
  r->data.Offset(dx, dy);
  return r->data.Kind();
}

int GetRgnBox(HRGN region, LPRECT out) {
  auto r = RegionOf(region);
  if (!r || !out) return ERROR;
  *out = r->data.Bounds();
  return r->data.Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = RegionOf(region);
  return r && r->data.Contains(x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  auto r = RegionOf(region);
  return r && rect && r->data.IntersectsRect(*rect);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = RegionOf(a), rb = RegionOf(b);
  return ra && rb && ra->data == rb->data;
}

BOOL FillRgn(HDC h, HRGN region, HBRUSH brush) {
  auto dc = LookupDc(h);
  auto r = RegionOf(region);
  auto b = LookupAs<BrushObject>(brush);
  if (!dc || !r) return FALSE;
  uint32_t p = 0;
  if (!b || !BrushPixel(*dc, b.get(), &p)) return b != nullptr;
  RegionData shape = r->data;
  POINT o = ToSurface(*dc, 0, 0);
  shape.Offset(o.x, o.y);
  PaintRegion(*dc, shape, p, R2_COPYPEN);
  return TRUE;
}

BOOL PaintRgn(HDC h, HRGN region) {
  auto dc = LookupDc(h);
  return dc && FillRgn(h, region, static_cast<HBRUSH>(dc->attr.brush));
}

BOOL FrameRgn(HDC h, HRGN region, HBRUSH brush, int width, int height) {
  auto dc = LookupDc(h);
  auto r = RegionOf(region);
  auto b = LookupAs<BrushObject>(brush);
  if (!dc || !r || !b) return FALSE;
  uint32_t p = 0;
  if (!BrushPixel(*dc, b.get(), &p)) return TRUE;
  // The frame is the region less the region shrunk by the frame's width.
  RegionData inner = r->data;
  for (int dx = -width; dx <= width; dx += std::max(1, width)) {
    for (int dy = -height; dy <= height; dy += std::max(1, height)) {
      RegionData moved = r->data;
      moved.Offset(dx, dy);
      inner = RegionData::Combine(inner, moved, RegionOp::And);
    }
  }
  RegionData frame = RegionData::Combine(r->data, inner, RegionOp::Diff);
  POINT o = ToSurface(*dc, 0, 0);
  frame.Offset(o.x, o.y);
  PaintRegion(*dc, frame, p, R2_COPYPEN);
  return TRUE;
}

BOOL InvertRgn(HDC h, HRGN region) {
  auto dc = LookupDc(h);
  auto r = RegionOf(region);
  if (!dc || !r) return FALSE;
  RegionData shape = r->data;
  POINT o = ToSurface(*dc, 0, 0);
  shape.Offset(o.x, o.y);
  PaintRegion(*dc, shape, 0x00FFFFFF, R2_XORPEN);
  return TRUE;
}

int SelectClipRgn(HDC h, HRGN region) { return ExtSelectClipRgn(h, region, RGN_COPY); }

int ExtSelectClipRgn(HDC h, HRGN region, int mode) {
  auto dc = LookupDc(h);
  if (!dc) return ERROR;
  auto r = RegionOf(region);
  if (region && !r) return ERROR;
  return Select(*dc, r ? &r->data : nullptr, mode);
}

int IntersectClipRect(HDC h, int left, int top, int right, int bottom) {
  auto dc = LookupDc(h);
  if (!dc) return ERROR;
  POINT a = ToDevice(*dc, left, top), b = ToDevice(*dc, right, bottom);
  RegionData rect = RegionData::FromRect(Ordered(a.x, a.y, b.x, b.y));
  return Select(*dc, &rect, RGN_AND);
}

int ExcludeClipRect(HDC h, int left, int top, int right, int bottom) {
  auto dc = LookupDc(h);
  if (!dc) return ERROR;
  POINT a = ToDevice(*dc, left, top), b = ToDevice(*dc, right, bottom);
  RegionData rect = RegionData::FromRect(Ordered(a.x, a.y, b.x, b.y));
  return Select(*dc, &rect, RGN_DIFF);
}

int OffsetClipRgn(HDC h, int dx, int dy) {
  auto dc = LookupDc(h);
  if (!dc) return ERROR;
  if (dc->attr.clip) dc->attr.clip->Offset(dx, dy);
  InvalidateClip(*dc);
  return ClipOf(*dc).Kind();
}

int GetClipBox(HDC h, LPRECT out) {
  auto dc = LookupDc(h);
  if (!dc || !out) return ERROR;
  const RegionData& clip = ClipOf(*dc);
  RECT b = clip.Bounds();
  POINT o = ToSurface(*dc, 0, 0);
  *out = clip.Empty() ? RECT{} : RECT{b.left - o.x, b.top - o.y, b.right - o.x, b.bottom - o.y};
  return clip.Kind();
}

int GetClipRgn(HDC h, HRGN region) {
  auto dc = LookupDc(h);
  auto r = RegionOf(region);
  if (!dc || !r) return -1;
  if (!dc->attr.clip) return 0;
  r->data = *dc->attr.clip;
  return 1;
}

BOOL PtVisible(HDC h, int x, int y) {
  auto dc = LookupDc(h);
  if (!dc) return FALSE;
  POINT p = ToSurface(*dc, x, y);
  return ClipOf(*dc).Contains(p.x, p.y);
}

BOOL RectVisible(HDC h, const RECT* rect) {
  auto dc = LookupDc(h);
  if (!dc || !rect) return FALSE;
  return ClipOf(*dc).IntersectsRect(ToSurface(*dc, *rect));
}
