// Activation and focus (see input.h): which top-level window is active and
// which window has the focus, the messages of a change, DefWindowProc's
// WM_ACTIVATE and WM_MOUSEACTIVATE, and who takes over from an active
// window that hides or goes.
#include <map>
#include <mutex>

#include "platform/win/input.h"
#include "platform/win/internal.h"
#include "platform/win/win.h"

namespace {

struct FocusState {
  std::mutex lock;
  HWND focus = nullptr;
  HWND active = nullptr;
  // The control given the focus while its top-level window was hidden, by
  // window: it gets it when the window is activated.
  std::map<HWND, HWND> given_while_hidden;
};

FocusState& State() {
  static FocusState* state = new FocusState;  // reached from threads that may outlive main
  return *state;
}

bool IsChildWindow(HWND w) { return (DWORD(GetWindowLong(w, GWL_STYLE)) & WS_CHILD) != 0; }

bool IsWithin(HWND w, HWND top) { return w && top && (w == top || IsChild(top, w)); }

// Sent to a window of this thread, posted to one of another: a thread that
// blocks while another shows a window does not hold that one up.
void Tell(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId())
    SendMessage(w, message, wparam, lparam);
  else
    PostMessage(w, message, wparam, lparam);
}

WPARAM ActivateState(UINT state, HWND w) { return MAKEWPARAM(WORD(state), WORD(IsIconic(w) ? 1 : 0)); }

// The focus moves to `w` (null: nowhere) with WM_KILLFOCUS and WM_SETFOCUS.
HWND MoveFocus(HWND w) {
  HWND old;
  {
    FocusState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    old = s.focus;
    if (old == w) return old;
    s.focus = w;
  }
  if (old && IsWindow(old)) Tell(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w), 0);
  if (w) Tell(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

// Makes `w` (a top-level window, or null for none) the active window.
HWND Activate(HWND w, UINT how) {
  FocusState& s = State();
  HWND old;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    old = s.active;
    if (old == w) return old;
    s.active = w;
  }
  if (old && IsWindow(old)) {
    Tell(old, WM_NCACTIVATE, FALSE, 0);
    Tell(old, WM_ACTIVATE, ActivateState(WA_INACTIVE, old), reinterpret_cast<LPARAM>(w));
  }
  if (w && IsWindow(w)) {
    win::detail::BringToTop(w);
    Tell(w, WM_NCACTIVATE, TRUE, 0);
    Tell(w, WM_ACTIVATE, ActivateState(how, w), reinterpret_cast<LPARAM>(old));
    win::detail::Notify(w, win::WindowChange::kActivated);
  }
  // A focus the new window did not take leaves with the activation.
  HWND now = GetFocus();
  if (now && !IsWithin(now, GetActiveWindow())) MoveFocus(nullptr);
  return old;
}

bool MayBeActivated(HWND w) {
  const DWORD ex_style = DWORD(GetWindowLong(w, GWL_EXSTYLE));
  return IsWindow(w) && IsWindowVisible(w) && IsWindowEnabled(w) && !(ex_style & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW));
}

// Who takes over from the active window that hides or goes: its owner, else
// the first window in z order that may be active and is not its own.
HWND Successor(HWND leaving) {
  if (HWND owner = GetWindow(leaving, GW_OWNER); owner && MayBeActivated(owner)) return owner;
  for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT)) {
    if (t == leaving || !MayBeActivated(t)) continue;
    bool owned = false;
    for (HWND o = GetWindow(t, GW_OWNER); o && !owned; o = GetWindow(o, GW_OWNER)) owned = o == leaving;
    if (!owned) return t;
  }
  return nullptr;
}

bool DefaultActivation(HWND w, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_MOUSEACTIVATE) {
    // A control asks its parent first; a window that is never active says so.
    if (IsChildWindow(w)) {
      if (HWND parent = GetParent(w); parent && (*result = SendMessage(parent, message, wparam, lparam)) != 0) return true;
    }
    *result = (DWORD(GetWindowLong(w, GWL_EXSTYLE)) & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    return true;
  }
  if (message == WM_ACTIVATE) {
    // The window takes the focus, or gives it to the control that was
    // given it while the window was hidden.
    if (LOWORD(wparam) == WA_INACTIVE || HIWORD(wparam) || GetActiveWindow() != w || IsWithin(GetFocus(), w))
      return false;
    HWND given = nullptr;
    {
      FocusState& s = State();
      std::lock_guard<std::mutex> hold(s.lock);
      if (auto saved = s.given_while_hidden.find(w); saved != s.given_while_hidden.end()) {
        given = saved->second;
        s.given_while_hidden.erase(saved);
      }
    }
    SetFocus(IsWindow(given) && IsWithin(given, w) && IsWindowEnabled(given) ? given : w);
  }
  return false;
}

// A window that goes takes its part of the state along.
class Forget : public win::WindowObserver {
 public:
  void OnWindowChanged(HWND w, win::WindowChange change) override {
    if (change != win::WindowChange::kDestroying) return;
    FocusState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.focus == w) s.focus = nullptr;
    if (s.active == w) s.active = nullptr;
    s.given_while_hidden.erase(w);
    std::erase_if(s.given_while_hidden, [&](const auto& given) { return given.second == w; });
  }
};

struct Installer {
  Installer() {
    static Forget forget;
    win::AddWindowObserver(&forget);
    win::AddDefaultProcHook(&DefaultActivation);
  }
};
const Installer installer;

}  // namespace

HWND SetFocus(HWND w) {
  if (w && !IsWindow(w)) return nullptr;
  if (w) {
    HWND top = GetAncestor(w, GA_ROOT);
    if (top != GetActiveWindow()) {
      if (!IsWindowVisible(top)) {
        // Kept for the window's activation: a hidden window is not made active.
        FocusState& s = State();
        std::lock_guard<std::mutex> hold(s.lock);
        s.given_while_hidden[top] = w;
        return s.focus;
      }
      Activate(top, WA_ACTIVE);
    }
  }
  return MoveFocus(w);
}

HWND GetFocus() {
  FocusState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.focus;
}

HWND GetActiveWindow() {
  FocusState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.active;
}

HWND SetActiveWindow(HWND w) {
  if (w && !IsWindow(w)) return nullptr;
  return Activate(GetAncestor(w, GA_ROOT), WA_ACTIVE);
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND w) {
  if (!IsWindow(w) || !IsWindowVisible(w)) return FALSE;
  Activate(GetAncestor(w, GA_ROOT), WA_ACTIVE);
  return TRUE;
}

namespace win::detail {

void ActivateShown(HWND w) {
  if (!(DWORD(GetWindowLong(w, GWL_EXSTYLE)) & WS_EX_NOACTIVATE) && IsWindowEnabled(w)) Activate(w, WA_ACTIVE);
}

void PassActivationOn(HWND leaving) {
  if (GetActiveWindow() == leaving) Activate(Successor(leaving), WA_ACTIVE);
}

bool MouseActivate(const MSG& press) {
  HWND top = GetAncestor(press.hwnd, GA_ROOT);
  if (!top || top == GetActiveWindow() || GetWindowThreadProcessId(top, nullptr) != GetCurrentThreadId()) return true;
  const LRESULT answer = SendMessage(press.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                     MAKELPARAM(WORD(HTCLIENT), WORD(press.message)));
  if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && IsWindow(top) && IsWindowEnabled(top))
    Activate(top, WA_CLICKACTIVE);
  return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

}  // namespace win::detail
