/*
 * Shows browser_ in a window: window messages become calls on it, and work handed over from other
 * threads runs on the window's own thread. Create ties the object to the window through
 * GWLP_USERDATA, where Proc finds it and passes messages on to Handle. Post queues tasks under
 * tasks_mutex_ and wakes the window with kRunTasks, on which RunTasks empties the queue. Once the
 * window is gone hwnd_ is null, and Invalidate and Destroy do nothing.
 */
#include "platform/web/html_window.h"

#include "platform/gdi/gdi.h"
#include "platform/win/input.h"

namespace web {
namespace {

constexpr char kClassName[] = "MjHtmlView";
constexpr UINT kRunTasks = WM_APP + 0x3A1;  // the window's own: tasks are waiting

// Through SHORT the coordinate keeps its sign: a low word of 0xFFFF is -1, just left of the view,
// not 65535.
int XOf(LPARAM lparam) { return SHORT(LOWORD(uintptr_t(lparam))); }
int YOf(LPARAM lparam) { return SHORT(HIWORD(uintptr_t(lparam))); }

void RegisterOnce() {
  static bool registered = [] {
    WNDCLASS cls;
    cls.style = CS_DBLCLKS;
    cls.lpfnWndProc = DefWindowProc;  // replaced per window before its first message
    cls.lpszClassName = kClassName;
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    return RegisterClass(&cls) != 0;
  }();
  (void)registered;
}

}  // namespace

HtmlWindow::~HtmlWindow() { Destroy(); }

bool HtmlWindow::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
  RegisterOnce();
  HWND window = CreateWindowEx(0, kClassName, "", style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(uintptr_t(id)), nullptr,
                               nullptr);
  if (!window) return false;
  // The object goes in before Proc does, so Proc finds it from its first message. Messages sent
  // during CreateWindowEx went to DefWindowProc, a WM_SIZE among them, hence the Resize below.
  SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
  hwnd_ = window;
  browser_.Resize(rect.right - rect.left, rect.bottom - rect.top);
  return true;
}

void HtmlWindow::Destroy() {
  // The exchange lets a second call, such as the destructor's after an explicit Destroy, find null
  // and return.
  HWND window = hwnd_.exchange(nullptr);
  if (!window) return;
  SetWindowLongPtr(window, GWLP_USERDATA, 0);  // no OnWindowGone for a destruction the owner asked for
  DestroyWindow(window);
}

LRESULT CALLBACK HtmlWindow::Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<HtmlWindow*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (!self) return DefWindowProc(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtr(window, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    LRESULT result = DefWindowProc(window, message, wparam, lparam);
    self->events_.OnWindowGone();  // last: it may delete `self`
    return result;
  }
  return self->Handle(message, wparam, lparam);
}

LRESULT HtmlWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd(), &paint);
      browser_.Draw(dc);
      EndPaint(hwnd(), &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the page paints every pixel
    case WM_SIZE:
      browser_.Resize(LOWORD(uintptr_t(lparam)), HIWORD(uintptr_t(lparam)));
      return 0;
    case WM_MOUSEMOVE:
      // Leave tracking ends with each WM_MOUSELEAVE, so the next move asks for it again.
      if (!tracking_leave_) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = hwnd();
        tracking_leave_ = TrackMouseEvent(&track) != FALSE;
      }
      browser_.MouseMove(XOf(lparam), YOf(lparam));
      return 0;
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      browser_.MouseLeave();
      return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second press of a double click comes as this message; it counts as a
    // plain press, so the release after it has its match.
    case WM_LBUTTONDBLCLK:
      browser_.LButtonDown(XOf(lparam), YOf(lparam));
      return 0;
    case WM_LBUTTONUP:
      browser_.LButtonUp(XOf(lparam), YOf(lparam));
      return 0;
    case WM_MOUSEWHEEL:
      // The signed high word is the wheel's turn: 0xFF88 is -120, which scrolls down by
      // kWheelStepPx.
      browser_.MouseWheel(SHORT(HIWORD(uintptr_t(wparam))));
      return 0;
    case kRunTasks:
      RunTasks();
      return 0;
  }
  return DefWindowProc(hwnd(), message, wparam, lparam);
}

void HtmlWindow::Post(std::function<void()> task) {
  bool first;
  {
    std::lock_guard<std::mutex> lock(tasks_mutex_);
    first = tasks_.empty();
    tasks_.push_back(std::move(task));
  }
  // One wake-up per batch; the tasks stay with this object, so nothing is
  // lost with a message dropped for a window that went meanwhile.
  if (HWND window = hwnd_.load(); first && window) PostMessage(window, kRunTasks, 0, 0);
}

void HtmlWindow::RunTasks() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(tasks_mutex_);
    // Tasks run with the mutex free, so one may call Post; what it adds lands in the emptied queue
    // and gets its own wake-up.
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
}

void HtmlWindow::Invalidate() {
  if (HWND window = hwnd_.load()) InvalidateRect(window, nullptr, FALSE);
}

}  // namespace web
