// What an X server shows, read through a connection of the test's own: the
// mapped windows that say what they are (_NET_WM_WINDOW_TYPE), whom they
// stand above (WM_TRANSIENT_FOR), where they are on the screen and how they
// are stacked, and which holds the keyboard focus. Include it last: the X headers define words such as None and
// Bool.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <string>
#include <vector>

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
};

}  // namespace testsupport
