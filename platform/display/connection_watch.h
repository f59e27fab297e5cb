// Wakes the UI thread when the display connection has something to read,
// so that the SDL pump need not look every few milliseconds: an idle
// window costs no wake-ups. After each wake the watch waits until the pump
// has read the connection before it looks again.
#pragma once

#include <atomic>
#include <thread>

#include "platform/core/wintypes.h"

namespace display {

class ConnectionWatch {
 public:
  // Watches descriptor `fd` for the thread `ui_thread`; Running() is false
  // when the watch could not start.
  ConnectionWatch(int fd, DWORD ui_thread);
  ~ConnectionWatch();
  ConnectionWatch(const ConnectionWatch&) = delete;
  ConnectionWatch& operator=(const ConnectionWatch&) = delete;

  bool Running() const { return watcher_.joinable(); }
  // On the UI thread: true when the connection became readable since the
  // last call; the caller then reads it and calls Read().
  bool TakeReadable() { return readable_.exchange(false, std::memory_order_acq_rel); }
  void Read();

 private:
  void Run();

  int fd_;
  DWORD ui_thread_;
  int stop_ = -1;  // eventfd: the watch ends
  int read_ = -1;  // eventfd: the pump has read the connection
  std::atomic<bool> readable_{false};
  std::thread watcher_;
};

}  // namespace display
