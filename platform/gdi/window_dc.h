// Device contexts on a window's part of a shared surface, for the window
// layer's GetDC and BeginPaint.
#pragma once

#include <memory>

#include "platform/gdi/region_data.h"
#include "platform/gdi/surface.h"

namespace gdi {

// Device point (0, 0) lies at `origin` on `surface`; only `visible`
// (surface coordinates) can be drawn on.
HDC CreateWindowDc(std::shared_ptr<Surface> surface, POINT origin, RegionData visible, HWND window);
// The window a DC was made for; null for other DCs.
HWND WindowOfDc(HDC dc);
// What a window DC can draw on (surface coordinates); empty for other DCs.
RegionData DrawableRegionOfDc(HDC dc);
// Ends a window DC (DeleteDC does the same).
bool DestroyWindowDc(HDC dc);

}  // namespace gdi
