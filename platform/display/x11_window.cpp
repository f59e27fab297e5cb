/*
 * Works on the X windows beneath SDL windows: tells where they stand, sets the properties a window
 * manager reads, asks for frame sizes, and moves the focus and the stacking. Functions given an
 * SDL window resolve it through Of, whose empty result means there is no X window to work on, off
 * X11 or for null. Requests go out on SDL's own connection and are flushed after a change, since
 * Xlib would otherwise keep them in its buffer. Questions about windows that may be gone run
 * inside Quietly, which swaps the process-wide error handler for their duration.
 */
#include "platform/display/x11_window.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/time.h"
#include "platform/win/window.h"

// Last: the X headers define words such as None and Bool.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace display::x11 {

namespace {

// _MOTIF_WM_HINTS: five longs, which of them count, the functions and the
// decorations.
constexpr int kMotifHintCount = 5;
constexpr unsigned long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr unsigned long kResizeFunction = 2, kMoveFunction = 4, kMinimizeFunction = 8, kMaximizeFunction = 16,
                        kCloseFunction = 32;
constexpr unsigned long kAllDecorations = 1;

struct XWindow {
  Display* display = nullptr;
  ::Window window = 0;
  explicit operator bool() const { return display && window; }
};

XWindow Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to learn which layout of the structure the caller was built with, so it
  // must be filled in before the call.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// False makes the server create a name it does not know yet, so the atom can be used for writing
// as well as for reading.
Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The one window a window property names, or 0.
::Window WindowProperty(Display* display, ::Window of, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window found = 0;
  // One 32-bit item is asked for, yet Xlib hands format 32 data back as an array of longs, the
  // size of a ::Window; that is why the cast below fits on 64-bit systems too.
  if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data)
    found = *reinterpret_cast<::Window*>(data);
  if (data) XFree(data);
  return found;
}

// What `ask` answers, its errors (an expected answer) neither logged nor
// left for later.
template <class Ask>
bool Quietly(Display* display, Ask ask) {
  // Errors arrive later than the requests that caused them. This sync delivers those of earlier
  // requests to the old handler; the one after `ask` brings in its own errors before the old
  // handler returns.
  XSync(display, False);
  XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const bool answer = ask();
  XSync(display, False);
  XSetErrorHandler(before);
  return answer;
}

// A window gone under the program's feet brings an error with each thing
// drawn to it until the program hears of it: the first few are logged.
constexpr int kLoggedErrors = 4;
// Atomic because the error handler serves the whole process and runs on whichever thread is
// reading its connection.
std::atomic<int> g_errors{0};

// Returning lets the program go on, where Xlib's default handler would end it. Errors 1 to 4 are
// logged, the fourth with the closing note; from the fifth on nothing is written.
int LogAndLetPass(Display* display, XErrorEvent* error) {
  if (++g_errors > kLoggedErrors) return 0;
  char text[128] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "display: X error %s (request %u.%u) on 0x%lx let pass%s\n", text,
               unsigned(error->request_code), unsigned(error->minor_code), error->resourceid,
               g_errors == kLoggedErrors ? "; further ones are not logged" : "");
  return 0;
}

}  // namespace

void LetErrorsPass() { XSetErrorHandler(LogAndLetPass); }

unsigned long WindowId(SDL_Window* window) { return Of(window).window; }

namespace {

// Where a window stands as the X server and the window manager tell it.
enum class Standing { kGone, kMapped, kMinimised, kWithdrawn };

// The answer starts as kGone and stays so when the attributes cannot be read. A window that is
// mapped under an unmapped parent still counts as mapped. For an unmapped one WM_STATE decides:
// IconicState means minimised, while any other state, or no such property, means withdrawn.
Standing StandingOf(const XWindow& x) {
  const Atom wm_state = Intern(x.display, "WM_STATE");
  Standing standing = Standing::kGone;
  Quietly(x.display, [&] {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, x.window, &attributes)) return false;
    standing = Standing::kMapped;
    if (attributes.map_state != IsUnmapped) return true;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long state = WithdrawnState;
    if (XGetWindowProperty(x.display, x.window, wm_state, 0, 1, False, wm_state, &type, &format, &count, &after,
                           &data) == Success &&
        type == wm_state && format == 32 && count == 1 && data)
      std::memcpy(&state, data, sizeof state);
    if (data) XFree(data);
    standing = state == IconicState ? Standing::kMinimised : Standing::kWithdrawn;
    return true;
  });
  return standing;
}

}  // namespace

bool Destroyed(SDL_Window* window) {
  const XWindow x = Of(window);
  return x && StandingOf(x) == Standing::kGone;
}

bool Withdrawn(SDL_Window* window) {
  const XWindow x = Of(window);
  return x && StandingOf(x) == Standing::kWithdrawn;
}

bool OnScreen(SDL_Window* window) {
  const XWindow x = Of(window);
  // Without an X window to ask, an existing SDL window counts as on screen.
  if (!x) return window != nullptr;
  const Standing standing = StandingOf(x);
  return standing == Standing::kMapped || standing == Standing::kMinimised;
}

void LetGoOfDestroyed(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x) return;
  XEvent unmapped{};
  unmapped.xunmap.type = UnmapNotify;
  unmapped.xunmap.display = x.display;
  unmapped.xunmap.event = x.window;
  unmapped.xunmap.window = x.window;
  // The made-up event goes to the head of Xlib's local queue, where the next reader finds it
  // first. The server takes no part, so this works for a window it no longer knows.
  XPutBackEvent(x.display, &unmapped);
}

unsigned long DestroyedWindow(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify) return 0;
  return message.msg.x11.event.xdestroywindow.window;
}

// Belongs before the window is first mapped, as window managers read these properties when they
// take a window on. A null `transient_for` leaves the window without an owner hint.
void Describe(SDL_Window* window, const WindowTraits& traits, DWORD style, SDL_Window* transient_for) {
  const XWindow x = Of(window);
  if (!x) return;
  const Atom type = Intern(x.display, traits.x_type);
  // Format 32 properties are passed as arrays of longs whatever the size of a long; an Atom is
  // one.
  XChangeProperty(x.display, x.window, Intern(x.display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  if (traits.framed) {
    // The Motif hints: which functions and how much frame (all of it).
    unsigned long functions = kMoveFunction | kCloseFunction;
    if (style & WS_THICKFRAME) functions |= kResizeFunction;
    if (style & WS_MINIMIZEBOX) functions |= kMinimizeFunction;
    if (style & WS_MAXIMIZEBOX) functions |= kMaximizeFunction;
    // The first long says that functions and decorations both count. With a sizing border and a
    // minimise box but no maximise box, functions is 4 + 32 + 2 + 8 = 46.
    const unsigned long hints[kMotifHintCount] = {kMotifFunctions | kMotifDecorations, functions, kAllDecorations, 0, 0};
    const Atom motif = Intern(x.display, "_MOTIF_WM_HINTS");
    XChangeProperty(x.display, x.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), kMotifHintCount);
  }
  if (const XWindow owner = Of(transient_for)) XSetTransientForHint(x.display, x.window, owner.window);
  if (!traits.focusable) {
    // The hints already on the window are read first, so that writing them back changes only the
    // input field.
    XWMHints* hints = XGetWMHints(x.display, x.window);
    if (!hints) hints = XAllocWMHints();
    if (hints) {
      hints->flags |= InputHint;
      hints->input = False;
      XSetWMHints(x.display, x.window, hints);
      XFree(hints);
    }
  }
  XFlush(x.display);
}

std::optional<FrameExtents> AskFrameExtents(SDL_Window* window, int wait_ms) {
  const XWindow x = Of(window);
  if (!x) return std::nullopt;
  const Atom extents = Intern(x.display, "_NET_FRAME_EXTENTS");
  XEvent ask{};
  ask.xclient.type = ClientMessage;
  ask.xclient.window = x.window;
  ask.xclient.message_type = Intern(x.display, "_NET_REQUEST_FRAME_EXTENTS");
  ask.xclient.format = 32;
  // Sent to the root window with the substructure masks, the message reaches the window manager,
  // which is the client that selects redirection there.
  XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
  XFlush(x.display);
  // The answer is read from the property, not taken from the event queue:
  // SDL reads the frame from the same property's notice.
  constexpr int kLookMs = 5;
  // The property is read at least once, even with a wait of 0, because the deadline is checked
  // only after a look.
  const ULONGLONG end = GetTickCount64() + ULONGLONG(std::max(wait_ms, 0));
  for (;;) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<FrameExtents> frame;
    if (XGetWindowProperty(x.display, x.window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4 && data) {
      long sides[4] = {};
      // The property lists left, right, top, bottom. Each item fills a long in memory, so four
      // longs are copied.
      std::memcpy(sides, data, sizeof sides);
      frame = FrameExtents{int(sides[0]), int(sides[1]), int(sides[2]), int(sides[3])};
    }
    if (data) XFree(data);
    if (frame || GetTickCount64() >= end) return frame;
    // Sleeps until the connection has something to read, but at most 5 ms. Polling takes nothing
    // off the connection, and events that come in with the next property read stay queued for SDL.
    pollfd readable{ConnectionNumber(x.display), POLLIN, 0};
    poll(&readable, 1, kLookMs);
  }
}

void MoveFrameCornerFor(SDL_Window* window, int x_place, int y_place, const FrameExtents& frame) {
  const XWindow x = Of(window);
  if (!x) return;
  // The place asked for is that of the frame's corner. With a frame 4 wide at the left and 30 high
  // at the top, a window meant for (100, 100) is moved to (96, 70), and its own corner ends at
  // (100, 100).
  XMoveWindow(x.display, x.window, x_place - frame.left, y_place - frame.top);
  XFlush(x.display);
}

void AskNoFocusWhenMapped(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x) return;
  // A user time of 0 is the value by which a window asks not to be focused when mapped, so it has
  // to be set before the window is shown.
  const long never = 0;
  XChangeProperty(x.display, x.window, Intern(x.display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&never), 1);
  XFlush(x.display);
}

void SetLegacyTitle(SDL_Window* window, const char* utf8) {
  const XWindow x = Of(window);
  if (!x || !utf8) return;
  // Plain STRING where the text is Latin-1, compound text otherwise.
  char* list[] = {const_cast<char*>(utf8)};
  XTextProperty title{};
  // Only negative results are failures. A positive one counts characters that could not be
  // converted, and the property is still made and used.
  if (Xutf8TextListToTextProperty(x.display, list, 1, XStdICCTextStyle, &title) < Success) return;
  XSetWMName(x.display, x.window, &title);
  XSetWMIconName(x.display, x.window, &title);
  XFree(title.value);
  XFlush(x.display);
}

bool WindowManagerRuns(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x) return false;
  // The window manager names a window of its own on the root and on that
  // window itself; a name left behind by one that ended names nothing alive,
  // and asking that window is an error to let pass.
  const Atom check = Intern(x.display, "_NET_SUPPORTING_WM_CHECK");
  const ::Window named = WindowProperty(x.display, DefaultRootWindow(x.display), check);
  if (!named) return false;
  // The named window must name itself as well: if the root says 0x400001, that window's own
  // property has to say 0x400001. A dead window gives an error and 0, which does not match.
  return Quietly(x.display, [&] { return WindowProperty(x.display, named, check) == named; });
}

void Focus(SDL_Window* window) {
  const XWindow x = Of(window);
  if (!x) return;
  // The X server refuses the focus to a window that is not viewable; that error goes to the
  // installed handler.
  XSetInputFocus(x.display, x.window, RevertToParent, CurrentTime);
  XFlush(x.display);
}

void Restack(std::span<SDL_Window* const> topmost_first) {
  std::vector<::Window> order;
  Display* display = nullptr;
  for (SDL_Window* w : topmost_first) {
    if (const XWindow x = Of(w)) {
      display = x.display;
      order.push_back(x.window);
    }
  }
  if (!display) return;
  // XRestackWindows leaves the first window where it is and puts the rest beneath it, so the first
  // is raised beforehand. For A, B, C this gives A on top, then B, then C. The list cannot be
  // empty here, since `display` is set only along with an entry.
  XRaiseWindow(display, order.front());
  XRestackWindows(display, order.data(), int(order.size()));
  XFlush(display);
}

void RaiseInTurn(std::span<SDL_Window* const> bottom_first) {
  Display* display = nullptr;
  for (SDL_Window* w : bottom_first) {
    if (const XWindow x = Of(w)) {
      display = x.display;
      // Each raise puts its window above all its siblings, so the last one given ends on top: A,
      // B, C leaves C highest.
      XRaiseWindow(x.display, x.window);
    }
  }
  if (display) XFlush(display);
}

}  // namespace display::x11
