/*
 * Gives GDI handles the MFC object interface: methods pass the held handle to global GDI functions
 * and turn the results into wrappers, points or sizes. A wrapper filled through Attach, as the
 * create methods do, keeps its handle until it is detached or deleted. One returned by FromHandle,
 * and so by the selection methods, only borrows its handle and belongs to a map of the calling
 * thread, so callers must not delete it. Rectangles given as a corner and a size are worked out in
 * 64 bits before they are filled.
 */
#include "platform/gdi/gdi_classes.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "platform/gdi/wide_geometry.h"

namespace {

// Temporary wrappers, one per handle and thread, that own nothing. Entries
// whose handle has died are dropped when the map grows large.
template <typename W, typename H>
W* Temporary(H handle) {
  if (!handle) return nullptr;
  struct Release {
    void operator()(W* w) const {
      // Detach has to come first: deleting a CDC that still holds its handle would call DeleteDC
      // on a device context the wrapper only borrowed.
      w->Detach();
      delete w;
    }
  };
  // Each wrapper class has its own map, so one handle asked for as a CPen and as a CGdiObject
  // gives two objects. They go when the thread ends, so a pointer must not outlive it.
  thread_local std::unordered_map<const void*, std::unique_ptr<W, Release>> map;
  auto it = map.find(handle);
  if (it != map.end()) return it->second.get();
  // Live handles keep their wrappers through the sweep, so pointers given out for them stay valid
  // and the map may remain above 4096.
  if (map.size() > 4096) {
    for (auto i = map.begin(); i != map.end();) {
      i = GetObjectType(const_cast<void*>(i->first)) == 0 ? map.erase(i) : std::next(i);
    }
  }
  std::unique_ptr<W, Release> w(new W());
  if constexpr (std::is_same_v<W, CDC>) {
    w->m_hDC = w->m_hAttribDC = handle;
  } else {
    w->m_hObject = handle;
  }
  W* raw = w.get();
  map.emplace(handle, std::move(w));
  return raw;
}

}  // namespace

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object) return FALSE;
  // Reached only with a non-null handle, so a failed creation leaves the object held so far in
  // place.
  DeleteObject();
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  BOOL ok = ::DeleteObject(m_hObject);
  // Forgotten even when the global call fails, so a second call returns FALSE instead of trying
  // the same handle again.
  m_hObject = nullptr;
  return ok;
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return Temporary<CGdiObject>(object); }
CPen* CPen::FromHandle(HPEN pen) { return Temporary<CPen>(static_cast<HGDIOBJ>(pen)); }
CBrush* CBrush::FromHandle(HBRUSH brush) { return Temporary<CBrush>(static_cast<HGDIOBJ>(brush)); }
CFont* CFont::FromHandle(HFONT font) { return Temporary<CFont>(static_cast<HGDIOBJ>(font)); }
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return Temporary<CBitmap>(static_cast<HGDIOBJ>(bitmap)); }
CRgn* CRgn::FromHandle(HRGN region) { return Temporary<CRgn>(static_cast<HGDIOBJ>(region)); }
CDC* CDC::FromHandle(HDC dc) { return Temporary<CDC>(dc); }

BOOL CFont::CreatePointFont(int point_size, LPCSTR face, CDC* /*dc*/) {
  LOGFONT log;
  // The size is in tenths of a point, turned into pixels at 96 per inch and rounded: 90 gives 120,
  // then -125 / 10 = -12. The minus sign asks for character height, not cell height.
  log.lfHeight = -(point_size * 96 / 72 + 5) / 10;
  log.lfWeight = FW_NORMAL;
  log.lfCharSet = DEFAULT_CHARSET;
  if (face) std::strncpy(log.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&log);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

CDC::~CDC() {
  if (m_hDC) ::DeleteDC(m_hDC);
}

BOOL CDC::Attach(HDC dc) {
  if (!dc) return FALSE;
  m_hDC = m_hAttribDC = dc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detach clears both members before the handle is destroyed, so the destructor finds nothing to
  // delete again.
  BOOL ok = ::DeleteDC(Detach());
  return ok;
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
  // The result wraps the object selected before, which callers keep to select it back; it is null
  // when the global call returns null.
  return CGdiObject::FromHandle(::SelectObject(m_hDC, object ? object->m_hObject : nullptr));
}
CPen* CDC::SelectObject(CPen* pen) {
  return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)));
}
CBrush* CDC::SelectObject(CBrush* brush) {
  return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr)));
}
CFont* CDC::SelectObject(CFont* font) {
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}
CGdiObject* CDC::SelectStockObject(int index) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const {
  return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }
CBitmap* CDC::GetCurrentBitmap() const {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

CPoint CDC::SetBrushOrg(int x, int y) {
  POINT old{};
  ::SetBrushOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::SetViewportOrg(int x, int y) {
  POINT old{};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  POINT old{};
  ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
  // The call reports the origin before the move, so the offset is added here: (10, 5) moved by (3,
  // -2) returns (13, 3).
  return CPoint(old.x + dx, old.y + dy);
}
CPoint CDC::GetViewportOrg() const {
  POINT p{};
  ::GetViewportOrgEx(m_hDC, &p);
  return p;
}
CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old{};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::GetWindowOrg() const {
  POINT p{};
  ::GetWindowOrgEx(m_hDC, &p);
  return p;
}
CPoint CDC::MoveTo(int x, int y) {
  POINT old{};
  ::MoveToEx(m_hDC, x, y, &old);
  return old;
}
CPoint CDC::GetCurrentPosition() const {
  POINT p{};
  ::GetCurrentPositionEx(m_hDC, &p);
  return p;
}

void CDC::FillSolidRect(LPCRECT r, COLORREF color) {
  // A null rectangle leaves the background colour as it was, too.
  if (!r) return;
  // As MFC does it: an opaque ExtTextOut, which sets the background colour.
  ::SetBkColor(m_hDC, color);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}

namespace {

// A rectangle from a corner and a size, its far edges kept within int.
RECT FromCorner(int64_t x, int64_t y, int64_t cx, int64_t cy) {
  // With x = 2147483000 and cx = 1000 the sum passes the largest int, 2147483647, so it is formed
  // in 64 bits and then saturated.
  return gdi::Saturate(gdi::WideRect{x, y, x + cx, y + cy});
}

}  // namespace

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  RECT r = FromCorner(x, y, cx, cy);
  FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF top_left, COLORREF bottom_right) {
  // The top and left strips stop one pixel short, leaving the shared corners to the other colour.
  // For a square from 0 to 10 the top covers 0 to 9, while the right strip has left 10 and right
  // 9, so the fill must accept swapped edges.
  const RECT edges[] = {FromCorner(r->left, r->top, int64_t(r->right) - r->left - 1, 1),
                        FromCorner(r->left, r->top, 1, int64_t(r->bottom) - r->top - 1),
                        FromCorner(r->right, r->top, -1, int64_t(r->bottom) - r->top),
                        FromCorner(r->left, r->bottom, int64_t(r->right) - r->left, -1)};
  // Relies on the array order: the top and left strips come first.
  for (size_t i = 0; i < std::size(edges); ++i) FillSolidRect(&edges[i], i < 2 ? top_left : bottom_right);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right) {
  RECT r = FromCorner(x, y, cx, cy);
  Draw3dRect(&r, top_left, bottom_right);
}

CSize CDC::GetTextExtent(LPCSTR text, int length) const {
  SIZE s{};
  ::GetTextExtentPoint32(m_hAttribDC ? m_hAttribDC : m_hDC, text, length, &s);
  return s;
}
