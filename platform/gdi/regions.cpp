/*
 * Implements the GDI region and clipping calls on top of RegionData. Region calls look up the
 * object behind a handle and replace its data in place, so the handle stays the same. Clip calls
 * change the clip kept in the DC's attributes through Select or directly, call InvalidateClip, and
 * then answer from ClipOf. Drawing calls shift a copy of the region onto the surface and pass it
 * to PaintRegion. Failed lookups return the call's error value.
 */
#include "platform/gdi/regions.h"

#include <algorithm>
#include <climits>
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

// Accepts the corners in any order, so reversed coordinates describe the same rectangle instead of
// an empty one.
RECT Ordered(int l, int t, int r, int b) {
  return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

RECT Ordered(const WidePoint& a, const WidePoint& b) {
  return Saturate(WideRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
}

// Curved and slanted shapes are made row by row: one taller than any two
// surfaces is refused with a null handle rather than made.
constexpr int64_t kMostShapeRows = int64_t(kMaxSurfaceSide) * 2;
// Where shapes are made: everywhere a region may reach.
constexpr RECT kEverywhere{INT_MIN, INT_MIN, INT_MAX, INT_MAX};

HRGN RoundedRegion(const RECT& r, int64_t ew, int64_t eh) {
  // Only corner rows count towards the limit, so a very tall rectangle with small corners is still
  // made. The test comes first because making the rows is the costly part.
  if (RegionData::RoundedRows(Widen(r), eh) > kMostShapeRows) return nullptr;
  return RegisterRegion(RegionData::FromRoundRect(Widen(r), ew, eh, kEverywhere));
}

// A region's shape where a DC's drawing lands.
RegionData OnSurface(DcObject& dc, RegionData shape) {
  // The shape is only moved, not scaled. It was passed by value, so the region behind the caller's
  // handle keeps its place.
  const WidePoint o = ToSurface(dc, 0, 0);
  shape.Offset(o.x, o.y);
  return shape;
}

int Select(DcObject& dc, const RegionData* region, int mode) {
  DcAttributes& a = dc.attr;
  if (mode == RGN_COPY) {
    // Copying a null region removes the clip; the other modes need a region to combine with.
    if (region) a.clip = *region; else a.clip.reset();
  } else {
    if (!region) return ERROR;
    // Combining with "no clip" means combining with everything visible.
    RegionData current = a.clip ? *a.clip : RegionData::FromRect(kEverywhere);
    // An unknown mode comes out as Diff here and is turned away by the next test before the clip
    // changes.
    RegionOp op = mode == RGN_AND ? RegionOp::And : mode == RGN_OR ? RegionOp::Or
                : mode == RGN_XOR ? RegionOp::Xor : RegionOp::Diff;
    if (mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    a.clip = RegionData::Combine(current, *region, op);
  }
  // This must follow the change and precede ClipOf, so that the kind returned reflects the new
  // clip.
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
  // Corners as large as the whole rectangle leave no straight sides, which makes an ellipse. The
  // subtraction is done in 64 bits because a width from INT_MIN to INT_MAX does not fit an int.
  return RoundedRegion(r, int64_t(r.right) - r.left, int64_t(r.bottom) - r.top);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  // Widened before abs, since the absolute value of INT_MIN does not fit an int.
  return RoundedRegion(Ordered(left, top, right, bottom), std::abs(int64_t(width)), std::abs(int64_t(height)));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode) {
  if (count < 0 || (count > 0 && !points)) return nullptr;
  std::vector<WidePoint> wide(static_cast<size_t>(count));
  int64_t top = 0, bottom = 0;
  for (int i = 0; i < count; ++i) {
    wide[size_t(i)] = WidePoint{points[i].x, points[i].y};
    // The first point sets both ends, so a polygon far from row 0 is not measured from there.
    top = i ? std::min<int64_t>(top, points[i].y) : points[i].y;
    bottom = i ? std::max<int64_t>(bottom, points[i].y) : points[i].y;
  }
  // Refused by height alone before any row is made. Fewer than three points pass and give an empty
  // region, not a null handle.
  if (bottom - top > kMostShapeRows) return nullptr;
  return RegisterRegion(RegionData::FromPolygon(wide, fill_mode == WINDING, kEverywhere));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  auto d = RegionOf(dest);
  auto ra = RegionOf(a);
  if (!d || !ra) return ERROR;
  // A copy does not look at b, which may therefore be null.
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
  // The result is complete before it is assigned, so dest may be the same region as a or b.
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
  // An invalid brush is a failure, but a valid one that yields no pixel value draws nothing and
  // still succeeds.
  if (!b || !BrushPixel(*dc, b.get(), &p)) return b != nullptr;
  PaintRegion(*dc, OnSurface(*dc, r->data), p, R2_COPYPEN);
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
  auto shifts = [](int64_t by) {
    // A negative width gives no shifts, which leaves inner whole and the frame empty. Zero gives
    // no frame in that direction.
    return by < 0 ? std::vector<int64_t>{} : by == 0 ? std::vector<int64_t>{0} : std::vector<int64_t>{-by, 0, by};
  };
  RegionData inner = r->data;
  for (int64_t dx : shifts(width)) {
    for (int64_t dy : shifts(height)) {
      RegionData moved = r->data;
      moved.Offset(dx, dy);
      // A pixel stays in inner only if every shifted copy covers it too. For a 10 x 10 rectangle
      // at the origin with width 2 and height 1, inner is x in [2, 8) and y in [1, 9), and the
      // rest is the frame.
      inner = RegionData::Combine(inner, moved, RegionOp::And);
    }
  }
  PaintRegion(*dc, OnSurface(*dc, RegionData::Combine(r->data, inner, RegionOp::Diff)), p, R2_COPYPEN);
  return TRUE;
}

BOOL InvertRgn(HDC h, HRGN region) {
  auto dc = LookupDc(h);
  auto r = RegionOf(region);
  if (!dc || !r) return FALSE;
  // XOR with all 24 colour bits set flips each of them, so a second call with the same region
  // restores the picture.
  PaintRegion(*dc, OnSurface(*dc, r->data), 0x00FFFFFF, R2_XORPEN);
  return TRUE;
}

int SelectClipRgn(HDC h, HRGN region) { return ExtSelectClipRgn(h, region, RGN_COPY); }

int ExtSelectClipRgn(HDC h, HRGN region, int mode) {
  auto dc = LookupDc(h);
  if (!dc) return ERROR;
  auto r = RegionOf(region);
  // A null handle is a valid request to drop the clip under RGN_COPY, while a handle that finds no
  // region is an error.
  if (region && !r) return ERROR;
  return Select(*dc, r ? &r->data : nullptr, mode);
}

int IntersectClipRect(HDC h, int left, int top, int right, int bottom) {
  auto dc = LookupDc(h);
  if (!dc) return ERROR;
  // The clip is kept in device coordinates, so both corners are converted first; they are ordered
  // afterwards because the mapping may swap them.
  RegionData rect = RegionData::FromRect(Ordered(ToDevice(*dc, left, top), ToDevice(*dc, right, bottom)));
  return Select(*dc, &rect, RGN_AND);
}

int ExcludeClipRect(HDC h, int left, int top, int right, int bottom) {
  auto dc = LookupDc(h);
  if (!dc) return ERROR;
  RegionData rect = RegionData::FromRect(Ordered(ToDevice(*dc, left, top), ToDevice(*dc, right, bottom)));
  return Select(*dc, &rect, RGN_DIFF);
}

int OffsetClipRgn(HDC h, int dx, int dy) {
  auto dc = LookupDc(h);
  if (!dc) return ERROR;
  // Without a selected clip there is nothing to move, and the call only reports the current kind.
  if (dc->attr.clip) dc->attr.clip->Offset(dx, dy);
  InvalidateClip(*dc);
  return ClipOf(*dc).Kind();
}

int GetClipBox(HDC h, LPRECT out) {
  auto dc = LookupDc(h);
  if (!dc || !out) return ERROR;
  const RegionData& clip = ClipOf(*dc);
  // The clip box is in surface coordinates; taking away the surface position of the DC's origin
  // brings it back to the DC's own.
  const WideRect b = ClipBoxOf(*dc);
  const WidePoint o = ToSurface(*dc, 0, 0);
  *out = clip.Empty() ? RECT{} : Saturate(WideRect{b.left - o.x, b.top - o.y, b.right - o.x, b.bottom - o.y});
  return clip.Kind();
}

int GetClipRgn(HDC h, HRGN region) {
  auto dc = LookupDc(h);
  auto r = RegionOf(region);
  if (!dc || !r) return -1;
  // With no clip selected the caller's region is left untouched. Only the selected clip is copied
  // out, not the combined one ClipOf gives.
  if (!dc->attr.clip) return 0;
  r->data = *dc->attr.clip;
  return 1;
}

BOOL PtVisible(HDC h, int x, int y) {
  auto dc = LookupDc(h);
  if (!dc) return FALSE;
  return Contains(*dc, ToSurface(*dc, x, y));
}

BOOL RectVisible(HDC h, const RECT* rect) {
  auto dc = LookupDc(h);
  if (!dc || !rect) return FALSE;
  // Cutting the rectangle to the clip's box rules out most misses cheaply. The spans are still
  // tested, because a box also covers the gaps of a complex clip.
  const WideRect r = Intersect(ToSurface(*dc, *rect), ClipBoxOf(*dc));
  return !r.Empty() && ClipOf(*dc).IntersectsRect(Saturate(r));
}
