// The GDI objects behind the handles and the one table that names them.
// A handle is a number that is never reused, so a deleted or stale handle is
// refused instead of reaching freed memory. Objects are shared: a device
// context keeps what is selected into it alive until it lets go.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region_data.h"
#include "platform/gdi/surface.h"

namespace gdi {

struct GdiObject {
  explicit GdiObject(UINT t) : type(t) {}
  virtual ~GdiObject() = default;
  UINT type;
  bool stock = false;
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(OBJ_BITMAP) {}
  std::shared_ptr<Surface> surface;
  bool dib_section = false;
  HDC selected_in = nullptr;  // a bitmap sits in one memory DC at most
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(OBJ_BRUSH) {}
  LOGBRUSH log;
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(OBJ_PEN) {}
  LOGPEN log;
};

struct FontObjectData : GdiObject {
  FontObjectData() : GdiObject(OBJ_FONT) {}
  LOGFONT log;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(OBJ_REGION) {}
  RegionData data;
};

// What SaveDC keeps and RestoreDC puts back.
struct DcAttributes {
  HGDIOBJ bitmap = nullptr, pen = nullptr, brush = nullptr, font = nullptr;
  std::shared_ptr<BitmapObject> bitmap_obj;
  std::shared_ptr<PenObject> pen_obj;
  std::shared_ptr<BrushObject> brush_obj;
  std::shared_ptr<FontObjectData> font_obj;
  std::optional<RegionData> clip;  // device coordinates; none = no clip region
  COLORREF text_color = 0;
  COLORREF bk_color = 0x00FFFFFF;
  int bk_mode = OPAQUE;
  UINT text_align = TA_LEFT | TA_TOP;
  int stretch_mode = BLACKONWHITE;
  int rop2 = R2_COPYPEN;
  int graphics_mode = GM_COMPATIBLE;
  int char_extra = 0;
  int poly_fill_mode = ALTERNATE;
  POINT position{};
  POINT brush_origin{};
  POINT viewport_org{};
  POINT window_org{};
  COLORREF dc_brush_color = 0x00FFFFFF;
  COLORREF dc_pen_color = 0;
};

struct DcObject : GdiObject {
  explicit DcObject(bool memory) : GdiObject(memory ? OBJ_MEMDC : OBJ_DC) {}
  bool memory() const { return type == OBJ_MEMDC; }

  DcAttributes attr;
  std::vector<DcAttributes> saved;

  // A window DC draws on its window's surface: device (0, 0) is `origin` on
  // that surface, and only `visible` (surface coordinates) may be touched.
  std::shared_ptr<Surface> window_surface;
  POINT origin{};
  std::optional<RegionData> visible;
  HWND window = nullptr;

  // The clip in surface coordinates, rebuilt when anything it depends on changes.
  RegionData effective_clip;
  RECT effective_clip_box{};
  bool clip_valid = false;
  const Surface* clip_surface = nullptr;
};

HGDIOBJ Register(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> Lookup(HGDIOBJ handle);
template <typename T>
std::shared_ptr<T> LookupAs(HGDIOBJ handle) {
  return std::dynamic_pointer_cast<T>(Lookup(handle));
}
// Drops the table's reference; holders keep the object until they let go.
bool Unregister(HGDIOBJ handle);
HGDIOBJ StockObject(int id);
// One brush per system colour, made on first use and never deleted.
HBRUSH SysColorBrush(int index, COLORREF color);
std::shared_ptr<DcObject> LookupDc(HDC dc);
// A new DC's pen, brush and font: the stock black pen, white brush and system font.
void SelectDefaultObjects(DcAttributes& a);

}  // namespace gdi
