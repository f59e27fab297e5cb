/*
 * Holds the one table that turns GDI handles into shared objects, and makes stock objects and
 * system colour brushes on first request. Register, Lookup and Unregister work on the handle table
 * directly. StockObject and SysColorBrush create and register outside the lock, then store the
 * handle in a slot under it; if two threads make the same object, the first handle stored stays
 * and the other is removed. SelectDefaultObjects uses the stock path to fill a DC's attributes.
 */
#include <mutex>

#include "platform/core/handle_table.h"
#include "platform/gdi/objects.h"

namespace gdi {

namespace {

struct Table {
  plat::HandleTable<GdiObject, HGDIOBJ> objects{0x10000};
  std::mutex lock;  // guards the two lists of shared objects below
  HGDIOBJ stock[21] = {};  // by stock id; the last is the default bitmap
  HGDIOBJ sys_brushes[32] = {};
};

Table& TheTable() {
  static Table* table = new Table;  // lives to the end: handles may be freed during exit
  return *table;
}

// Builds a fresh object on every call and does not register it; StockObject does that and keeps
// the result. Unknown ids give null.
std::shared_ptr<GdiObject> MakeStock(int id) {
  auto brush = [](UINT style, COLORREF c) {
    auto b = std::make_shared<BrushObject>();
    b->log.lbStyle = style;
    b->log.lbColor = c;
    return b;
  };
  auto pen = [](UINT style, COLORREF c) {
    auto p = std::make_shared<PenObject>();
    p->log.lopnStyle = style;
    p->log.lopnWidth.x = 1;
    p->log.lopnColor = c;
    return p;
  };
  // A negative height asks for character height rather than cell height, so -12 means characters
  // 12 units high.
  auto font = [](LONG height, LONG weight, const char* face) {
    auto f = std::make_shared<FontObjectData>();
    f->log.lfHeight = height;
    f->log.lfWeight = weight;
    f->log.lfCharSet = GB2312_CHARSET;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->log.lfFaceName[i] = face[i];
    return f;
  };
  switch (id) {
    case WHITE_BRUSH: return brush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return brush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return brush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return brush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return brush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return brush(BS_NULL, 0);
    case DC_BRUSH: return brush(BS_SOLID, RGB(255, 255, 255));
    case WHITE_PEN: return pen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return pen(PS_NULL, 0);
    case DC_PEN: return pen(PS_SOLID, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return font(-12, FW_NORMAL, "新宋体");
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return font(-12, FW_BOLD, "宋体");
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: return font(-12, FW_NORMAL, "宋体");
    case -1: {  // the 1 x 1 monochrome bitmap of a new memory DC
      auto b = std::make_shared<BitmapObject>();
      b->surface = Surface::Create(1, 1, true);
      return b;
    }
    default: return nullptr;
  }
}

}  // namespace

HGDIOBJ Register(std::shared_ptr<GdiObject> object) { return TheTable().objects.Insert(std::move(object)); }

std::shared_ptr<GdiObject> Lookup(HGDIOBJ handle) {
  return handle ? TheTable().objects.Find(handle) : nullptr;
}

bool Unregister(HGDIOBJ handle) { return TheTable().objects.Remove(handle); }

HGDIOBJ StockObject(int id) {
  // The default bitmap's id of -1 cannot index an array, so it takes slot 20, the last of the 21.
  int slot = id == -1 ? 20 : id;
  if (slot < 0 || slot > 20) return nullptr;
  Table& t = TheTable();
  {
    std::lock_guard<std::mutex> hold(t.lock);
    if (t.stock[slot]) return t.stock[slot];
  }
  auto object = MakeStock(id);
  if (!object) return nullptr;
  // Set before Register, so nobody can reach the object through its handle while the flag is still
  // false.
  object->stock = true;
  HGDIOBJ h = Register(object);
  // The lock was free while the object was made, so the slot has to be checked again before it is
  // filled.
  std::lock_guard<std::mutex> hold(t.lock);
  if (t.stock[slot]) {  // another thread won the race; keep its handle
    t.objects.Remove(h);
    return t.stock[slot];
  }
  t.stock[slot] = h;
  return h;
}

// `color` counts only on the call that creates the brush; later calls with the same index get that
// brush back.
HBRUSH SysColorBrush(int index, COLORREF color) {
  if (index < 0 || index >= 32) return nullptr;
  Table& t = TheTable();
  {
    std::lock_guard<std::mutex> hold(t.lock);
    if (t.sys_brushes[index]) return static_cast<HBRUSH>(t.sys_brushes[index]);
  }
  auto b = std::make_shared<BrushObject>();
  b->log.lbStyle = BS_SOLID;
  b->log.lbColor = color;
  b->stock = true;
  HGDIOBJ h = Register(b);
  std::lock_guard<std::mutex> hold(t.lock);
  if (t.sys_brushes[index]) {
    t.objects.Remove(h);
  } else {
    t.sys_brushes[index] = h;
  }
  return static_cast<HBRUSH>(t.sys_brushes[index]);
}

std::shared_ptr<DcObject> LookupDc(HDC dc) { return LookupAs<DcObject>(dc); }

// Each handle is set together with its object pointer, and the two must stay in step: the pointer
// keeps the object alive for the DC. The bitmap pair is left alone.
void SelectDefaultObjects(DcAttributes& a) {
  a.pen = StockObject(BLACK_PEN);
  a.pen_obj = LookupAs<PenObject>(a.pen);
  a.brush = StockObject(WHITE_BRUSH);
  a.brush_obj = LookupAs<BrushObject>(a.brush);
  a.font = StockObject(SYSTEM_FONT);
  a.font_obj = LookupAs<FontObjectData>(a.font);
}

}  // namespace gdi
