// What an X server shows, read through a connection of the test's own: the
// mapped windows that say what they are (_NET_WM_WINDOW_TYPE), whom they
// stand above (WM_TRANSIENT_FOR), where they are on the screen and how they
// are stacked, which holds the keyboard focus and which the window manager
// holds active, what a window's title, window manager state and frame are,
// and whether a window's program and the window manager have caught up with
// what came before. Include it last: the X headers define words such as
// None and Bool.
#pragma once

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/time.h"
// Last: the X headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {

class XWindows {
 public:
  struct Shown {
    ::Window window = 0;
    std::string type;  // the _NET_WM_WINDOW_TYPE atom's name
    ::Window transient_for = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // on the screen; right and bottom past the last pixel
    int stacked = -1;  // its place among the root's children, the bottom one first
    bool unmanaged = false;  // override-redirect: no window manager frames or moves it
    int width() const { return right - left; }
    int height() const { return bottom - top; }
  };

  explicit XWindows(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~XWindows() {
    if (display_) XCloseDisplay(display_);
  }
  XWindows(const XWindows&) = delete;
  XWindows& operator=(const XWindows&) = delete;

  bool Connected() const { return display_ != nullptr; }

  // A window manager has named itself on the root window.
  bool WindowManagerRuns() {
    return Forgiving([&] {
      const ::Window named = WindowProperty(Root(), Intern("_NET_SUPPORTING_WM_CHECK"));
      return named && WindowProperty(named, Intern("_NET_SUPPORTING_WM_CHECK")) == named;
    });
  }

  // Every mapped window with a type, the window manager's frames looked into.
  std::vector<Shown> Windows() {
    return Forgiving([&] { return Collected(); });
  }

  // The mapped windows of one type ("_NET_WM_WINDOW_TYPE_TOOLTIP").
  std::vector<Shown> OfType(const std::string& type) {
    std::vector<Shown> of;
    for (const Shown& w : Windows())
      if (w.type == type) of.push_back(w);
    return of;
  }

  // The window with the keyboard focus.
  ::Window Focus() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
  }

  // The window the window manager says is active (_NET_ACTIVE_WINDOW).
  ::Window ActiveWindow() {
    return Forgiving([&] { return WindowProperty(Root(), Intern("_NET_ACTIVE_WINDOW")); });
  }

  // The window's program answers a ping (_NET_WM_PING) within `wait_ms`:
  // it has read what came before it and done what that asked of the
  // display.
  bool Ping(::Window w, int wait_ms) {
    const ::Atom protocols = Intern("WM_PROTOCOLS"), ping = Intern("_NET_WM_PING");
    const long token = ++asked_;
    XSelectInput(display_, Root(), SubstructureNotifyMask);  // the answer goes to the root
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = w;
    ask.xclient.message_type = protocols;
    ask.xclient.format = 32;
    ask.xclient.data.l[0] = long(ping);
    ask.xclient.data.l[1] = token;
    ask.xclient.data.l[2] = long(w);
    XSendEvent(display_, w, False, NoEventMask, &ask);
    const bool answered = Awaited(wait_ms, [&](const XEvent& e) {
      return e.type == ClientMessage && e.xclient.message_type == protocols && e.xclient.data.l[0] == long(ping) &&
             e.xclient.data.l[1] == token;
    });
    XSelectInput(display_, Root(), NoEventMask);
    return answered;
  }

  // The window manager has handled all that reached it before, and what
  // that brought it back (the news of a focus it moved): it answers two
  // requests of a window's frame (_NET_REQUEST_FRAME_EXTENTS), one after
  // the other, within `wait_ms` each.
  bool WindowManagerCaughtUp(int wait_ms) {
    for (int round = 0; round < 2; ++round) {
      XSetWindowAttributes attributes{};
      const ::Window probe = XCreateWindow(display_, Root(), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                           CopyFromParent, 0, &attributes);
      XSelectInput(display_, probe, PropertyChangeMask);
      XEvent ask{};
      ask.xclient.type = ClientMessage;
      ask.xclient.window = probe;
      ask.xclient.message_type = Intern("_NET_REQUEST_FRAME_EXTENTS");
      ask.xclient.format = 32;
      XSendEvent(display_, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
      const ::Atom extents = Intern("_NET_FRAME_EXTENTS");
      const bool answered = Awaited(wait_ms, [&](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == probe && e.xproperty.atom == extents;
      });
      XDestroyWindow(display_, probe);
      XSync(display_, False);
      if (!answered) return false;
    }
    return true;
  }

  // The title as a legacy tool reads it (WM_NAME: STRING is Latin-1,
  // COMPOUND_TEXT the X standard's), in UTF-8.
  std::string LegacyTitle(::Window w) {
    return Forgiving([&] {
      XTextProperty property{};
      std::string title;
      if (!XGetWMName(display_, w, &property)) return title;
      if (property.encoding == XA_STRING) {
        for (unsigned long i = 0; i < property.nitems; ++i) {
          const unsigned char c = property.value[i];
          if (c < 0x80) {
            title.push_back(char(c));
          } else {
            title.push_back(char(0xC0 | c >> 6));
            title.push_back(char(0x80 | (c & 0x3F)));
          }
        }
      } else if (property.encoding == Intern("COMPOUND_TEXT")) {
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) >= Success && count > 0) title = list[0];
        if (list) XFreeStringList(list);
      }
      XFree(property.value);
      return title;
    });
  }

  // The title the window gives the window manager (_NET_WM_NAME, UTF-8).
  std::string Title(::Window w) {
    return Forgiving([&] {
      const std::vector<unsigned char> bytes = Property(w, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8);
      return std::string(bytes.begin(), bytes.end());
    });
  }

  // The window manager's state of the window (_NET_WM_STATE), by atom names.
  std::vector<std::string> States(::Window w) {
    return Forgiving([&] {
      std::vector<std::string> names;
      const std::vector<unsigned char> bytes = Property(w, Intern("_NET_WM_STATE"), XA_ATOM, 32);
      for (size_t at = 0; at + sizeof(long) <= bytes.size(); at += sizeof(long)) {
        long atom = 0;
        std::memcpy(&atom, bytes.data() + at, sizeof atom);
        if (char* name = XGetAtomName(display_, ::Atom(atom))) {
          names.emplace_back(name);
          XFree(name);
        }
      }
      return names;
    });
  }

  // The window manager's frame round the window (_NET_FRAME_EXTENTS).
  struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
  };
  Extents FrameExtents(::Window w) {
    return Forgiving([&] {
      Extents e;
      const std::vector<unsigned char> bytes = Property(w, Intern("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32);
      if (bytes.size() < 4 * sizeof(long)) return e;
      long sides[4] = {};
      std::memcpy(sides, bytes.data(), sizeof sides);
      e = Extents{int(sides[0]), int(sides[1]), int(sides[2]), int(sides[3])};
      return e;
    });
  }

  // Where the window is on the screen now, mapped or not.
  Shown Placed(::Window w) {
    return Forgiving([&] {
      Shown shown;
      shown.window = w;
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, w, &attributes)) return shown;
      ::Window child = 0;
      XTranslateCoordinates(display_, w, Root(), 0, 0, &shown.left, &shown.top, &child);
      shown.right = shown.left + attributes.width;
      shown.bottom = shown.top + attributes.height;
      return shown;
    });
  }

  // Whether the window stands inside the window manager's frame round it
  // (true when it has none). A window manager sizes the frame and the
  // window one after the other (the frame last when the window grows, first
  // when it shrinks), so in between a look at the window alone sees a place
  // and size that belong to neither state.
  bool InsideItsFrame(::Window w) {
    return Forgiving([&] {
      ::Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display_, w, &root, &parent, &children, &count)) return false;
      if (children) XFree(children);
      if (!parent || parent == root) return true;
      XWindowAttributes inner, frame;
      if (!XGetWindowAttributes(display_, w, &inner) || !XGetWindowAttributes(display_, parent, &frame)) return false;
      return inner.x >= 0 && inner.y >= 0 && inner.x + inner.width + 2 * inner.border_width <= frame.width &&
             inner.y + inner.height + 2 * inner.border_width <= frame.height;
    });
  }

  // The largest mapped window of a type, if any.
  std::optional<Shown> Largest(const std::string& type) {
    std::optional<Shown> largest;
    for (const Shown& w : OfType(type))
      if (!largest || w.width() * w.height() > largest->width() * largest->height()) largest = w;
    return largest;
  }

 private:
  ::Window Root() const { return DefaultRootWindow(display_); }

  // Runs `look` with the errors about windows that go meanwhile ignored: a
  // window may go while it is looked at.
  template <class Look>
  auto Forgiving(Look look) -> decltype(look()) {
    XSync(display_, False);
    XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    auto result = look();
    XSync(display_, False);
    XSetErrorHandler(before);
    return result;
  }

  // Waits up to `wait_ms` for an event that `wanted` takes, dropping the
  // others.
  template <class Wanted>
  bool Awaited(int wait_ms, Wanted wanted) {
    XFlush(display_);
    const ULONGLONG end = GetTickCount64() + ULONGLONG(std::max(wait_ms, 0));
    for (;;) {
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (wanted(e)) return true;
      }
      const ULONGLONG now = GetTickCount64();
      if (now >= end) return false;
      pollfd readable{ConnectionNumber(display_), POLLIN, 0};
      poll(&readable, 1, int(end - now));
    }
  }

  std::vector<Shown> Collected() {
    std::vector<Shown> found;
    ::Window root_back = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, Root(), &root_back, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) Collect(children[i], int(i), 0, found);
    if (children) XFree(children);
    return found;
  }
  ::Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

  ::Window WindowProperty(::Window of, ::Atom property) {
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window found = 0;
    if (XGetWindowProperty(display_, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
      found = *reinterpret_cast<::Window*>(data);
    if (data) XFree(data);
    return found;
  }

  // A property's items of `type` and `format` (8 or 32; 32-bit items come
  // as longs), as bytes; empty when it is missing or of another type.
  std::vector<unsigned char> Property(::Window w, ::Atom property, ::Atom type, int format) {
    ::Atom got_type = 0;
    int got_format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned char> bytes;
    constexpr long kMostLongs = 1024;
    if (XGetWindowProperty(display_, w, property, 0, kMostLongs, False, type, &got_type, &got_format, &count, &after,
                           &data) == Success &&
        got_type == type && got_format == format && data)
      bytes.assign(data, data + count * (format == 32 ? sizeof(long) : 1));
    if (data) XFree(data);
    return bytes;
  }

  std::string TypeOf(::Window w) {
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display_, w, Intern("_NET_WM_WINDOW_TYPE"), 0, 1, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_ATOM && format == 32 && count >= 1 && data) {
      if (char* text = XGetAtomName(display_, *reinterpret_cast<::Atom*>(data))) {
        name = text;
        XFree(text);
      }
    }
    if (data) XFree(data);
    return name;
  }

  // `w` and, a few levels down (a frame holds its window), its children.
  void Collect(::Window w, int stacked, int depth, std::vector<Shown>& found) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, w, &attributes) || attributes.map_state != IsViewable) return;
    if (std::string type = TypeOf(w); !type.empty()) {
      Shown shown;
      shown.window = w;
      shown.type = type;
      shown.stacked = stacked;
      shown.unmanaged = attributes.override_redirect;
      XGetTransientForHint(display_, w, &shown.transient_for);
      ::Window child = 0;
      XTranslateCoordinates(display_, w, Root(), 0, 0, &shown.left, &shown.top, &child);
      shown.right = shown.left + attributes.width;
      shown.bottom = shown.top + attributes.height;
      found.push_back(shown);
      return;
    }
    constexpr int kDeepest = 3;
    if (depth >= kDeepest) return;
    ::Window root_back = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, w, &root_back, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) Collect(children[i], stacked, depth + 1, found);
    if (children) XFree(children);
  }

  Display* display_;
  long asked_ = 0;  // the last ping's token
};

}  // namespace testsupport
