// Helpers shared by the drawing, blitting and text code: where a DC draws,
// its clip in surface coordinates, and span painting under that clip.
#pragma once

#include <memory>

#include "platform/gdi/objects.h"

namespace gdi {

// The surface a DC draws on (its selected bitmap or its window's surface).
Surface* TargetOf(DcObject& dc);
// The clip in surface coordinates: surface bounds, window visibility and the
// DC's clip region together.
const RegionData& ClipOf(DcObject& dc);
void InvalidateClip(DcObject& dc);

// Logical point to surface point.
inline POINT ToSurface(const DcObject& dc, int x, int y) {
  const DcAttributes& a = dc.attr;
  return POINT{x - a.window_org.x + a.viewport_org.x + dc.origin.x,
               y - a.window_org.y + a.viewport_org.y + dc.origin.y};
}
inline RECT ToSurface(const DcObject& dc, const RECT& r) {
  POINT a = ToSurface(dc, r.left, r.top);
  POINT b = ToSurface(dc, r.right, r.bottom);
  return RECT{a.x, a.y, b.x, b.y};
}
// Logical point to device point (the coordinates clip regions use).
inline POINT ToDevice(const DcObject& dc, int x, int y) {
  const DcAttributes& a = dc.attr;
  return POINT{x - a.window_org.x + a.viewport_org.x, y - a.window_org.y + a.viewport_org.y};
}

// A binary raster operation (R2_*) on a pen or brush pixel p and a target d.
uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d);

// Paints [x0, x1) of row y (surface coordinates) with pixel p under the clip.
void PaintSpan(DcObject& dc, Surface& s, int y, int x0, int x1, uint32_t p, int rop2);
// Paints every pixel of `region` (surface coordinates) under the clip.
void PaintRegion(DcObject& dc, const RegionData& region, uint32_t p, int rop2);

// The brush selected into the DC as a pixel; false for a hollow brush.
bool BrushPixel(const DcObject& dc, const BrushObject* brush, uint32_t* p);

}  // namespace gdi
