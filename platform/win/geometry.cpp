// The window tree and geometry: positions, sizes, z order, visibility,
// parents, coordinate mapping.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/win/internal.h"

using namespace win;
using namespace win::detail;
using win::WindowChange;

namespace {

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
  POINT origin{w.rect.left, w.rect.top};
  for (const Window* p = w.parent ? FindLocked(w.parent) : nullptr; p;
       p = p->parent ? FindLocked(p->parent) : nullptr) {
    origin.x += p->rect.left;
    origin.y += p->rect.top;
  }
  return origin;
}

bool PlaceInZOrderLocked(Window& w, HWND insert_after) {
  std::vector<HWND>* siblings = SiblingsLocked(w);
  if (!siblings) return false;
  std::vector<HWND> before = *siblings;
  std::erase(*siblings, w.hwnd);
  if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST ||
      insert_after == HWND_NOTOPMOST) {
    siblings->insert(siblings->begin(), w.hwnd);
    if (insert_after == HWND_TOPMOST) w.ex_style |= WS_EX_TOPMOST;
    if (insert_after == HWND_NOTOPMOST) w.ex_style &= ~WS_EX_TOPMOST;
  } else if (insert_after == HWND_BOTTOM) {
    siblings->push_back(w.hwnd);
  } else {
    auto it = std::find(siblings->begin(), siblings->end(), insert_after);
    siblings->insert(it == siblings->end() ? siblings->begin() : it + 1, w.hwnd);
  }
  return before != *siblings;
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
  if (!(flags & SWP_NOSENDCHANGING)) {
    SendMessage(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  }
  bool moved = false, resized = false, reordered = false;
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    if (!w) return FALSE;
    RECT r = w->rect;
    if (!(pos.flags & SWP_NOMOVE) && (pos.x != r.left || pos.y != r.top)) {
      r.right += pos.x - r.left;
      r.bottom += pos.y - r.top;
      r.left = pos.x;
      r.top = pos.y;
      moved = true;
    }
    if (!(pos.flags & SWP_NOSIZE) &&
        (pos.cx != r.right - r.left || pos.cy != r.bottom - r.top)) {
      r.right = r.left + pos.cx;
      r.bottom = r.top + pos.cy;
      resized = true;
    }
    w->rect = r;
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
  DWORD state = style & (WS_MINIMIZE | WS_MAXIMIZE);
  switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      state = WS_MINIMIZE;
      break;
    case SW_SHOWMAXIMIZED:
      state = WS_MAXIMIZE;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      state = 0;
      break;
    default:
      break;
  }
  if (visible != was_visible) SendMessage(window, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
  bool state_changed = state != (style & (WS_MINIMIZE | WS_MAXIMIZE));
  if (state_changed) {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    if (Window* w = FindLocked(window)) w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state;
  }
  if (visible != was_visible) {
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  if (state_changed) {
    RECT client{};
    GetClientRect(window, &client);
    WPARAM kind = state == WS_MINIMIZE ? SIZE_MINIMIZED
                  : state == WS_MAXIMIZE ? SIZE_MAXIMIZED
                                         : SIZE_RESTORED;
    SendMessage(window, WM_SIZE, kind, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
    win::detail::Notify(window, WindowChange::kStyleChanged);
  }
  return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  for (Window* w = FindLocked(window); w; w = w->parent ? FindLocked(w->parent) : nullptr) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
  }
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
    if (was_disabled == !enable) return was_disabled ? TRUE : FALSE;
    w->style = enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
  }
  SendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND window, HWND new_parent) {
  HWND previous;
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    Window* parent = new_parent ? FindLocked(new_parent) : nullptr;
    if (!w || (new_parent && !parent) || new_parent == window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    for (Window* p = parent; p; p = p->parent ? FindLocked(p->parent) : nullptr) {
      if (p == w) {  // would make a cycle
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
    }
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
  return previous;
}

HWND GetWindow(HWND window, UINT relation) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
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
  for (; w && w->parent; w = FindLocked(w->parent)) {
    if (w->parent == parent) return TRUE;
  }
  return FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(dialog);
  if (!w) return nullptr;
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
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return int(MAKELONG(WORD(dx), WORD(dy)));
}

namespace {
HWND FindLocalWindow(LPCSTR class_name, LPCSTR window_name) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  };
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
  if (HWND local = FindLocalWindow(class_name, window_name)) return local;
  ForeignWindowRouter* router = Router();
  if (!router || (class_name && IsAtom(class_name))) return nullptr;
  return router->Find(class_name, window_name);
}
