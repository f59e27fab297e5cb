// DefWindowProc: the default handling of the messages this layer knows;
// other layers add theirs through win::AddDefaultProcHook.
#include <algorithm>
#include <cstring>

#include "platform/win/internal.h"

using namespace win;
using namespace win::detail;

namespace {

constexpr UINT SC_CLOSE = 0xF060;
constexpr LRESULT HTCLIENT = 1;
constexpr LONG kNoTrackLimit = 0x7FFF;  // no largest size unless the window names one

void StoreText(HWND window, LPCSTR text, bool notify) {
  {
    std::unique_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    if (!w) return;
    w->text = text ? text : "";
  }
  if (notify) Notify(window, win::WindowChange::kTextChanged);
}

// WM_SIZE and WM_MOVE after a position change, as Windows sends them.
void SendSizeAndMove(HWND window, const WINDOWPOS& pos) {
  RECT rect;
  DWORD style;
  {
    std::shared_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    if (!w) return;
    rect = w->rect;
    style = w->style;
  }
  if (!(pos.flags & SWP_NOSIZE)) {
    WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                  : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                          : SIZE_RESTORED;
    SendMessage(window, WM_SIZE, kind,
                MAKELPARAM(WORD(rect.right - rect.left), WORD(rect.bottom - rect.top)));
  }
  if (!(pos.flags & SWP_NOMOVE)) {
    SendMessage(window, WM_MOVE, 0, MAKELPARAM(WORD(rect.left), WORD(rect.top)));
  }
}

}  // namespace

LRESULT CALLBACK DefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (RunDefaultProcHooks(window, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCT*>(lparam);
      // Before kCreated: observers learn the title with the window.
      if (create && create->lpszName) StoreText(window, create->lpszName, false);
      return TRUE;
    }
    case WM_SETTEXT:
      StoreText(window, reinterpret_cast<LPCSTR>(lparam), true);
      return TRUE;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPSTR>(lparam);
      if (!buffer || wparam == 0) return 0;
      std::shared_lock<std::shared_mutex> lock(Windows().mutex);
      Window* w = FindLocked(window);
      if (!w) return 0;
      size_t n = std::min(w->text.size(), size_t(wparam) - 1);
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: {
      std::shared_lock<std::shared_mutex> lock(Windows().mutex);
      Window* w = FindLocked(window);
      return w ? LRESULT(w->text.size()) : 0;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_CLOSE) SendMessage(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
      const auto style = DWORD(GetWindowLongPtr(window, GWL_STYLE));
      if (!pos || (pos->flags & SWP_NOSIZE) || (style & WS_CHILD) || !(style & WS_THICKFRAME)) return 0;
      MINMAXINFO limits;
      limits.ptMaxTrackSize = {kNoTrackLimit, kNoTrackLimit};
      SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
      const auto keep = [](int size, LONG least, LONG most) {
        least = std::max<LONG>(least, 0);
        return int(std::clamp<LONG>(size, least, std::max(least, most)));
      };
      pos->cx = keep(pos->cx, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
      pos->cy = keep(pos->cy, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
      return 0;
    }
    case WM_WINDOWPOSCHANGED:
      if (lparam) SendSizeAndMove(window, *reinterpret_cast<const WINDOWPOS*>(lparam));
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_IME_CHAR:
      // A window that does not take the pair whole gets its bytes one by one.
      if (wparam > 0xFF) SendMessage(window, WM_CHAR, (wparam >> 8) & 0xFF, lparam);
      SendMessage(window, WM_CHAR, wparam & 0xFF, lparam);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
      // Unhandled, they travel up to the parent.
      if (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD) {
        if (HWND parent = GetParent(window)) return SendMessage(parent, message, wparam, lparam);
      }
      return 0;
    default:
      return 0;
  }
}
