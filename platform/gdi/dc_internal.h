// Helpers shared by the drawing, blitting and text code: where a DC draws,
// its clip in surface coordinates, and painting under that clip. Drawing
// is cut to the clip's bounds before anything is walked, so a shape costs
// what lands on the surface whatever coordinates it was given.
#pragma once

#include <memory>

#include "platform/gdi/objects.h"
#include "platform/gdi/wide_geometry.h"

namespace gdi {

// The surface a DC draws on (its selected bitmap or its window's surface).
Surface* TargetOf(DcObject& dc);
// The clip in surface coordinates: surface bounds, window visibility and the
// DC's clip region together.
const RegionData& ClipOf(DcObject& dc);
// The bounds of ClipOf (empty when nothing can be drawn).
WideRect ClipBoxOf(DcObject& dc);
void InvalidateClip(DcObject& dc);

// Logical point to surface point.
inline WidePoint ToSurface(const DcObject& dc, int64_t x, int64_t y) {
  const DcAttributes& a = dc.attr;
  return WidePoint{x - a.window_org.x + a.viewport_org.x + dc.origin.x,
                   y - a.window_org.y + a.viewport_org.y + dc.origin.y};
}
inline WideRect ToSurface(const DcObject& dc, const RECT& r) {
  WidePoint a = ToSurface(dc, r.left, r.top);
  WidePoint b = ToSurface(dc, r.right, r.bottom);
  return WideRect{a.x, a.y, b.x, b.y};
}
// Logical point to device point (the coordinates clip regions use).
inline WidePoint ToDevice(const DcObject& dc, int64_t x, int64_t y) {
  const DcAttributes& a = dc.attr;
  return WidePoint{x - a.window_org.x + a.viewport_org.x, y - a.window_org.y + a.viewport_org.y};
}

// Whether the clip holds surface point p.
bool Contains(DcObject& dc, const WidePoint& p);

// A binary raster operation (R2_*) on a pen or brush pixel p and a target d.
uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d);

// Paints the part of `r` (surface coordinates) within the clip with pixel p.
void PaintRect(DcObject& dc, const WideRect& r, uint32_t p, int rop2);
// Paints every pixel of `region` (surface coordinates) under the clip.
void PaintRegion(DcObject& dc, const RegionData& region, uint32_t p, int rop2);

// The brush selected into the DC as a pixel; false for a hollow brush.
bool BrushPixel(const DcObject& dc, const BrushObject* brush, uint32_t* p);

}  // namespace gdi
