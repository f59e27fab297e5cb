/*
 * Makes, queries and ends device contexts that draw on a window's part of a shared surface. A DC
 * shares ownership of its surface, and DrawableRegionOfDc answers empty for a DC without one. A
 * null surface yields a null handle.
 */
#include "platform/gdi/window_dc.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace gdi {

HDC CreateWindowDc(std::shared_ptr<Surface> surface, POINT origin, RegionData visible, HWND window) {
  if (!surface) return nullptr;
  auto dc = std::make_shared<DcObject>(false);
  dc->window_surface = std::move(surface);
  dc->origin = origin;
  dc->visible = std::move(visible);
  dc->window = window;
  SelectDefaultObjects(dc->attr);
  return static_cast<HDC>(Register(dc));
}

HWND WindowOfDc(HDC dc) {
  auto d = LookupDc(dc);
  return d ? d->window : nullptr;
}

RegionData DrawableRegionOfDc(HDC dc) {
  auto d = LookupDc(dc);
  if (!d || !d->window_surface) return RegionData();
  return d->visible ? *d->visible : RegionData::FromRect(d->window_surface->bounds());
}

bool DestroyWindowDc(HDC dc) { return ::DeleteDC(dc) != FALSE; }

}  // namespace gdi
