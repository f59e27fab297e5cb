/*
 * Turns mouse, key and text events into window messages, and keeps the state they share (capture,
 * tracked window, keys held, last press, cursor) in one locked record. An Inject call picks the
 * target window, updates that state and appends to the queue of the window's thread.
 * InputSource::Take later hands the message to that thread, after it may have retargeted it, asked
 * about activation and sent WM_SETCURSOR. The lock is not recursive, so it is dropped before a
 * message is sent or posted: a window procedure may call straight back into these functions.
 */
#include "platform/win/input.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "platform/core/rect.h"
#include "platform/core/time.h"
#include "platform/win/imm.h"
#include "platform/win/internal.h"
#include "platform/win/win.h"

namespace {

// An HCURSOR is a pointer to one of these, cast; CursorId casts it back.
struct Cursor {
  int id;
};

// An input message waiting for its thread, with how its window was found.
struct Queued {
  MSG msg;
  HWND shown = nullptr;   // the top-level window the display saw it in
  bool captured = false;  // it went to the capture window
};

struct InputState {
  std::mutex lock;
  std::map<DWORD, std::deque<Queued>> queues;  // by thread
  HWND capture = nullptr;
  HWND tracked = nullptr;  // asked for WM_MOUSELEAVE
  POINT pointer{};
  // Indexed by virtual-key code; the mouse buttons are kept here too, under their VK_ codes.
  bool keys[256] = {};
  // The last button press, for double clicks.
  HWND last_window = nullptr;
  // Holds the plain down message, not the double-click one, so that two presses of one button
  // compare equal.
  UINT last_message = 0;
  DWORD last_time = 0;
  POINT last_point{};
  HCURSOR cursor = nullptr;
  int cursor_shown = 0;
  std::map<int, Cursor*> cursors;
};

InputState& State() {
  static InputState* state = new InputState;  // reached from threads that may outlive main
  return *state;
}

bool IsChildWindow(HWND w) { return (DWORD(GetWindowLong(w, GWL_STYLE)) & WS_CHILD) != 0; }

// A message for a window that no thread owns is dropped. The wake comes after the lock is
// released, so the woken thread does not run into it.
void Queue(HWND target, const MSG& msg, HWND shown = nullptr, bool captured = false) {
  DWORD thread = GetWindowThreadProcessId(target, nullptr);
  if (!thread) return;
  {
    InputState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.queues[thread].push_back(Queued{msg, shown, captured});
  }
  win::WakeQueue(thread, QS_INPUT);
}

// The caller holds s.lock, which is why the table is read directly: GetKeyState would lock it a
// second time.
WPARAM KeyFlags(const InputState& s) {
  WPARAM f = 0;
  if (s.keys[VK_LBUTTON]) f |= MK_LBUTTON;
  if (s.keys[VK_RBUTTON]) f |= MK_RBUTTON;
  if (s.keys[VK_MBUTTON]) f |= MK_MBUTTON;
  if (s.keys[VK_SHIFT]) f |= MK_SHIFT;
  if (s.keys[VK_CONTROL]) f |= MK_CONTROL;
  return f;
}

// Follows the topmost visible child that contains the point, level by level, and returns `w` when
// none does. A hidden child is skipped with everything inside it.
HWND Deepest(HWND w, POINT screen) {
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {  // topmost first
    if (!(DWORD(GetWindowLong(c, GWL_STYLE)) & WS_VISIBLE)) continue;
    RECT r{};
    GetWindowRect(c, &r);
    if (PtInRect(&r, screen)) return Deepest(c, screen);
  }
  return w;
}

// Client coordinates are packed as signed 16-bit halves, because a captured mouse can be left of
// or above its window: client (-5, 10) becomes 0x000AFFFB.
MSG MouseMessage(HWND target, UINT message, WPARAM wparam, POINT screen) {
  POINT client = screen;
  ScreenToClient(target, &client);
  MSG m{};
  m.hwnd = target;
  m.message = message;
  m.wParam = wparam;
  m.lParam = MAKELPARAM(WORD(SHORT(client.x)), WORD(SHORT(client.y)));
  m.time = GetTickCount();
  m.pt = screen;
  return m;
}

// The window under `screen`: inside `shown` when the point is in it.
HWND PointTarget(POINT screen, HWND shown) {
  RECT shown_rect{};
  // A hidden `shown`, or a point outside it, falls back to the search through all top-level
  // windows.
  if (shown && IsWindowVisible(shown) && GetWindowRect(shown, &shown_rect) && PtInRect(&shown_rect, screen))
    return Deepest(shown, screen);
  return WindowFromPoint(screen);
}

// The window a mouse event at `screen` goes to (the capture window, else
// the one under the point), and WM_MOUSELEAVE for a tracked window it
// leaves.
HWND MouseTarget(POINT screen, HWND shown, bool* captured) {
  InputState& s = State();
  HWND target;
  HWND leave = nullptr;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.pointer = screen;
    target = s.capture;
  }
  *captured = target != nullptr;
  if (!target) target = PointTarget(screen, shown);
  {
    std::lock_guard<std::mutex> hold(s.lock);
    // Tracking ends with the first leave, so a window must ask again to hear of the next. Only the
    // same handle counts as staying: moving from a tracked parent onto its child, or to where
    // there is no window, is a leave as well.
    if (s.tracked && s.tracked != target) {
      leave = s.tracked;
      s.tracked = nullptr;
    }
  }
  if (leave && IsWindow(leave)) PostMessage(leave, WM_MOUSELEAVE, 0, 0);
  return target;
}

// Keys and typed text go to the focus, else to the active window.
HWND TypingTarget() {
  HWND focus = GetFocus();
  return focus ? focus : GetActiveWindow();
}

bool HasDoubleClicks(HWND w) {
  return (GetClassLongPtr(w, GCL_STYLE) & CS_DBLCLKS) != 0;
}

// Relies on these message codes being consecutive. WM_MOUSEWHEEL lies just above the range, so the
// wheel is never retargeted and its screen coordinates stay as they are.
bool IsPointerMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK; }

// A mouse message goes where the capture says when it is taken, as on
// Windows: a capture taken or released after it came in moves it (within
// its thread).
void Retarget(Queued& queued) {
  MSG& m = queued.msg;
  const HWND capture = GetCapture();
  // Nothing moves while the capture still agrees with the choice made on arrival. A move queued
  // for A goes to B if B has since taken the capture; one queued for A as capture window is placed
  // by its point once A has let go.
  if (queued.captured ? capture == m.hwnd : (!capture || capture == m.hwnd)) return;
  const HWND target = capture ? capture : PointTarget(m.pt, queued.shown);
  // The message is already being handed to this thread, so it cannot go to a window of another
  // one; it then keeps its first target.
  if (!target || GetWindowThreadProcessId(target, nullptr) != GetWindowThreadProcessId(m.hwnd, nullptr)) return;
  POINT client = m.pt;
  ScreenToClient(target, &client);
  m.hwnd = target;
  m.lParam = MAKELPARAM(WORD(SHORT(client.x)), WORD(SHORT(client.y)));
}

bool IsButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

class InputSource : public win::MessageSource {
 public:
  // Gives the oldest message the filter accepts and leaves rejected ones in their place. Without
  // `remove` it only copies the message: retargeting, activation and WM_SETCURSOR wait for the
  // call that takes it. The filter sees the window the message was queued for, before any
  // retargeting.
  bool Take(win::MessageBand band, DWORD thread_id, const win::MessageFilter& filter, bool remove,
            MSG& out) override {
    if (band != win::MessageBand::kInput) return false;
    for (;;) {
      Queued taken;
      {
        InputState& s = State();
        std::lock_guard<std::mutex> hold(s.lock);
        auto it = s.queues.find(thread_id);
        if (it == s.queues.end()) return false;
        auto& q = it->second;
        auto m = std::find_if(q.begin(), q.end(), [&](const Queued& each) {
          return filter.Accepts(each.msg.hwnd, each.msg.message);
        });
        if (m == q.end()) return false;
        taken = *m;
        if (remove) q.erase(m);
      }
      if (remove && IsPointerMessage(taken.msg.message)) Retarget(taken);
      out = taken.msg;
      if (!remove || !IsWindow(out.hwnd)) return true;
      // A swallowed press is already off the queue, so the loop goes on to the next message
      // instead of reporting that there is none.
      if (IsButtonDown(out.message) && !win::detail::MouseActivate(out)) continue;
      // Sent before the message is returned, so the cursor is settled when the window handles the
      // move or press. Releases, double clicks and the wheel send none.
      if (out.message == WM_MOUSEMOVE || out.message == WM_LBUTTONDOWN || out.message == WM_RBUTTONDOWN ||
          out.message == WM_MBUTTONDOWN) {
        SendMessage(out.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(out.hwnd), MAKELPARAM(WORD(HTCLIENT), WORD(out.message)));
      }
      return true;
    }
  }
};

// Without a handler of its own a window asks its parent, then shows its
// class cursor.
bool DefaultInput(HWND w, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_SETCURSOR) {
    if (IsChildWindow(w)) {
      if (HWND parent = GetParent(w); parent && SendMessage(parent, WM_SETCURSOR, wparam, lparam)) {
        *result = TRUE;
        return true;
      }
    }
    HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtr(w, GCLP_HCURSOR));
    // A parent that also fell through to this default has by now set its own class cursor and
    // answered FALSE. The child's is set after it and wins; a child without a class cursor leaves
    // the parent's showing.
    if (LOWORD(uintptr_t(lparam)) == HTCLIENT && cursor) SetCursor(cursor);
    *result = FALSE;
    return true;
  }
  if (message == WM_MOUSEWHEEL && IsChildWindow(w)) {  // unhandled wheel goes up the tree
    if (HWND parent = GetParent(w)) {
      *result = SendMessage(parent, message, wparam, lparam);
      return true;
    }
  }
  return false;
}

// Atomic because TranslateKeys reads it without the state lock, on whichever thread translates a
// key.
std::atomic<bool> g_typed_text{false};

// Letter and digit key codes equal their ASCII characters, capitals for letters: key 65 gives 'A'
// (65) with Shift and 'a' (97) without. While typed text comes through InjectText, printable keys
// give nothing here, or each character would arrive twice.
BOOL TranslateKeys(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN)) return FALSE;
  UINT vk = UINT(msg->wParam);
  bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool printable = !g_typed_text;
  int ch = 0;
  if (printable && vk >= 'A' && vk <= 'Z') ch = shift ? int(vk) : int(vk) + 32;
  else if (printable && vk >= '0' && vk <= '9' && !shift) ch = int(vk);
  else if (printable && vk == VK_SPACE) ch = ' ';
  else if (vk == VK_RETURN) ch = '\r';
  else if (vk == VK_BACK) ch = 8;
  else if (vk == VK_TAB) ch = '\t';
  else if (vk == VK_ESCAPE) ch = 27;
  if (!ch) return FALSE;
  PostMessage(msg->hwnd, WM_CHAR, WPARAM(ch), msg->lParam);
  return TRUE;
}

// Forgets a window that hides or is destroyed, without sending it WM_CAPTURECHANGED or
// WM_MOUSELEAVE. Hiding ends only its capture and tracking; its queued messages stay until it is
// destroyed.
class FocusObserver : public win::WindowObserver {
 public:
  void OnWindowChanged(HWND w, win::WindowChange change) override {
    if (change != win::WindowChange::kDestroying && change != win::WindowChange::kHidden) return;
    InputState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.capture == w) s.capture = nullptr;
    if (s.tracked == w) s.tracked = nullptr;
    if (change == win::WindowChange::kDestroying) {
      // Handles can be used again, so a later window with the same one must not inherit a
      // half-finished double click or old messages.
      if (s.last_window == w) s.last_window = nullptr;
      for (auto& [thread, q] : s.queues) {
        std::erase_if(q, [&](const Queued& m) { return m.msg.hwnd == w; });
      }
    }
  }
};

struct Installer {
  Installer() {
    // Static, because the registered pointers are used long after this constructor returns.
    static InputSource source;
    static FocusObserver observer;
    win::AddMessageSource(&source);
    win::AddWindowObserver(&observer);
    win::AddDefaultProcHook(&DefaultInput);
    win::SetKeyTranslator(&TranslateKeys);
  }
};
const Installer installer;

}  // namespace

// There is one capture for all threads. The new one is stored before the old holder is told, so a
// handler that calls GetCapture sees the change. Setting the window that already has it sends
// nothing, and an invalid window clears it.
HWND SetCapture(HWND w) {
  HWND old;
  {
    InputState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    old = s.capture;
    s.capture = IsWindow(w) ? w : nullptr;
  }
  if (old && old != w && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(w));
  return old;
}

// Succeeds even when nothing was captured; then no message is sent.
BOOL ReleaseCapture() {
  HWND old;
  {
    InputState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    old = s.capture;
    s.capture = nullptr;
  }
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  InputState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.capture;
}

// A held key gives 0x8000, negative as a SHORT, so callers test for a value below zero. The low
// toggle bit is never set, and codes outside 0 to 255 read as up. The answer reflects the latest
// injected event, which may be newer than the message being handled.
SHORT GetKeyState(int key) {
  InputState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  return (key >= 0 && key < 256 && s.keys[key]) ? SHORT(-32768) : 0;
}

SHORT GetAsyncKeyState(int key) { return GetKeyState(key); }
UINT GetDoubleClickTime() { return 500; }

HWND WindowFromPoint(POINT p) {
  for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT)) {
    if (!(DWORD(GetWindowLong(t, GWL_STYLE)) & WS_VISIBLE)) continue;
    RECT r{};
    GetWindowRect(t, &r);
    if (PtInRect(&r, p)) return Deepest(t, p);
  }
  return nullptr;
}

// Looks one level down only and, unlike WindowFromPoint, counts hidden children. A point outside
// the parent gives null; one inside it but in no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT client) {
  POINT screen = client;
  ClientToScreen(parent, &screen);
  RECT r{};
  GetWindowRect(parent, &r);
  if (!PtInRect(&r, screen)) return nullptr;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT cr{};
    GetWindowRect(c, &cr);
    if (PtInRect(&cr, screen)) return c;
  }
  return parent;
}

BOOL GetCursorPos(LPPOINT p) {
  if (!p) return FALSE;
  InputState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  *p = s.pointer;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Taking the ordinary move path keeps the stored pointer, WM_MOUSELEAVE and the queued
  // WM_MOUSEMOVE in step.
  win::InjectMouseMove(POINT{x, y});
  return TRUE;
}

HCURSOR LoadCursor(HINSTANCE /*instance*/, LPCSTR name) {
  // A value up to 0xFFFF is an id carried in the pointer; a larger one is the address of a name,
  // which is not read. Loading one id twice gives the same handle.
  uintptr_t v = reinterpret_cast<uintptr_t>(name);
  int id = v <= 0xFFFF ? int(v) : 32512;  // named cursor resources show as the arrow
  InputState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  Cursor*& c = s.cursors[id];
  if (!c) c = new Cursor{id};  // cursors are shared and live for the process
  return reinterpret_cast<HCURSOR>(c);
}

HCURSOR SetCursor(HCURSOR cursor) {
  InputState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  return std::exchange(s.cursor, cursor);
}

HCURSOR GetCursor() {
  InputState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.cursor;
}

// Deletes nothing: other holders of the same id share the object, and the map would keep a
// dangling pointer.
BOOL DestroyCursor(HCURSOR) { return TRUE; }

// A counter, not a switch: from 0, two hides give -2, and it takes two shows to get back to 0.
int ShowCursor(BOOL show) {
  InputState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  return show ? ++s.cursor_shown : --s.cursor_shown;
}

// One window is tracked at a time, so a new request silently replaces the old. Cancel is checked
// first and works only for the window now tracked, leaving another's request alone.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track) return FALSE;
  InputState& s = State();
  std::lock_guard<std::mutex> hold(s.lock);
  if (track->dwFlags & TME_CANCEL) {
    if (s.tracked == track->hwndTrack) s.tracked = nullptr;
    return TRUE;
  }
  if (track->dwFlags & TME_LEAVE) s.tracked = track->hwndTrack;
  return TRUE;
}

namespace win {

void InjectMouseMove(POINT screen, HWND shown) {
  bool captured = false;
  HWND target = MouseTarget(screen, shown, &captured);
  // Even without a target, MouseTarget has already stored the pointer and told a tracked window
  // that it was left.
  if (!target) return;
  WPARAM flags;
  {
    InputState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    flags = KeyFlags(s);
  }
  Queue(target, MouseMessage(target, WM_MOUSEMOVE, flags, screen), shown, captured);
}

void InjectMouseButton(MouseButton button, bool down, POINT screen, HWND shown) {
  bool captured = false;
  HWND target = MouseTarget(screen, shown, &captured);
  // These tables are indexed by MouseButton, so their order must match the enum: left, right,
  // middle.
  static const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const UINT kDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  static const int kKey[] = {int(VK_LBUTTON), int(VK_RBUTTON), int(VK_MBUTTON)};
  int b = int(button);
  UINT message = down ? kDown[b] : kUp[b];
  WPARAM flags;
  {
    InputState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // Set before the flags are built, so a press carries its own button's bit and a release does
    // not: a left press with Shift held gives 0x0005. It is recorded even when no window is hit,
    // so no button stays stuck down.
    s.keys[kKey[b]] = down;
    flags = KeyFlags(s);
    if (down && target) {
      DWORD now = GetTickCount();
      // Unsigned subtraction survives the tick count wrapping: from 0xFFFFFFF0 to 0x10 is 32 ms.
      // After a press at (100, 100), one at (102, 99) is near enough, one at (103, 100) is not.
      bool again = s.last_window == target && s.last_message == kDown[b] && now - s.last_time <= GetDoubleClickTime() &&
                   std::abs(s.last_point.x - screen.x) <= 2 && std::abs(s.last_point.y - screen.y) <= 2;
      // A class without CS_DBLCLKS gets a plain press again, and that press becomes the one to
      // compare the next with.
      if (again && HasDoubleClicks(target)) {
        message = kDouble[b];
        s.last_window = nullptr;  // a third press starts over
      } else {
        s.last_window = target;
        s.last_message = kDown[b];
        s.last_time = now;
        s.last_point = screen;
      }
    }
  }
  if (target) Queue(target, MouseMessage(target, message, flags, screen), shown, captured);
}

void InjectMouseWheel(int delta, POINT screen, HWND shown) {
  bool captured = false;
  HWND target = MouseTarget(screen, shown, &captured);
  if (!target) return;
  WPARAM flags;
  {
    InputState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    flags = KeyFlags(s);
  }
  // The high half of wParam is the signed delta, the low half the key flags: -120 is stored as
  // 0xFF88.
  MSG m = MouseMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(WORD(flags), WORD(SHORT(delta))), screen);
  m.lParam = MAKELPARAM(WORD(SHORT(screen.x)), WORD(SHORT(screen.y)));  // the wheel reports screen points
  Queue(target, m);
}

void InjectKey(UINT vk, bool down) {
  LPARAM lparam = 1;  // repeat count
  {
    InputState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // Bit 30 says the key was down before, bit 31 that it is going up: a first press gives
    // 0x00000001, a repeat 0x40000001, a release 0xC0000001. The table is updated before the
    // target is looked for, so a release with no focused window still counts.
    bool was_down = vk < 256 && s.keys[vk];
    if (vk < 256) s.keys[vk] = down;
    if (was_down) lparam |= LPARAM(1) << 30;
    if (!down) lparam |= LPARAM(3) << 30;
  }
  HWND target = TypingTarget();
  if (!target || !IsWindow(target)) return;
  MSG m{};
  m.hwnd = target;
  m.message = down ? WM_KEYDOWN : WM_KEYUP;
  m.wParam = vk;
  m.lParam = lparam;
  m.time = GetTickCount();
  Queue(target, m);
}

void SetTypedTextSource(bool on) { g_typed_text = on; }

namespace {

// Uses the input queue rather than PostMessage, so these messages keep their order among the keys
// and committed characters.
void QueueImeMessage(HWND target, UINT message, LPARAM lparam) {
  MSG m{};
  m.hwnd = target;
  m.message = message;
  m.lParam = lparam;
  m.time = GetTickCount();
  Queue(target, m);
}

}  // namespace

void InjectComposition(std::string_view gbk, size_t caret) {
  const bool composing = !gbk.empty();
  // Stored before any message is queued, so a handler that reads the text finds this one or a
  // newer one. Giving "n", "ni" and then nothing queues a start, two changes, an empty change and
  // an end; empty text when none was running queues nothing.
  const bool was = detail::SetComposition(std::string(gbk), caret);
  HWND target = TypingTarget();
  if (!target || !IsWindow(target)) return;
  if (composing) {
    if (!was) QueueImeMessage(target, WM_IME_STARTCOMPOSITION, 0);
    QueueImeMessage(target, WM_IME_COMPOSITION, LPARAM(GCS_COMPSTR | GCS_CURSORPOS));
  } else if (was) {
    QueueImeMessage(target, WM_IME_COMPOSITION, 0);
    QueueImeMessage(target, WM_IME_ENDCOMPOSITION, 0);
  }
}

void InjectText(std::string_view gbk) {
  HWND target = TypingTarget();
  if (!target || !IsWindow(target)) return;
  // What is committed replaces the composition it came from.
  if (detail::SetComposition(std::string(), 0)) QueueImeMessage(target, WM_IME_ENDCOMPOSITION, 0);
  for (size_t i = 0; i < gbk.size(); ++i) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    MSG m{};
    m.hwnd = target;
    m.lParam = 1;
    m.time = GetTickCount();
    // A lead byte takes the next byte with it and goes in the high half: C4 E3 becomes 0xC4E3. A
    // lead byte that ends the text has no partner and goes out alone as WM_CHAR.
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < gbk.size()) {
      m.message = WM_IME_CHAR;
      m.wParam = WPARAM(lead) << 8 | static_cast<unsigned char>(gbk[++i]);
    } else {
      m.message = WM_CHAR;
      m.wParam = lead;
    }
    Queue(target, m);
  }
}

// The handle must come from LoadCursor, since it is cast back unchecked; null gives 0.
int CursorId(HCURSOR cursor) { return cursor ? reinterpret_cast<Cursor*>(cursor)->id : 0; }

HCURSOR CurrentCursor() { return GetCursor(); }

}  // namespace win
