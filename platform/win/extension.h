// Extension points for the layers built on this one: the painting layer
// (invalid regions, WM_PAINT, device contexts), the input layer (mouse and
// keys, focus, capture, cursors) and the display backend (headless or SDL2).
// All of them are optional; with none registered the window layer is a
// complete headless message system.
//
// (a) Geometry and tree: windows keep parent, children in z order, styles,
//     rectangles, visibility and title as plain data (window.h), readable
//     at any time with the ordinary functions; WindowObserver hears every
//     change.
// (b) MessageSource: synthesised messages (input, WM_PAINT) asked for when
//     no sent or posted message is waiting, in Windows' priority order.
// (c) MessagePump: called by GetMessage, PeekMessage, WaitMessage and
//     MsgWaitForMultipleObjects so a display backend can turn its events
//     into messages on the thread that reads them; WakeQueue wakes a
//     blocked GetMessage from any thread.
// (d) WindowExtension: per-window slots for other layers' state, destroyed
//     with the window.
// (e) ForeignWindowRouter: windows of other processes (the hall), reached by
//     PostMessage, SendMessage, IsWindow and FindWindow.
// (f) DefaultProcHook: lets the painting and input layers give DefWindowProc
//     their default handling (WM_ERASEBKGND, WM_PAINT, WM_SETCURSOR...).
// (g) KeyTranslator: what TranslateMessage does.
// (h) the work area; (i) where the desktop put a shown window.
//
// Hooks are set once at start-up, before the threads that use them run.
#pragma once

#include <memory>

#include "platform/win/messages.h"

namespace win {

// ---- (b) message sources ----

// Which band of the retrieval order a source fills. Posted messages come
// before Input; WM_QUIT sits between Input and Paint; timers come last.
enum class MessageBand { kInput, kPaint };

struct MessageFilter {
  HWND window = nullptr;  // null: any window of the thread; (HWND)-1: thread messages only
  UINT min = 0;           // min and max both 0: every message
  UINT max = 0;
  bool Accepts(HWND hwnd, UINT message) const {
    if (window == reinterpret_cast<HWND>(intptr_t(-1))) {
      if (hwnd) return false;
    } else if (window && hwnd != window) {
      return false;
    }
    return (min == 0 && max == 0) || (message >= min && message <= max);
  }
};

class MessageSource {
 public:
  virtual ~MessageSource() = default;
  // Called on the thread reading its queue, with no lock of this layer
  // held. Fills `out` with a message for a window of `thread_id` (or a
  // thread message) that `filter` accepts and returns true. With `remove`
  // false the same message must be offered again next time.
  virtual bool Take(MessageBand band, DWORD thread_id, const MessageFilter& filter, bool remove,
                    MSG& out) = 0;
};

// Sources are asked in registration order within a band. A source that
// gets something to offer must call WakeQueue for the owning thread.
void AddMessageSource(MessageSource* source);
void RemoveMessageSource(MessageSource* source);

// ---- (c) external event pump ----

class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Called on the thread that reads its queue, before it looks. Returns how
  // long, at most, that thread may then sleep before calling Pump again
  // (INFINITE when the pump wakes it with WakeQueue instead).
  virtual DWORD Pump(DWORD thread_id) = 0;
};

void SetMessagePump(MessagePump* pump);

// Wakes the thread if it is blocked in GetMessage, WaitMessage, a send or
// MsgWaitForMultipleObjects (counted as input of kinds `qs_bits`). Safe
// from any thread; false when the thread has no queue.
bool WakeQueue(DWORD thread_id, DWORD qs_bits = QS_POSTMESSAGE);

// ---- (d) per-window slots ----

class WindowExtension {
 public:
  virtual ~WindowExtension() = default;
};

enum class ExtensionSlot { kPaint, kInput, kDisplay, kFramework, kCount };

// The slot's object is destroyed after the window's WM_NCDESTROY (or when
// replaced). Returns false for a window that does not exist.
bool SetExtension(HWND window, ExtensionSlot slot, std::unique_ptr<WindowExtension> extension);
WindowExtension* GetExtension(HWND window, ExtensionSlot slot);

// ---- (a) change notifications ----

enum class WindowChange {
  kCreated,      // after WM_CREATE succeeded
  kDestroying,   // before WM_DESTROY
  kShown,        // visibility flag changed to visible
  kHidden,       // visibility flag changed to hidden
  kMoved,        // position changed
  kResized,      // size changed
  kZOrder,       // place among siblings changed
  kTextChanged,  // title changed
  kStyleChanged, // style or extended style changed
  kParentChanged,
  kActivated,    // became the active window
};

class WindowObserver {
 public:
  virtual ~WindowObserver() = default;
  // Called on the thread that made the change, after it, with no lock of
  // this layer held.
  virtual void OnWindowChanged(HWND window, WindowChange change) = 0;
};

void AddWindowObserver(WindowObserver* observer);
void RemoveWindowObserver(WindowObserver* observer);

// ---- (e) windows of other processes ----

class ForeignWindowRouter {
 public:
  virtual ~ForeignWindowRouter() = default;
  virtual bool IsWindow(HWND window) = 0;
  // Returns false (last error set) when the message cannot be delivered.
  virtual bool Post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
  virtual bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms,
                    LRESULT* result) = 0;
  // FindWindow's search among the other processes' top-level windows, by
  // names only (class atoms mean nothing across processes).
  virtual HWND Find(LPCSTR /*class_name*/, LPCSTR /*window_name*/) { return nullptr; }
};

void SetForeignWindowRouter(ForeignWindowRouter* router);

// ---- (f) DefWindowProc's defaults from other layers ----

// Returns true with *result set when it handled the message.
using DefaultProcHook = bool (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                 LRESULT* result);
void AddDefaultProcHook(DefaultProcHook hook);
void RemoveDefaultProcHook(DefaultProcHook hook);

// ---- (h) the desktop's work area ----

// Where a top-level pop-up without a caption stays: placed or shown past an
// edge, it is moved inside (as far as its size allows). Set by the screen;
// until then, or with an empty rectangle, nothing is moved.
void SetWorkArea(const RECT& area);

// ---- (i) the desktop's placement of a shown window ----

// The window manager moved, sized, maximised, minimised or restored a shown
// top-level window: it takes the state (SIZE_RESTORED, SIZE_MAXIMIZED or
// SIZE_MINIMIZED) and, unless minimised, the rectangle, and hears of them
// as SetWindowPos and ShowWindow tell (WM_SIZE once, of the new state).
void TakeDesktopPlacement(HWND window, WPARAM size_kind, const RECT& rect);

// Where the window stands when neither maximised nor minimised: where a
// window shown maximised from the start is restored to.
RECT RestoredRect(HWND window);

// ---- (g) TranslateMessage ----

using KeyTranslator = BOOL (*)(const MSG* msg);
void SetKeyTranslator(KeyTranslator translator);

}  // namespace win
