// Bounds SDL's wait for a window's mapping. SDL, asked to show a window,
// waits for the X server to tell it the window was mapped, without end; a
// window manager that stopped or ended between the map request and the
// mapping never maps it, and the interface thread would stay in that wait.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace display::x11 {

// Watches one show of `window`, from its making to its end: once `wait_ms`
// pass with the window still unmapped, the watch tells SDL's wait, on a
// connection of its own, that the window was mapped, and the show returns.
// The window then stays off the screen until a window manager maps it.
// Does nothing off X11.
class MapWatch {
 public:
  MapWatch(SDL_Window* window, int wait_ms);
  ~MapWatch();
  MapWatch(const MapWatch&) = delete;
  MapWatch& operator=(const MapWatch&) = delete;

  // Whether the watch had to end SDL's wait.
  bool EndedTheWait();

 private:
  void Watch(int wait_ms);

  std::string display_name_;
  unsigned long window_ = 0;
  std::mutex lock_;
  std::condition_variable done_;
  bool shown_ = false;           // under lock_
  bool ended_the_wait_ = false;  // under lock_
  std::thread watcher_;
};

}  // namespace display::x11
