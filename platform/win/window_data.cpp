// Per-window data (GetWindowLongPtr / SetWindowLongPtr) and the title text.
#include <cstring>

#include "platform/win/internal.h"

using namespace win;
using namespace win::detail;

namespace {

// Reads and writes the data attached to a window: its fields through negative indices, its extra
// bytes through non-negative ones, and its title through messages. Field and byte access happens
// under the registry lock, while title calls hold no lock of their own when they send, since the
// window procedure does the work. An access to the extra bytes must fit as a whole: with 12 bytes,
// an 8-byte value fits at index 4 but not at 5.
bool ExtraIndexOk(const Window& w, int index, size_t size) {
  return index >= 0 && size_t(index) + size <= w.extra.size();
}

}  // namespace

LONG_PTR GetWindowLongPtr(HWND window, int index) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    // A child reports its parent, and a window without a parent reports its owner, which may be
    // null.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return LONG_PTR(w->style);
    case GWL_EXSTYLE: return LONG_PTR(w->ex_style);
    case GWLP_USERDATA: return w->user_data;
    default: break;
  }
  // Negative indices not listed above arrive here too and are refused by the same test.
  if (!ExtraIndexOk(*w, index, sizeof(LONG_PTR))) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR value;
  // Copied bytewise because the index need not be aligned for a LONG_PTR.
  std::memcpy(&value, w->extra.data() + index, sizeof value);
  return value;
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
  LONG_PTR previous = 0;
  bool style_changed = false;
  {
    // The lock lives only in this block, so that the notification below runs after it is released.
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    switch (index) {
      case GWLP_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
      case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
      case GWLP_HWNDPARENT:  // changes the owner, as on Windows
        previous = reinterpret_cast<LONG_PTR>(w->owner);
        w->owner = reinterpret_cast<HWND>(value);
        break;
      case GWLP_ID:
        previous = w->id;
        w->id = value;
        break;
      case GWL_STYLE:
        previous = LONG_PTR(w->style);
        // Visibility changes go through ShowWindow.
        w->style = (DWORD(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
        style_changed = true;
        break;
      case GWL_EXSTYLE:
        previous = LONG_PTR(w->ex_style);
        w->ex_style = DWORD(value);
        style_changed = true;
        break;
      case GWLP_USERDATA:
        previous = w->user_data;
        w->user_data = value;
        break;
      default:
        // The range is checked before either copy, so a refused index leaves the bytes untouched.
        if (!ExtraIndexOk(*w, index, sizeof(LONG_PTR))) {
          SetLastError(ERROR_INVALID_INDEX);
          return 0;
        }
        std::memcpy(&previous, w->extra.data() + index, sizeof previous);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        break;
    }
  }
  // Called without the registry lock because std::shared_mutex is not recursive: a listener that
  // looked the window up on this thread would otherwise block on it.
  if (style_changed) Notify(window, win::WindowChange::kStyleChanged);
  SetLastError(ERROR_SUCCESS);  // a previous value of 0 is then no failure
  return previous;
}

LONG GetWindowLong(HWND window, int index) {
  // Extra bytes are handled here rather than by GetWindowLongPtr because only sizeof(LONG) bytes
  // need to fit. A LONG in the last four bytes would fail the wider check wherever LONG_PTR has
  // eight.
  if (index >= 0) {
    std::shared_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    if (!w || !ExtraIndexOk(*w, index, sizeof(LONG))) {
      SetLastError(w ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    LONG value;
    std::memcpy(&value, w->extra.data() + index, sizeof value);
    return value;
  }
  // The cast keeps only what a LONG can hold, so a pointer-sized field such as the procedure
  // should be read with GetWindowLongPtr.
  return LONG(GetWindowLongPtr(window, index));
}

LONG SetWindowLong(HWND window, int index, LONG value) {
  if (index >= 0) {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    if (!w || !ExtraIndexOk(*w, index, sizeof(LONG))) {
      SetLastError(w ? ERROR_INVALID_INDEX : ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    LONG previous;
    // The old bytes are saved before the next copy overwrites them.
    std::memcpy(&previous, w->extra.data() + index, sizeof previous);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return previous;
  }
  // Styles are unsigned 32-bit values; others sign-extend as on Windows.
  LONG_PTR wide = (index == GWL_STYLE || index == GWL_EXSTYLE) ? LONG_PTR(DWORD(value)) : value;
  return LONG(SetWindowLongPtr(window, index, wide));
}

BOOL SetWindowText(HWND window, LPCSTR text) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Null text is sent as an empty string, so the procedure gets a valid pointer in either case.
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                        : FALSE;
}

int GetWindowText(HWND window, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminated up front, so the caller has an empty string even when the window is invalid or its
  // procedure writes nothing.
  buffer[0] = '\0';
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return int(SendMessage(window, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return int(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}
