/*
 * Records which parts of each window need painting, produces WM_PAINT from that record, and
 * supplies DCs that draw on the top-level window's surface. Invalidate grows an update region and
 * wakes the window's thread; PaintSource offers WM_PAINT until BeginPaint takes the region or
 * Validate clears it. EndPaint and ReleaseDC note the drawn area, which TakeDrawnAreas later hands
 * out. All of this shares PaintTables under one non-recursive mutex, so the lock is released
 * before messages are sent or another locking helper is called.
 */
#include "platform/gdi/paint.h"

#include <algorithm>
#include <mutex>
#include <map>
#include <unordered_map>

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_dc.h"
#include "platform/win/win.h"

using gdi::RegionData;
using gdi::RegionOp;
using gdi::Surface;

namespace {

struct UpdateState {
  RegionData update;  // client coordinates
  // Once an invalidation asks for it, this stays set until the entry is removed.
  bool erase = false;
};

struct PaintTables {
  std::mutex lock;
  // A window without an entry has nothing to paint.
  std::unordered_map<HWND, UpdateState> states;
  std::unordered_map<HWND, std::shared_ptr<Surface>> surfaces;  // top-level windows
  std::map<HWND, RegionData> drawn;  // top-level window -> area drawn on its surface
};

PaintTables& Tables() {
  static PaintTables* tables = new PaintTables;  // reached from threads that may outlive main
  return *tables;
}

bool IsChild(HWND w) { return (GetWindowLong(w, GWL_STYLE) & LONG(WS_CHILD)) != 0; }
bool Has(HWND w, DWORD style) { return (DWORD(GetWindowLong(w, GWL_STYLE)) & style) != 0; }

HWND TopOf(HWND w) { return GetAncestor(w, GA_ROOT); }

// Shown, and so are all its ancestors.
bool Showing(HWND w) {
  // Climbs only while the window is a child, because GetParent on a popup answers its owner, whose
  // visibility does not count here.
  for (HWND cur = w; cur; cur = IsChild(cur) ? GetParent(cur) : nullptr) {
    if (!Has(cur, WS_VISIBLE)) return false;
  }
  // A null window never enters the loop and counts as not showing.
  return w != nullptr;
}

RECT ScreenRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

RECT ClientRect(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r;
}

// Where the window's client (0, 0) lies on its top-level window's surface.
POINT OriginInTop(HWND w) {
  // Both rectangles are in screen coordinates, so their difference is the place on the surface: a
  // window at (130, 90) in a top-level one at (100, 50) gives (30, 40).
  RECT wr = ScreenRect(w), tr = ScreenRect(TopOf(w));
  return POINT{wr.left - tr.left, wr.top - tr.top};
}

std::vector<HWND> Children(HWND w) {  // topmost first
  std::vector<HWND> out;
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

std::vector<HWND> TopLevels() {  // topmost first
  std::vector<HWND> out;
  for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT)) out.push_back(t);
  return out;
}

RECT Offset(RECT r, POINT o) { return RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y}; }

// What a window may draw on, in its top-level surface's coordinates.
RegionData VisibleRegion(HWND w) {
  if (!Showing(w)) return {};
  RegionData visible = RegionData::FromRect(Offset(ClientRect(w), OriginInTop(w)));
  for (HWND cur = w; IsChild(cur);) {
    HWND parent = GetParent(cur);
    if (!parent) break;
    visible = visible.Intersect(Offset(ClientRect(parent), OriginInTop(parent)));
    // Tested at each level of the climb, so windows covering an ancestor are cut out too when that
    // ancestor clips its siblings.
    if (Has(cur, WS_CLIPSIBLINGS)) {
      for (HWND sibling : Children(parent)) {  // those above `cur`
        if (sibling == cur) break;
        if (Has(sibling, WS_VISIBLE)) {
          visible = RegionData::Combine(visible, RegionData::FromRect(Offset(ClientRect(sibling), OriginInTop(sibling))),
                                        RegionOp::Diff);
        }
      }
    }
    cur = parent;
  }
  if (Has(w, WS_CLIPCHILDREN)) {
    for (HWND child : Children(w)) {
      if (!Has(child, WS_VISIBLE)) continue;
      visible = RegionData::Combine(visible, RegionData::FromRect(Offset(ClientRect(child), OriginInTop(child))),
                                    RegionOp::Diff);
    }
  }
  return visible;
}

// The top-level window's surface at its current size (content kept).
std::shared_ptr<Surface> SurfaceOf(HWND top) {
  RECT r = ScreenRect(top);
  // At least 1 x 1, so a window of zero size still asks for a valid surface.
  int w = std::max<int>(1, r.right - r.left), h = std::max<int>(1, r.bottom - r.top);
  PaintTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  auto& s = t.surfaces[top];
  if (s && s->width() == w && s->height() == h) return s;
  auto fresh = Surface::Create(w, h);
  // If no new surface can be made, the old one stays in use at its old size; it is null if there
  // was none.
  if (!fresh) return s;
  if (s) {
    // Copies only the part both sizes share: going from 100 x 80 to 120 x 60 keeps 60 rows of 100
    // pixels.
    for (int y = 0; y < std::min(h, s->height()); ++y) {
      std::copy(s->Row(y), s->Row(y) + std::min(w, s->width()), fresh->Row(y));
    }
  }
  s = fresh;
  return s;
}

void WakePainter(HWND w) {
  DWORD thread = GetWindowThreadProcessId(w, nullptr);
  // Thread 0 means the window is gone, so there is no queue to wake.
  if (thread) win::WakeQueue(thread, QS_PAINT);
}

// Adds `area` (client coordinates of w) to w's update region, and to its
// children's unless w clips them (or `children` says otherwise).
void Invalidate(HWND w, const RegionData& area, bool erase, int children) {
  if (!IsWindow(w)) return;
  // Only the part inside the client area is recorded. An empty part adds no entry and wakes
  // nobody, yet the children are still considered below.
  RegionData part = area.Intersect(ClientRect(w));
  if (!part.Empty()) {
    {
      PaintTables& t = Tables();
      std::lock_guard<std::mutex> hold(t.lock);
      UpdateState& s = t.states[w];
      s.update = RegionData::Combine(s.update, part, RegionOp::Or);
      s.erase = s.erase || erase;
    }
    WakePainter(w);
  }
  // Positive always includes children, negative never does, and 0 leaves it to WS_CLIPCHILDREN.
  // The same value is passed down, so with 0 each level decides by its own style.
  bool include = children > 0 || (children == 0 && !Has(w, WS_CLIPCHILDREN));
  if (!include) return;
  POINT origin = OriginInTop(w);
  for (HWND child : Children(w)) {
    if (!Has(child, WS_VISIBLE)) continue;
    POINT co = OriginInTop(child);
    RegionData moved = area;
    // Turns the parent's client coordinates into the child's. With origins (10, 10) and (40, 30)
    // the shift is (-30, -20), so the parent's (35, 25) becomes the child's (5, 5).
    moved.Offset(origin.x - co.x, origin.y - co.y);
    Invalidate(child, moved, erase, children);
  }
}

void Validate(HWND w, const RegionData* area) {
  PaintTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.states.find(w);
  if (it == t.states.end()) return;
  // No area validates everything and drops a pending erase as well.
  if (!area) {
    t.states.erase(it);
    return;
  }
  it->second.update = RegionData::Combine(it->second.update, *area, RegionOp::Diff);
  // An entry with nothing left goes away together with its erase flag.
  if (it->second.update.Empty()) t.states.erase(it);
}

RegionData RegionOfRect(HWND w, const RECT* rect) {
  return RegionData::FromRect(rect ? *rect : ClientRect(w));
}

// No handle means the whole client area, while a handle that is not a region gives an empty one.
RegionData RegionOfHandle(HWND w, HRGN region) {
  if (!region) return RegionData::FromRect(ClientRect(w));
  auto r = gdi::LookupAs<gdi::RegionObject>(region);
  return r ? r->data : RegionData();
}

// Counts the parents above a child window; a top-level window has depth 0.
int Depth(HWND w) {
  int d = 0;
  while (IsChild(w) && (w = GetParent(w))) ++d;
  return d;
}

// Notes that `area` (top-level surface coordinates) of w's top-level
// window was drawn on; no area: the whole window.
void MarkDrawn(HWND w, const RegionData* area = nullptr) {
  HWND top = TopOf(w);
  if (!top) return;
  const RECT r = ScreenRect(top);
  // The surface starts at the window's own corner, so the whole window runs from (0, 0) to its
  // width and height, wherever it is on screen.
  const RegionData all = area ? RegionData() : RegionData::FromRect(RECT{0, 0, r.right - r.left, r.bottom - r.top});
  PaintTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  RegionData& drawn = t.drawn[top];
  drawn = RegionData::Combine(drawn, area ? *area : all, RegionOp::Or);
}

// Notes what a window DC could draw on, as it ends.
void MarkDrawnByDc(HDC dc) {
  HWND owner = gdi::WindowOfDc(dc);
  if (!owner) return;
  const RegionData area = gdi::DrawableRegionOfDc(dc);
  MarkDrawn(owner, &area);
}

// `limit` is in client coordinates and is moved onto the surface before it narrows the visible
// region. Null means no limit, while an empty region gives a DC that can draw nowhere.
HDC WindowDc(HWND w, const RegionData* limit) {
  HWND top = TopOf(w);
  auto surface = SurfaceOf(top);
  RegionData visible = VisibleRegion(w);
  if (limit) {
    RegionData l = *limit;
    POINT o = OriginInTop(w);
    l.Offset(o.x, o.y);
    visible = RegionData::Combine(visible, l, RegionOp::And);
  }
  return gdi::CreateWindowDc(surface, OriginInTop(w), std::move(visible), w);
}

// WM_PAINT for windows with something to paint, shallowest first.
class PaintSource : public win::MessageSource {
 public:
  bool Take(win::MessageBand band, DWORD thread_id, const win::MessageFilter& filter, bool /*remove*/,
            MSG& out) override {
    if (band != win::MessageBand::kPaint) return false;
    std::vector<HWND> candidates;
    {
      PaintTables& t = Tables();
      std::lock_guard<std::mutex> hold(t.lock);
      // The handles are copied out first because the checks below run without the lock, and
      // Validate takes it itself.
      for (auto& [w, s] : t.states) {
        if (!s.update.Empty()) candidates.push_back(w);
      }
    }
    HWND best = nullptr;
    int best_depth = 0;
    for (HWND w : candidates) {
      if (!IsWindow(w)) {
        // Entries of windows that no longer exist are cleared here, as they could never be
        // painted.
        Validate(w, nullptr);
        continue;
      }
      if (GetWindowThreadProcessId(w, nullptr) != thread_id || !filter.Accepts(w, WM_PAINT) || !Showing(w)) continue;
      int d = Depth(w);
      // Parents go before their children. Equal depths are settled by the lower handle, so the
      // choice does not depend on the hash map's order.
      if (!best || d < best_depth || (d == best_depth && w < best)) {
        best = w;
        best_depth = d;
      }
    }
    if (!best) return false;
    out = MSG{};
    out.hwnd = best;
    out.message = WM_PAINT;
    // The update region is left in place, so the same window is offered again until it is painted
    // or validated.
    return true;
  }
};

class PaintObserver : public win::WindowObserver {
 public:
  void OnWindowChanged(HWND w, win::WindowChange change) override {
    using C = win::WindowChange;
    switch (change) {
      case C::kShown:
        Invalidate(w, RegionData::FromRect(ClientRect(w)), true, 1);
        break;
      case C::kHidden:
      case C::kMoved:
      case C::kResized:
      case C::kZOrder:
      case C::kParentChanged:
        // A child that moves, hides or changes order may uncover other windows, so the whole
        // parent is repainted, with all visible descendants.
        if (IsChild(w)) {
          if (HWND parent = GetParent(w)) Invalidate(parent, RegionData::FromRect(ClientRect(parent)), true, 1);
        } else if (change == C::kResized) {
          // Called for its effect: the surface takes the new size now, with its content kept,
          // before the repaint is requested.
          SurfaceOf(w);
          Invalidate(w, RegionData::FromRect(ClientRect(w)), true, 1);
        }
        if (change == C::kShown || change == C::kResized || change == C::kMoved) MarkDrawn(TopOf(w));
        break;
      case C::kDestroying: {
        bool child = IsChild(w);
        HWND parent = child ? GetParent(w) : nullptr;
        {
          PaintTables& t = Tables();
          std::lock_guard<std::mutex> hold(t.lock);
          t.states.erase(w);
          // Only top-level windows have entries here and in `drawn`; for a child these two calls
          // do nothing.
          t.surfaces.erase(w);
          t.drawn.erase(w);
        }
        // Comes after the lock's scope has closed, since Invalidate locks the same mutex.
        if (parent) Invalidate(parent, RegionData::FromRect(ClientRect(parent)), true, 1);
        break;
      }
      default:
        break;
    }
  }
};

bool DefaultPaint(HWND w, UINT message, WPARAM wparam, LPARAM /*lparam*/, LRESULT* result) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    // Taking and dropping the update region is enough to end the request; without this pair
    // WM_PAINT would be offered again and again. BeginPaint also sends the erase message if one is
    // due.
    BeginPaint(w, &ps);
    EndPaint(w, &ps);
    *result = 0;
    return true;
  }
  if (message == WM_ERASEBKGND) {
    // Without a class brush the result stays 0, which BeginPaint reports to the painter as fErase.
    HBRUSH brush = reinterpret_cast<HBRUSH>(GetClassLongPtr(w, GCLP_HBRBACKGROUND));
    *result = 0;
    if (brush) {
      RECT r = ClientRect(w);
      FillRect(reinterpret_cast<HDC>(wparam), &r, brush);
      *result = 1;
    }
    return true;
  }
  return false;
}

struct Installer {
  Installer() {
    // Static because their addresses are handed over and must outlive this constructor.
    static PaintSource source;
    static PaintObserver observer;
    win::AddMessageSource(&source);
    win::AddWindowObserver(&observer);
    win::AddDefaultProcHook(&DefaultPaint);
  }
};
// Its constructor hooks painting into the window system during static initialisation.
const Installer installer;

}  // namespace

BOOL InvalidateRect(HWND w, const RECT* rect, BOOL erase) {
  if (!w) {
    // Each top-level window reads `rect` in its own client coordinates, and children are included
    // whatever their parent's clipping style.
    for (HWND top : TopLevels()) Invalidate(top, RegionOfRect(top, rect), erase, 1);
    return TRUE;
  }
  if (!IsWindow(w)) return FALSE;
  Invalidate(w, RegionOfRect(w, rect), erase, 0);
  return TRUE;
}

BOOL InvalidateRgn(HWND w, HRGN region, BOOL erase) {
  if (!IsWindow(w)) return FALSE;
  Invalidate(w, RegionOfHandle(w, region), erase, 0);
  return TRUE;
}

BOOL ValidateRect(HWND w, const RECT* rect) {
  if (!IsWindow(w)) return FALSE;
  if (!rect) {
    Validate(w, nullptr);
  } else {
    RegionData r = RegionData::FromRect(*rect);
    Validate(w, &r);
  }
  return TRUE;
}

BOOL ValidateRgn(HWND w, HRGN region) {
  if (!IsWindow(w)) return FALSE;
  RegionData r = RegionOfHandle(w, region);
  // Without a region the null pointer is passed on, so the entry and its erase flag go as a whole.
  Validate(w, region ? &r : nullptr);
  return TRUE;
}

BOOL GetUpdateRect(HWND w, LPRECT rect, BOOL /*erase*/) {
  PaintTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.states.find(w);
  bool any = it != t.states.end() && !it->second.update.Empty();
  if (rect) *rect = any ? it->second.update.Bounds() : RECT{};
  return any;
}

int GetUpdateRgn(HWND w, HRGN region, BOOL /*erase*/) {
  RegionData data;
  {
    PaintTables& t = Tables();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.states.find(w);
    // Copied under the lock so that the region calls below run without it.
    if (it != t.states.end()) data = it->second.update;
  }
  if (!region) return ERROR;
  // The caller's region is emptied, then rebuilt one rectangle at a time through `piece`.
  SetRectRgn(region, 0, 0, 0, 0);
  HRGN piece = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : data.Rects()) {
    SetRectRgn(piece, r.left, r.top, r.right, r.bottom);
    CombineRgn(region, region, piece, RGN_OR);
  }
  DeleteObject(piece);
  return data.Kind();
}

BOOL UpdateWindow(HWND w) {
  if (!IsWindow(w)) return FALSE;
  bool pending = false;
  {
    PaintTables& t = Tables();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.states.find(w);
    pending = it != t.states.end() && !it->second.update.Empty();
  }
  // Sent straight to the window procedure instead of waiting for PaintSource, after the lock is
  // released because the handler will call BeginPaint.
  if (pending && Showing(w)) SendMessage(w, WM_PAINT, 0, 0);
  // Children are visited even when this window had nothing to paint. One destroyed by a handler in
  // the meantime fails the IsWindow test and is skipped.
  for (HWND child : Children(w)) UpdateWindow(child);
  return TRUE;
}

BOOL RedrawWindow(HWND w, const RECT* rect, HRGN region, UINT flags) {
  if (!w) w = GetDesktopWindow();
  if (!IsWindow(w)) return FALSE;
  // A region takes precedence over the rectangle; with neither, the whole client area is meant.
  RegionData area = region ? RegionOfHandle(w, region) : RegionOfRect(w, rect);
  int children = (flags & RDW_ALLCHILDREN) ? 1 : (flags & RDW_NOCHILDREN) ? -1 : 0;
  if (flags & RDW_INVALIDATE) Invalidate(w, area, (flags & RDW_ERASE) != 0, children);
  if (flags & RDW_VALIDATE) Validate(w, &area);
  // Comes last, so an area invalidated by this same call is painted before it returns.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(w);
  return TRUE;
}

HDC BeginPaint(HWND w, LPPAINTSTRUCT paint) {
  if (!IsWindow(w) || !paint) return nullptr;
  UpdateState state;
  {
    PaintTables& t = Tables();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.states.find(w);
    if (it != t.states.end()) {
      // The state is taken out before painting starts, so an invalidation made during painting
      // opens a new entry and leads to another WM_PAINT.
      state = std::move(it->second);
      t.states.erase(it);
    }
  }
  // With nothing pending the region is empty, and the caller still gets a DC, but one that cannot
  // draw.
  HDC dc = WindowDc(w, &state.update);
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = state.update.Bounds();
  // A handler that answers 0 has not erased the background, so fErase tells the painter to do it.
  if (state.erase) paint->fErase = SendMessage(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  // Must come before DeleteDC, because the drawn area is read from the DC.
  MarkDrawnByDc(paint->hdc);
  DeleteDC(paint->hdc);
  return TRUE;
}

HDC GetDC(HWND w) {
  if (!w) {
    // The DC gets a freshly composed copy of the screen, so drawing on it does not reach the
    // windows.
    auto screen = win::ComposeScreen();
    if (!screen) return nullptr;
    return gdi::CreateWindowDc(screen, POINT{}, RegionData::FromRect(screen->bounds()), nullptr);
  }
  if (!IsWindow(w)) return nullptr;
  return WindowDc(w, nullptr);
}

HDC GetWindowDC(HWND w) { return GetDC(w); }

int ReleaseDC(HWND, HDC dc) {
  // A DC without a window, such as the screen's, has no drawn area to note and is just deleted.
  if (!gdi::WindowOfDc(dc)) return DeleteDC(dc) ? 1 : 0;
  MarkDrawnByDc(dc);
  return DeleteDC(dc) ? 1 : 0;
}

HWND GetDesktopWindow() { return nullptr; }

namespace win {

std::shared_ptr<const Surface> TopLevelSurface(HWND w) {
  PaintTables& t = Tables();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.surfaces.find(w);
  // Answers null for a window that has no surface yet and does not create one.
  return it == t.surfaces.end() ? nullptr : it->second;
}

std::vector<DrawnArea> TakeDrawnAreas() {
  PaintTables& t = Tables();
  std::map<HWND, RegionData> drawn;
  {
    std::lock_guard<std::mutex> hold(t.lock);
    // Swapping empties the shared map at once, so each area is handed out a single time and later
    // drawing collects for the next call.
    drawn.swap(t.drawn);
  }
  std::vector<DrawnArea> out;
  for (auto& [top, area] : drawn) {
    if (area.Empty()) continue;
    DrawnArea d{top, area.Rects()};
    // A scattered area is shown as its bounds: one copy beats hundreds.
    if (d.rects.size() > kMostDrawnRects) d.rects.assign(1, area.Bounds());
    out.push_back(std::move(d));
  }
  return out;
}

std::shared_ptr<Surface> ComposeScreen() {
  SIZE size = gdi::GetScreenSize();
  auto screen = Surface::Create(size.cx, size.cy);
  if (!screen) return nullptr;
  std::vector<HWND> tops = TopLevels();
  // The list is topmost first, so it is walked backwards: lower windows are copied first and
  // higher ones overwrite them.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    if (!Has(*it, WS_VISIBLE)) continue;
    auto s = TopLevelSurface(*it);
    if (!s) continue;
    RECT r = ScreenRect(*it);
    for (int y = 0; y < s->height(); ++y) {
      int sy = r.top + y;
      // Skips rows off the screen: a window with its top at -10 starts showing at its row 10.
      // Columns get the same test below.
      if (sy < 0 || sy >= screen->height()) continue;
      for (int x = 0; x < s->width(); ++x) {
        int sx = r.left + x;
        if (sx >= 0 && sx < screen->width()) screen->Row(sy)[sx] = s->Row(y)[x];
      }
    }
  }
  return screen;
}

}  // namespace win
