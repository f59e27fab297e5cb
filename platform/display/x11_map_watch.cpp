#include "platform/display/x11_map_watch.h"

// Last: the X headers define words such as None and Bool.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace display::x11 {

MapWatch::MapWatch(SDL_Window* window, int wait_ms) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  display_name_ = DisplayString(info.info.x11.display);
  window_ = info.info.x11.window;
  watcher_ = std::thread([this, wait_ms] { Watch(wait_ms); });
}

MapWatch::~MapWatch() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    shown_ = true;
  }
  done_.notify_one();
  if (watcher_.joinable()) watcher_.join();
}

bool MapWatch::EndedTheWait() {
  std::lock_guard<std::mutex> hold(lock_);
  return ended_the_wait_;
}

void MapWatch::Watch(int wait_ms) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    if (done_.wait_for(hold, std::chrono::milliseconds(wait_ms), [&] { return shown_; })) return;
  }
  // A connection of its own: SDL's is inside the wait, on the other thread.
  Display* display = XOpenDisplay(display_name_.c_str());
  if (!display) return;
  XWindowAttributes attributes;
  // Mapped by now, or gone: SDL hears the mapping itself, or its wait is
  // not for this window any more.
  const bool unmapped = XGetWindowAttributes(display, window_, &attributes) && attributes.map_state == IsUnmapped;
  if (unmapped) {
    {
      // Before the news: the show may return as soon as it is sent.
      std::lock_guard<std::mutex> hold(lock_);
      ended_the_wait_ = true;
    }
    XEvent mapped{};
    mapped.xmap.type = MapNotify;
    mapped.xmap.event = window_;
    mapped.xmap.window = window_;
    XSendEvent(display, window_, False, StructureNotifyMask, &mapped);
    XSync(display, False);
  }
  XCloseDisplay(display);
}

}  // namespace display::x11
