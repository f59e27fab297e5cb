/*
 * Manages device contexts and the objects selected into them, and supplies the clipped painting
 * primitives that drawing code calls. A DC's state sits in one attribute set, which SaveDC copies
 * and RestoreDC puts back. Selected bitmaps, pens, brushes and fonts are kept twice: as a handle
 * to return to callers and as an object to draw with. Painting goes through ClipOf, which caches
 * the effective clip, so a change to what the clip is built from must be followed by
 * InvalidateClip. The selected_in mark on a bitmap links SelectObject, DeleteObject and DeleteDC.
 */
#include "platform/gdi/dc.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gdi/dc_internal.h"
#include "platform/gdi/screen.h"

using namespace gdi;

namespace gdi {

// A window surface takes precedence over a selected bitmap. Null means there is nowhere to draw,
// and callers must test for it.
Surface* TargetOf(DcObject& dc) {
  if (dc.window_surface) return dc.window_surface.get();
  return dc.attr.bitmap_obj ? dc.attr.bitmap_obj->surface.get() : nullptr;
}

void InvalidateClip(DcObject& dc) { dc.clip_valid = false; }

// Rebuilds the clip when it was invalidated or the target changed, otherwise returns the cached
// one. The reference points into the DC, so a later rebuild changes what it refers to.
const RegionData& ClipOf(DcObject& dc) {
  Surface* s = TargetOf(dc);
  // Comparing the surface as well catches a window surface that was replaced without a call to
  // InvalidateClip.
  if (dc.clip_valid && dc.clip_surface == s) return dc.effective_clip;
  dc.clip_surface = s;
  dc.clip_valid = true;
  if (!s) {
    dc.effective_clip = RegionData();
    dc.effective_clip_box = RECT{};
    return dc.effective_clip;
  }
  RegionData clip = RegionData::FromRect(s->bounds());
  if (dc.visible) clip = RegionData::Combine(clip, *dc.visible, RegionOp::And);
  if (dc.attr.clip) {
    // The selected region is in device coordinates. A copy is shifted by the DC's origin, so the
    // stored region stays unshifted for the next rebuild.
    RegionData user = *dc.attr.clip;
    user.Offset(dc.origin.x, dc.origin.y);
    clip = RegionData::Combine(clip, user, RegionOp::And);
  }
  dc.effective_clip = std::move(clip);
  // Stored together with the clip so that the box and the region always describe the same state.
  dc.effective_clip_box = dc.effective_clip.Bounds();
  return dc.effective_clip;
}

WideRect ClipBoxOf(DcObject& dc) {
  // Called for its effect: it refreshes effective_clip_box before that is read.
  ClipOf(dc);
  return Widen(dc.effective_clip_box);
}

bool Contains(DcObject& dc, const WidePoint& p) {
  const WideRect box = ClipBoxOf(dc);
  // The box test runs in 64 bits and comes first, so the point is known to fit in an int before it
  // is narrowed.
  return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom &&
         ClipOf(dc).Contains(int(p.x), int(p.y));
}

uint32_t ApplyRop2(int rop2, uint32_t p, uint32_t d) {
  if (rop2 == R2_COPYPEN) return p;
  // The R2 codes run from 1 to 16, and code minus 1 is the truth table. R2_XORPEN is 7, giving
  // table 6 (binary 0110): the two middle terms, which together are p ^ d.
  unsigned table = unsigned(rop2 - 1) & 0xF;
  uint32_t out = 0;
  // Bit (2P + D) of the table says what each combination gives.
  if (table & 1) out |= ~p & ~d;
  if (table & 2) out |= ~p & d;
  if (table & 4) out |= p & ~d;
  if (table & 8) out |= p & d;
  // The complements set the top byte, so it is cleared to leave a 24-bit colour.
  return out & 0x00FFFFFF;
}

namespace {

// Paints [x0, x1) of rows [y0, y1), all within the surface.
void FillRows(Surface& s, int y0, int y1, int x0, int x1, uint32_t p, int rop2) {
  if (s.monochrome()) p = MonoOf(p);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = s.Row(y);
    // A plain copy does not depend on the old pixels, so the row is filled without reading them.
    if (rop2 == R2_COPYPEN) {
      std::fill(row + x0, row + x1, p);
      continue;
    }
    for (int x = x0; x < x1; ++x) {
      uint32_t v = ApplyRop2(rop2, p, row[x]);
      // Mixing can yield a value that is not one of the two monochrome ones, so the result is
      // converted again.
      row[x] = s.monochrome() ? MonoOf(v) : v;
    }
  }
}

}  // namespace

// Cuts the rectangle to the clip's box first, then paints its overlap with each span. This keeps
// the coordinates within the surface, as FillRows requires, and makes the narrowing to int
// lossless.
void PaintRect(DcObject& dc, const WideRect& r, uint32_t p, int rop2) {
  Surface* s = TargetOf(dc);
  if (!s) return;
  const WideRect cut = Intersect(r, ClipBoxOf(dc));
  if (cut.Empty()) return;
  // Only the clip's bands that meet the rectangle's rows.
  const std::vector<Band>& bands = ClipOf(dc).bands();
  // Finds the first band that ends below cut.top. With bands [0, 10) and [10, 20) and a top of 10,
  // the first is passed over because its end is exclusive.
  auto band = std::upper_bound(bands.begin(), bands.end(), cut.top,
                               [](int64_t y, const Band& b) { return y < b.y1; });
  for (; band != bands.end() && band->y0 < cut.bottom; ++band) {
    const int y0 = int(std::max<int64_t>(band->y0, cut.top)), y1 = int(std::min<int64_t>(band->y1, cut.bottom));
    for (const Span& sp : band->spans) {
      const int64_t x0 = std::max<int64_t>(sp.x0, cut.left), x1 = std::min<int64_t>(sp.x1, cut.right);
      if (x0 < x1) FillRows(*s, y0, y1, int(x0), int(x1), p, rop2);
    }
  }
}

void PaintRegion(DcObject& dc, const RegionData& region, uint32_t p, int rop2) {
  Surface* s = TargetOf(dc);
  if (!s) return;
  // ClipOf already lies within the surface bounds, so this intersection gives FillRows coordinates
  // it can use unchecked.
  RegionData clipped = RegionData::Combine(region, ClipOf(dc), RegionOp::And);
  for (const Band& band : clipped.bands()) {
    for (const Span& sp : band.spans) FillRows(*s, band.y0, band.y1, sp.x0, sp.x1, p, rop2);
  }
}

// A null or hollow brush gives false and leaves `*p` untouched, so callers must test the result
// before painting.
bool BrushPixel(const DcObject& dc, const BrushObject* brush, uint32_t* p) {
  if (!brush || brush->log.lbStyle == BS_NULL) return false;
  if (brush->stock && dc.attr.brush == StockObject(DC_BRUSH)) {
    *p = PixelOf(dc.attr.dc_brush_color);
  } else {
    *p = PixelOf(brush->log.lbColor);
  }
  return true;
}

}  // namespace gdi

namespace {

// Stock bitmaps are left unmarked because many DCs can hold the same one at once. For others the
// mark blocks deletion and selection into a second DC.
void SetBitmapOwner(const std::shared_ptr<BitmapObject>& bitmap, HDC dc) {
  if (bitmap && !bitmap->stock) bitmap->selected_in = dc;
}

// Puts a saved or fresh set of attributes in place, moving bitmap ownership.
void InstallAttributes(HDC handle, DcObject& dc, DcAttributes&& next) {
  // Ownership moves before the attributes are replaced, while both the old and the new bitmap can
  // still be reached. An unchanged bitmap keeps its mark.
  if (dc.attr.bitmap_obj != next.bitmap_obj) {
    SetBitmapOwner(dc.attr.bitmap_obj, nullptr);
    SetBitmapOwner(next.bitmap_obj, handle);
  }
  dc.attr = std::move(next);
  InvalidateClip(dc);
}

// Runs `body` on the DC behind the handle, or returns `fail` when there is none. T comes from
// `fail`, and the body's result is converted to it.
template <typename T>
T WithDc(HDC handle, T fail, auto&& body) {
  auto dc = LookupDc(handle);
  if (!dc) return fail;
  return body(*dc);
}

}  // namespace

HDC CreateCompatibleDC(HDC /*dc*/) {
  auto dc = std::make_shared<DcObject>(true);
  DcAttributes& a = dc->attr;
  // A new DC starts with the stock bitmap of internal id -1, which GetStockObject does not hand
  // out.
  a.bitmap = StockObject(-1);
  a.bitmap_obj = LookupAs<BitmapObject>(a.bitmap);
  SelectDefaultObjects(a);
  return static_cast<HDC>(Register(dc));
}

BOOL DeleteDC(HDC handle) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  // The mark is cleared while the attributes still name the bitmap; resetting them first would
  // leave it marked as selected in a deleted DC.
  SetBitmapOwner(dc->attr.bitmap_obj, nullptr);
  dc->attr = DcAttributes();
  dc->saved.clear();
  Unregister(handle);
  return TRUE;
}

// Returns the new depth of the stack, which is also the 1-based level that RestoreDC accepts for
// this save. 0 means failure.
int SaveDC(HDC handle) {
  return WithDc(handle, 0, [](DcObject& dc) {
    dc.saved.push_back(dc.attr);
    return int(dc.saved.size());
  });
}

BOOL RestoreDC(HDC handle, int level) {
  auto dc = LookupDc(handle);
  if (!dc) return FALSE;
  int count = int(dc->saved.size());
  // With 3 saves, -1 gives 3 - 1 + 1 = 3, the latest, and -3 gives 1. Level 0 falls to the range
  // test.
  int target = level < 0 ? count + level + 1 : level;
  if (target < 1 || target > count) return FALSE;
  // Moved out before the resize destroys its slot. Restoring level 2 of 3 leaves one save, so the
  // level restored and those above it are gone.
  DcAttributes restored = std::move(dc->saved[size_t(target - 1)]);
  dc->saved.resize(size_t(target - 1));
  InstallAttributes(handle, *dc, std::move(restored));
  return TRUE;
}

// Returns the previous handle, except for regions, and null on failure with the DC unchanged.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  auto dc = LookupDc(handle);
  auto obj = Lookup(object);
  if (!dc || !obj) return nullptr;
  DcAttributes& a = dc->attr;
  HGDIOBJ previous = nullptr;
  switch (obj->type) {
    case OBJ_BITMAP: {
      auto bitmap = std::static_pointer_cast<BitmapObject>(obj);
      if (!dc->memory()) return nullptr;
      // A bitmap held by another DC is refused, but selecting it again into the same DC is
      // allowed.
      if (bitmap->selected_in && bitmap->selected_in != handle) return nullptr;
      previous = a.bitmap;
      // The old mark is cleared before the new one is set. In the reverse order, selecting the
      // current bitmap again would leave it unmarked and open to deletion.
      SetBitmapOwner(a.bitmap_obj, nullptr);
      a.bitmap = object;
      a.bitmap_obj = bitmap;
      SetBitmapOwner(bitmap, handle);
      InvalidateClip(*dc);
      return previous;
    }
    case OBJ_PEN:
      previous = a.pen;
      a.pen = object;
      a.pen_obj = std::static_pointer_cast<PenObject>(obj);
      return previous;
    case OBJ_BRUSH:
      previous = a.brush;
      a.brush = object;
      a.brush_obj = std::static_pointer_cast<BrushObject>(obj);
      return previous;
    case OBJ_FONT:
      previous = a.font;
      a.font = object;
      a.font_obj = std::static_pointer_cast<FontObjectData>(obj);
      return previous;
    case OBJ_REGION: {
      a.clip = std::static_pointer_cast<RegionObject>(obj)->data;
      InvalidateClip(*dc);
      // As in Win32, selecting a region returns its complexity, not a previous object.
      return reinterpret_cast<HGDIOBJ>(intptr_t(a.clip->Kind()));
    }
    default:
      return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  auto obj = Lookup(object);
  if (!obj) return FALSE;
  // Deleting a stock object reports success and leaves it in place.
  if (obj->stock) return TRUE;
  // DCs are turned away here because DeleteDC also has to release the selected bitmap.
  if (obj->type == OBJ_DC || obj->type == OBJ_MEMDC) return FALSE;
  if (obj->type == OBJ_BITMAP && static_cast<BitmapObject&>(*obj).selected_in) return FALSE;
  return Unregister(object) ? TRUE : FALSE;
}

HGDIOBJ GetStockObject(int id) { return id == -1 ? nullptr : StockObject(id); }

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  auto dc = LookupDc(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BITMAP: return dc->attr.bitmap;
    case OBJ_PEN: return dc->attr.pen;
    case OBJ_BRUSH: return dc->attr.brush;
    case OBJ_FONT: return dc->attr.font;
    default: return nullptr;
  }
}

DWORD GetObjectType(HGDIOBJ object) {
  auto obj = Lookup(object);
  return obj ? obj->type : 0;
}

int GetObject(HGDIOBJ object, int size, LPVOID out) {
  auto obj = Lookup(object);
  if (!obj) return 0;
  // A null buffer asks for the size. A buffer that is too small gives 0 and nothing is written.
  auto copy_out = [&](const auto& value) {
    int n = int(sizeof(value));
    if (!out) return n;
    if (size < n) return 0;
    std::memcpy(out, &value, size_t(n));
    return n;
  };
  switch (obj->type) {
    case OBJ_BITMAP: {
      auto& b = static_cast<BitmapObject&>(*obj);
      const Surface& s = *b.surface;
      BITMAP bm;
      bm.bmWidth = s.width();
      bm.bmHeight = s.height();
      bm.bmPlanes = 1;
      bm.bmBitsPixel = s.monochrome() ? 1 : 32;
      // Monochrome rows are reported padded to 16 bits: 17 pixels take (17 + 15) / 16 = 2 words,
      // so 4 bytes.
      bm.bmWidthBytes = s.monochrome() ? ((s.width() + 15) / 16) * 2 : s.width() * 4;
      bm.bmBits = b.dib_section ? b.surface->memory() : nullptr;
      // The buffer size selects the structure: one too small for a DIBSECTION can still receive
      // the plain BITMAP.
      if (b.dib_section && (size >= int(sizeof(DIBSECTION)) || !out)) {
        DIBSECTION ds;
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = s.width();
        // A positive height marks bottom-up rows, a negative one top-down rows.
        ds.dsBmih.biHeight = s.bottom_up() ? s.height() : -s.height();
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = 32;
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = DWORD(s.width()) * DWORD(s.height()) * 4;
        if (!out) return int(sizeof(BITMAP));
        return copy_out(ds);
      }
      return copy_out(bm);
    }
    case OBJ_PEN: return copy_out(static_cast<PenObject&>(*obj).log);
    case OBJ_BRUSH: return copy_out(static_cast<BrushObject&>(*obj).log);
    case OBJ_FONT: return copy_out(static_cast<FontObjectData&>(*obj).log);
    default: return 0;
  }
}

// Defines a setter that returns the old value, or `fail` for an unknown handle. Values are stored
// unchecked, so attributes with a limited range have hand-written setters below. The clip is not
// invalidated, so a field that shapes it must not be set this way.
#define MJ_DC_SETTER(Name, Type, field, fail)                 \
  Type Name(HDC h, Type value) {                              \
    return WithDc(h, Type(fail), [&](DcObject& dc) {          \
      Type old = dc.attr.field;                               \
      dc.attr.field = value;                                  \
      return old;                                             \
    });                                                       \
  }
#define MJ_DC_GETTER(Name, Type, field, fail) \
  Type Name(HDC h) { return WithDc(h, Type(fail), [](DcObject& dc) { return Type(dc.attr.field); }); }

MJ_DC_SETTER(SetTextColor, COLORREF, text_color, CLR_INVALID)
MJ_DC_GETTER(GetTextColor, COLORREF, text_color, CLR_INVALID)
MJ_DC_SETTER(SetBkColor, COLORREF, bk_color, CLR_INVALID)
MJ_DC_GETTER(GetBkColor, COLORREF, bk_color, CLR_INVALID)
MJ_DC_GETTER(GetBkMode, int, bk_mode, 0)
MJ_DC_SETTER(SetTextAlign, UINT, text_align, GDI_ERROR)
MJ_DC_GETTER(GetTextAlign, UINT, text_align, GDI_ERROR)
MJ_DC_SETTER(SetTextCharacterExtra, int, char_extra, 0x80000000)
MJ_DC_GETTER(GetStretchBltMode, int, stretch_mode, 0)
MJ_DC_GETTER(GetROP2, int, rop2, 0)
MJ_DC_GETTER(GetGraphicsMode, int, graphics_mode, 0)
MJ_DC_SETTER(SetDCBrushColor, COLORREF, dc_brush_color, CLR_INVALID)
MJ_DC_SETTER(SetDCPenColor, COLORREF, dc_pen_color, CLR_INVALID)
#undef MJ_DC_SETTER
#undef MJ_DC_GETTER

int SetBkMode(HDC h, int mode) {
  // Zero is not a valid mode, so it can signal failure, and a bad mode leaves the current one in
  // place.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return WithDc(h, 0, [&](DcObject& dc) { return std::exchange(dc.attr.bk_mode, mode); });
}

int SetStretchBltMode(HDC h, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return WithDc(h, 0, [&](DcObject& dc) { return std::exchange(dc.attr.stretch_mode, mode); });
}

int SetROP2(HDC h, int rop2) {
  // This range keeps the table index in ApplyRop2 between 0 and 15.
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return WithDc(h, 0, [&](DcObject& dc) { return std::exchange(dc.attr.rop2, rop2); });
}

int SetGraphicsMode(HDC h, int mode) {
  if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
  return WithDc(h, 0, [&](DcObject& dc) { return std::exchange(dc.attr.graphics_mode, mode); });
}

// Stores nothing: success returns MM_TEXT because that is the old mode as well as the new one.
int SetMapMode(HDC h, int mode) {
  // Only the text mapping (one logical unit = one pixel) exists here.
  return WithDc(h, 0, [&](DcObject&) { return mode == MM_TEXT ? MM_TEXT : 0; });
}

namespace {

// One body for the point attributes, chosen by member pointer. The old value is copied out before
// it is overwritten, and `old` may be null.
BOOL SwapPoint(HDC h, POINT DcAttributes::*field, POINT value, LPPOINT old, bool moves_clip) {
  return WithDc(h, FALSE, [&](DcObject& dc) {
    if (old) *old = dc.attr.*field;
    dc.attr.*field = value;
    if (moves_clip) InvalidateClip(dc);
    return TRUE;
  });
}

BOOL ReadPoint(HDC h, POINT DcAttributes::*field, LPPOINT out) {
  return WithDc(h, FALSE, [&](DcObject& dc) {
    if (out) *out = dc.attr.*field;
    return TRUE;
  });
}

}  // namespace

BOOL SetBrushOrgEx(HDC h, int x, int y, LPPOINT old) {
  return SwapPoint(h, &DcAttributes::brush_origin, POINT{x, y}, old, false);
}
BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
  // The clip stays valid because its region is in device coordinates, which the viewport origin
  // does not shift.
  return SwapPoint(h, &DcAttributes::viewport_org, POINT{x, y}, old, false);
}
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, LPPOINT old) {
  return WithDc(h, FALSE, [&](DcObject& dc) {
    if (old) *old = dc.attr.viewport_org;
    dc.attr.viewport_org.x += dx;
    dc.attr.viewport_org.y += dy;
    return TRUE;
  });
}
BOOL GetViewportOrgEx(HDC h, LPPOINT out) { return ReadPoint(h, &DcAttributes::viewport_org, out); }
BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT old) {
  // ToSurface subtracts this origin and adds the viewport's: x = 10 with window 4, viewport 20 and
  // DC origin 0 lands on 26.
  return SwapPoint(h, &DcAttributes::window_org, POINT{x, y}, old, false);
}
BOOL GetWindowOrgEx(HDC h, LPPOINT out) { return ReadPoint(h, &DcAttributes::window_org, out); }
BOOL MoveToEx(HDC h, int x, int y, LPPOINT old) {
  // The position is kept in logical units and converted when LineTo draws, so changing an origin
  // in between also moves the line's start.
  return SwapPoint(h, &DcAttributes::position, POINT{x, y}, old, false);
}
BOOL GetCurrentPositionEx(HDC h, LPPOINT out) { return ReadPoint(h, &DcAttributes::position, out); }

// The DC is ignored, so the answers are the same for each handle, null included.
int GetDeviceCaps(HDC /*dc*/, int index) {
  SIZE screen = gdi::GetScreenSize();
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES:
    case DESKTOPHORZRES: return screen.cx;
    case VERTRES:
    case DESKTOPVERTRES: return screen.cy;
    // An inch is 25.4 mm, so the factor is 25.4 / 96 = 254 / 960: 1920 pixels give 508 mm.
    // Multiplying first keeps the precision.
    case HORZSIZE: return screen.cx * 254 / 960;  // millimetres at 96 dpi
    case VERTSIZE: return screen.cy * 254 / 960;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    // Win32 reports -1 colours for devices deeper than 8 bits per pixel.
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS:
      // RC_PALETTE is absent, in line with the palette size of 0 below.
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case VREFRESH: return 60;
    default: return 0;
  }
}
