// The window tree and geometry: positions, sizes, z order, visibility,
// parents, coordinate mapping.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "platform/core/rect.h"
#include "platform/win/internal.h"

using namespace win;
using namespace win::detail;
using win::WindowChange;

namespace {

// Picks the list that holds the window's z order, front first: its parent's children or the
// top-level list. Null for a message-only window and for one whose parent cannot be found, so
// callers test it first.
std::vector<HWND>* SiblingsLocked(Window& w) {
  if (w.message_only) return nullptr;
  if (w.parent) {
    Window* parent = FindLocked(w.parent);
    return parent ? &parent->children : nullptr;
  }
  return &Windows().top_level;
}

// Screen position of the window's client origin.
POINT ClientOriginLocked(const Window& w) {
  // Rects are relative to the parent and the client area is the whole window, so the origin is the
  // sum of the left and top edges up the parent chain. A child at 10,20 in a top-level window at
  // 100,50 starts at 110,70.
  POINT origin{w.rect.left, w.rect.top};
  for (const Window* p = w.parent ? FindLocked(w.parent) : nullptr; p;
       p = p->parent ? FindLocked(p->parent) : nullptr) {
    origin.x += p->rect.left;
    origin.y += p->rect.top;
  }
  return origin;
}

bool IsTopmostLocked(HWND hwnd) {
  const Window* w = FindLocked(hwnd);
  return w && (w->ex_style & WS_EX_TOPMOST);
}

// Whether `hwnd` is owned by `owner`, directly or through its owners.
bool OwnedByLocked(HWND hwnd, HWND owner) {
  constexpr int kDeepestOwners = 64;  // an owner loop made with GWLP_HWNDPARENT ends here
  const Window* w = FindLocked(hwnd);
  for (int depth = 0; w && w->owner && depth < kDeepestOwners; ++depth) {
    if (w->owner == owner) return true;
    w = FindLocked(w->owner);
  }
  return false;
}

// Where the band of topmost or of other top-level windows starts.
size_t BandStartLocked(const std::vector<HWND>& order, bool topmost) {
  // Topmost windows lead the list, so their band starts at 0 and the other band after them: with
  // two topmost windows in front, at 2.
  size_t start = 0;
  while (!topmost && start < order.size() && IsTopmostLocked(order[start])) ++start;
  return start;
}

bool IsTopLevel(const Window& w) { return !w.parent && !w.message_only; }

// The window at the top of its band, the windows it owns in that band just
// above it in their order. Made topmost or not, it takes the windows it
// owns along.
enum class Band { kKeep, kTopmost, kNotTopmost };
bool BringToTopLocked(Window& w, Band band = Band::kKeep) {
  const auto put_in_band = [band](Window& each) {
    if (band == Band::kTopmost) each.ex_style |= WS_EX_TOPMOST;
    if (band == Band::kNotTopmost) each.ex_style &= ~WS_EX_TOPMOST;
  };
  put_in_band(w);
  const bool topmost = (w.ex_style & WS_EX_TOPMOST) != 0;
  std::vector<HWND>& order = Windows().top_level;
  const std::vector<HWND> before = order;
  std::vector<HWND> group;
  // Collects the owned windows in their present order, which they keep after the move. A requested
  // band change reaches each of them; with kKeep, one that is in the other band stays where it is.
  for (HWND h : order) {
    if (h == w.hwnd || !OwnedByLocked(h, w.hwnd)) continue;
    Window& owned = *FindLocked(h);
    put_in_band(owned);
    if (((owned.ex_style & WS_EX_TOPMOST) != 0) == topmost) group.push_back(h);
  }
  group.push_back(w.hwnd);
  // The group leaves the list before the band start is counted, since its members would shift the
  // index or end the count early. With T topmost and C owning A, raising C turns T, A, B, C into
  // T, B and then into T, A, C, B.
  std::erase_if(order, [&](HWND h) { return std::find(group.begin(), group.end(), h) != group.end(); });
  order.insert(order.begin() + std::ptrdiff_t(BandStartLocked(order, topmost)), group.begin(), group.end());
  return order != before;
}

// A top-level pop-up without a caption shown past an edge of the work area
// comes back inside, as far as its size allows.
void KeepInWorkAreaLocked(const Window& w, RECT& r) {
  const std::optional<RECT>& area = Windows().work_area;
  if (!area || !IsTopLevel(w) || !(w.style & WS_POPUP) || (w.style & WS_CAPTION) == WS_CAPTION) return;
  // The low edge wins when the window is larger than the area. In an area from 0 to 1920, a start
  // of 1800 with a size of 300 gives 1620, and a size of 2000 gives 0.
  const auto inside = [](LONG start, LONG size, LONG low, LONG high) { return std::max(low, std::min(start, high - size)); };
  const LONG width = r.right - r.left, height = r.bottom - r.top;
  r.left = inside(r.left, width, area->left, area->right);
  r.top = inside(r.top, height, area->top, area->bottom);
  r.right = r.left + width;
  r.bottom = r.top + height;
}

// Returns whether the order changed, which decides if SetWindowPos reports it. A top-level window
// sent to the top takes the windows it owns along; the code after that branch moves a single
// window.
bool PlaceInZOrderLocked(Window& w, HWND insert_after) {
  std::vector<HWND>* siblings = SiblingsLocked(w);
  if (!siblings) return false;
  if (IsTopLevel(w) && (insert_after == HWND_TOP || insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST)) {
    return BringToTopLocked(w, insert_after == HWND_TOPMOST     ? Band::kTopmost
                               : insert_after == HWND_NOTOPMOST ? Band::kNotTopmost
                                                                : Band::kKeep);
  }
  std::vector<HWND> before = *siblings;
  std::erase(*siblings, w.hwnd);
  if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST ||
      insert_after == HWND_NOTOPMOST) {
    siblings->insert(siblings->begin(), w.hwnd);
  } else if (insert_after == HWND_BOTTOM) {
    siblings->push_back(w.hwnd);
  } else {
    auto it = std::find(siblings->begin(), siblings->end(), insert_after);
    // The window was taken out first, so the position found is right for inserting: C placed after
    // A in A, B, C gives A, C, B. An insert_after that is not in the list puts the window in
    // front.
    siblings->insert(it == siblings->end() ? siblings->begin() : it + 1, w.hwnd);
  }
  return before != *siblings;
}

constexpr DWORD kShowStates = WS_MINIMIZE | WS_MAXIMIZE;

// The state ShowWindow's command leaves a window in: minimised, maximised
// or neither (0). Restoring a window minimised from maximised maximises it.
DWORD StateAfter(int command, DWORD state, bool restore_to_maximized) {
  switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      return WS_MINIMIZE;
    case SW_SHOWMAXIMIZED:
      return WS_MAXIMIZE;
    case SW_SHOWNORMAL:
      return 0;
    case SW_RESTORE:
      // Only SW_RESTORE looks at the remembered state; SW_SHOWNORMAL gives neither state even to a
      // window minimised from maximised. SW_SHOW and SW_HIDE reach the default and keep the state.
      return state == WS_MINIMIZE && restore_to_maximized ? WS_MAXIMIZE : 0;
    default:
      return state;
  }
}

// WM_SIZE of the window's new state, at its size.
void SendSizeOfState(HWND window, DWORD state) {
  // GetClientRect takes the window lock, which is not recursive, so the caller must not hold it.
  RECT client{};
  GetClientRect(window, &client);
  const WPARAM kind = state == WS_MINIMIZE ? SIZE_MINIMIZED : state == WS_MAXIMIZE ? SIZE_MAXIMIZED : SIZE_RESTORED;
  SendMessage(window, WM_SIZE, kind, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
}

// Moves and sizes the window (WM_SIZE of its state comes with a new size);
// true when its size changed.
bool MoveTo(HWND window, const RECT& place) {
  RECT before{}, after{};
  // GetWindowRect answers in screen coordinates and SetWindowPos takes the parent's. They agree
  // for a top-level window, and both callers pass only those. A window already in place gets no
  // messages.
  GetWindowRect(window, &before);
  if (EqualRect(&before, &place)) return false;
  SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The size is read back rather than taken from place, since a WM_WINDOWPOSCHANGING handler or
  // the work area may have altered it.
  GetWindowRect(window, &after);
  return after.right - after.left != before.right - before.left || after.bottom - after.top != before.bottom - before.top;
}

// Visibility without messages; true when it changed.
bool SetVisibleFlag(HWND window, bool visible) {
  std::unique_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w || ((w->style & WS_VISIBLE) != 0) == visible) return false;
  w->style = visible ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
  return true;
}

}  // namespace

namespace win::detail {

// Takes no lock itself: the caller holds the window lock for writing. The band comes from the
// argument, and the window goes to the front of it.
void InsertTopLevelLocked(HWND hwnd, bool topmost) {
  std::vector<HWND>& order = Windows().top_level;
  order.insert(order.begin() + std::ptrdiff_t(BandStartLocked(order, topmost)), hwnd);
}

void BringToTop(HWND hwnd) {
  bool reordered = false;
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(hwnd);
    if (!w || !IsTopLevel(*w)) return;
    reordered = BringToTopLocked(*w);
  }
  // Told after the lock is released, because an observer may ask for window state and those
  // functions take the same lock.
  if (reordered) Notify(hwnd, WindowChange::kZOrder);
}

}  // namespace win::detail

void win::SetWorkArea(const RECT& area) {
  std::unique_lock<std::shared_mutex> lock(Windows().mutex);
  // An empty or inverted area clears the setting: pop-ups are then no longer pulled inside, and
  // ShowWindow maximises without moving the window.
  if (area.right > area.left && area.bottom > area.top)
    Windows().work_area = area;
  else
    Windows().work_area.reset();
}

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WINDOWPOS pos;
  pos.hwnd = window;
  pos.hwndInsertAfter = insert_after;
  pos.x = x;
  pos.y = y;
  pos.cx = std::max(cx, 0);
  pos.cy = std::max(cy, 0);
  pos.flags = flags;
  // Sent with no lock held, so the handler may call window functions, and with a pointer to pos,
  // so it may change the request. Position, size and order are read from pos afterwards.
  if (!(flags & SWP_NOSENDCHANGING)) {
    SendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  }
  bool moved = false, resized = false, reordered = false;
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    // The handler may have destroyed the window, hence the second lookup.
    if (!w) return FALSE;
    const RECT was = w->rect;
    RECT r = was;
    if (!(pos.flags & SWP_NOMOVE)) {
      // The far edges move first, while r.left and r.top still hold the old place: moving 10..110
      // to 50 adds 40 to the right edge and gives 50..150.
      r.right += pos.x - r.left;
      r.bottom += pos.y - r.top;
      r.left = pos.x;
      r.top = pos.y;
    }
    if (!(pos.flags & SWP_NOSIZE)) {
      r.right = r.left + pos.cx;
      r.bottom = r.top + pos.cy;
    }
    // A window that is hidden and stays so is not pulled inside. That happens when it is shown,
    // even by a call with SWP_NOMOVE and SWP_NOSIZE.
    if (!(pos.flags & SWP_HIDEWINDOW) && ((w->style & WS_VISIBLE) || (pos.flags & SWP_SHOWWINDOW)))
      KeepInWorkAreaLocked(*w, r);
    moved = r.left != was.left || r.top != was.top;
    resized = r.right - r.left != was.right - was.left || r.bottom - r.top != was.bottom - was.top;
    w->rect = r;
    // normal_rect follows the window only while it is neither minimised nor maximised. ShowWindow
    // sets WS_MAXIMIZE before it moves the window, so the rect to restore survives the move to the
    // work area.
    if (!(w->style & kShowStates)) w->normal_rect = r;
    if (!(pos.flags & SWP_NOZORDER)) reordered = PlaceInZOrderLocked(*w, pos.hwndInsertAfter);
  }
  bool shown = (flags & SWP_SHOWWINDOW) && SetVisibleFlag(window, true);
  bool hidden = (flags & SWP_HIDEWINDOW) && SetVisibleFlag(window, false);
  // What actually changed is what the window hears about.
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!resized) pos.flags |= SWP_NOSIZE;
  if (!reordered) pos.flags |= SWP_NOZORDER;
  {
    std::shared_lock<std::shared_mutex> lock(Windows().mutex);
    if (Window* w = FindLocked(window)) {
      pos.x = w->rect.left;
      pos.y = w->rect.top;
      pos.cx = w->rect.right - w->rect.left;
      pos.cy = w->rect.bottom - w->rect.top;
    }
  }
  // The window hears of the change first and the observers after it, with the lock free so that
  // both may call back in.
  SendMessage(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (moved) win::detail::Notify(window, WindowChange::kMoved);
  if (resized) win::detail::Notify(window, WindowChange::kResized);
  if (reordered) win::detail::Notify(window, WindowChange::kZOrder);
  if (shown) win::detail::Notify(window, WindowChange::kShown);
  if (hidden) win::detail::Notify(window, WindowChange::kHidden);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ShowWindow(HWND window, int command) {
  DWORD style = DWORD(GetWindowLongPtr(window, GWL_STYLE));
  if (!IsWindow(window)) return FALSE;
  const bool was_visible = (style & WS_VISIBLE) != 0;
  const bool visible = command != SW_HIDE;
  const DWORD was_state = style & kShowStates;
  if (visible != was_visible) SendMessage(window, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
  // A top-level window maximised fills the work area, and restored it is
  // back where it was before; minimised, it keeps its place.
  std::optional<RECT> place;
  DWORD state = was_state;
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    if (Window* w = FindLocked(window)) {
      state = StateAfter(command, was_state, w->restore_to_maximized);
      if (state != was_state) {
        w->style = (w->style & ~kShowStates) | state;
        // Written only on the way into the minimised state. Maximised, then SW_MINIMIZE, then
        // SW_RESTORE leads back to WS_MAXIMIZE, while a window minimised from normal returns to
        // normal_rect.
        if (state == WS_MINIMIZE) w->restore_to_maximized = was_state == WS_MAXIMIZE;
        if (IsTopLevel(*w)) {
          if (state == WS_MAXIMIZE && Windows().work_area) place = *Windows().work_area;
          if (state == 0) place = w->normal_rect;
        }
      }
    }
  }
  const bool state_changed = state != was_state;
  // Runs with the lock released, as MoveTo sends messages and takes the lock itself. Without a
  // place, as for a child or a window being minimised, only the state changes.
  const bool resized = place && MoveTo(window, *place);
  if (visible != was_visible) {
    // SetWindowPos sets the visible flag and tells the window and the observers. It comes after
    // MoveTo, so a window shown maximised has its new place before it becomes visible.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  if (!(style & WS_CHILD)) {
    // The commands not listed, SW_MINIMIZE and SW_SHOWMINNOACTIVE among them, show the window
    // without activating it. A listed one activates even a window that was visible already.
    const bool activates = command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED || command == SW_SHOW ||
                           command == SW_RESTORE || command == SW_SHOWDEFAULT || command == SW_SHOWMINIMIZED;
    if (visible && activates) win::detail::ActivateShown(window);
    if (!visible && was_visible) win::detail::PassActivationOn(window);
  }
  if (state_changed) {
    // A window that changed size heard WM_SIZE of its new state already.
    if (!resized) SendSizeOfState(window, state);
    win::detail::Notify(window, WindowChange::kStyleChanged);
  }
  // The answer is the visibility before the call, not success.
  return was_visible ? TRUE : FALSE;
}

void win::TakeDesktopPlacement(HWND window, WPARAM size_kind, const RECT& rect) {
  const DWORD state = size_kind == SIZE_MAXIMIZED ? WS_MAXIMIZE : size_kind == SIZE_MINIMIZED ? WS_MINIMIZE : 0;
  DWORD was_state = 0;
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    if (!w || !IsTopLevel(*w)) return;
    was_state = w->style & kShowStates;
    w->style = (w->style & ~kShowStates) | state;
    // The test on was_state keeps the memory when minimised is reported twice; without it the
    // second report would set restore_to_maximized to false.
    if (state == WS_MINIMIZE && was_state != WS_MINIMIZE) w->restore_to_maximized = was_state == WS_MAXIMIZE;
  }
  // Minimised, the window keeps the place it is restored to.
  const bool resized = state != WS_MINIMIZE && MoveTo(window, rect);
  // A plain move or resize is complete here, since MoveTo has sent its messages; the rest is for a
  // change of state.
  if (state == was_state) return;
  if (!resized) SendSizeOfState(window, state);
  win::detail::Notify(window, WindowChange::kStyleChanged);
}

RECT win::RestoredRect(HWND window) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  const Window* w = FindLocked(window);
  return w ? w->normal_rect : RECT{};
}

BOOL IsWindowVisible(HWND window) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  for (Window* w = FindLocked(window); w; w = w->parent ? FindLocked(w->parent) : nullptr) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
  }
  // For an unknown window the loop never ran, so this lookup turns the answer into FALSE.
  return FindLocked(window) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) { return (GetWindowLongPtr(window, GWL_STYLE) & WS_MINIMIZE) ? TRUE : FALSE; }
BOOL IsZoomed(HWND window) { return (GetWindowLongPtr(window, GWL_STYLE) & WS_MAXIMIZE) ? TRUE : FALSE; }

BOOL EnableWindow(HWND window, BOOL enable) {
  bool was_disabled;
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    if (!w) return FALSE;
    was_disabled = (w->style & WS_DISABLED) != 0;
    // Already as asked, so no WM_ENABLE: enabling a window that is not disabled compares false
    // with false. The result tells whether it was disabled before, so FALSE does not have to mean
    // failure.
    if (was_disabled == !enable) return was_disabled ? TRUE : FALSE;
    w->style = enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
  }
  SendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  // Reads the window's own flag only; a disabled parent does not count here.
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The style decides, not the links: a child gives its parent, a pop-up its owner, and an owned
  // window with neither style gives null.
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetAncestor(HWND window, UINT flags) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  // GA_ROOT is the one relation answered. The climb below goes on only from windows with WS_CHILD,
  // so a top-level window is its own root.
  if (!w || flags != GA_ROOT) return nullptr;
  while (w->parent && (w->style & WS_CHILD)) {
    Window* parent = FindLocked(w->parent);
    if (!parent) break;
    w = parent;
  }
  return w->hwnd;
}

HWND SetParent(HWND window, HWND new_parent) {
  HWND previous;
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    Window* parent = new_parent ? FindLocked(new_parent) : nullptr;
    // The checks come before the first change, so a refused call leaves the tree as it was. A null
    // new_parent is valid and makes the window top-level.
    if (!w || (new_parent && !parent) || new_parent == window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Walks up from the new parent: putting A under its grandchild C visits C, B and A and meets
    // the window itself. With such a loop the walks up the parent chain would not end.
    for (Window* p = parent; p; p = p->parent ? FindLocked(p->parent) : nullptr) {
      if (p == w) {  // would make a cycle
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    }
    // Has to run before w->parent changes, since SiblingsLocked finds the old list through it.
    if (std::vector<HWND>* siblings = SiblingsLocked(*w)) std::erase(*siblings, window);
    previous = w->parent;
    w->parent = new_parent;
    w->message_only = false;
    if (parent) {
      w->style |= WS_CHILD;
      parent->children.insert(parent->children.begin(), window);
    } else {
      w->style &= ~WS_CHILD;
      Windows().top_level.insert(Windows().top_level.begin(), window);
    }
  }
  win::detail::Notify(window, WindowChange::kParentChanged);
  // Null also for a window that had no parent before, so null alone does not tell of a failure.
  return previous;
}

HWND GetWindow(HWND window, UINT relation) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The lists run from front to back, so the first child is the frontmost one and GW_HWNDNEXT goes
  // towards the back.
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  std::vector<HWND>* siblings = SiblingsLocked(*w);
  if (!siblings || siblings->empty()) return nullptr;
  auto it = std::find(siblings->begin(), siblings->end(), window);
  switch (relation) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT: return it == siblings->end() || it + 1 == siblings->end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings->begin() || it == siblings->end() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND window) {
  if (!window) {
    std::shared_lock<std::shared_mutex> lock(Windows().mutex);
    return Windows().top_level.empty() ? nullptr : Windows().top_level.front();
  }
  return GetWindow(window, GW_CHILD);
}

BOOL IsChild(HWND parent, HWND window) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  // The first comparison is with the window's parent, so a window is not its own child. The parent
  // links count here, whatever the style.
  for (; w && w->parent; w = FindLocked(w->parent)) {
    if (w->parent == parent) return TRUE;
  }
  return FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(dialog);
  if (!w) return nullptr;
  // Looks at direct children only; of several with the same id the frontmost wins.
  for (HWND child : w->children) {
    if (Window* c = FindLocked(child); c && c->id == id) return child;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND window) { return int(GetWindowLongPtr(window, GWLP_ID)); }

BOOL GetClientRect(HWND window, LPRECT rect) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  POINT origin = ClientOriginLocked(*w);
  *rect = RECT{origin.x, origin.y, origin.x + (w->rect.right - w->rect.left),
               origin.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w || !point) return FALSE;
  POINT origin = ClientOriginLocked(*w);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w || !point) return FALSE;
  POINT origin = ClientOriginLocked(*w);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  POINT a{}, b{};
  if (from) {
    Window* w = FindLocked(from);
    if (!w) return 0;
    a = ClientOriginLocked(*w);
  }
  if (to) {
    Window* w = FindLocked(to);
    if (!w) return 0;
    b = ClientOriginLocked(*w);
  }
  // A null window stands for the screen with its origin at 0,0. From a window at 100,50 to one at
  // 30,20 the shift is 70,30, so the point 5,5 becomes 75,35.
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // The low word is the horizontal shift and the high word the vertical one, each cut to 16 bits.
  // An unknown window gives 0, and so do two windows with the same origin.
  return int(MAKELONG(WORD(dx), WORD(dy)));
}

namespace {
HWND FindLocalWindow(LPCSTR class_name, LPCSTR window_name) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  // Compares without regard to case. The casts are needed because tolower is undefined for a
  // negative char other than EOF.
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
  // Goes from front to back, so the frontmost match wins; a null class or window name matches any
  // window.
  for (HWND hwnd : Windows().top_level) {
    Window* w = FindLocked(hwnd);
    if (!w) continue;
    if (class_name) {
      if (IsAtom(class_name) ? w->window_class->atom != ATOM(reinterpret_cast<uintptr_t>(class_name))
                             : !same(w->window_class->name, class_name)) {
        continue;
      }
    }
    if (window_name && !same(w->text, window_name)) continue;
    return hwnd;
  }
  return nullptr;
}
}  // namespace

HWND FindWindow(LPCSTR class_name, LPCSTR window_name) {
  // Windows of this process come first. The router is asked with the window lock released, and not
  // for a class given as an atom.
  if (HWND local = FindLocalWindow(class_name, window_name)) return local;
  ForeignWindowRouter* router = Router();
  if (!router || (class_name && IsAtom(class_name))) return nullptr;
  return router->Find(class_name, window_name);
}
