/*
 * A thread sleeps in poll on the watched descriptor, sets a flag and wakes the UI thread's queue,
 * then sleeps again until Read() is called. That second wait keeps a descriptor not yet read from
 * waking the queue over and over. Both waits also end on the stop eventfd.
 */
#include "platform/display/connection_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/win/extension.h"
#include "platform/win/messages.h"

namespace display {

namespace {

void Post(int eventfd) {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(eventfd, &one, sizeof one);
}

// Waits for `fd` or the stop descriptor; false when stopping or broken.
bool WaitFor(int fd, int stop) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) >= 0) break;
    if (errno != EINTR) return false;
  }
  // Stop wins when both are ready, so a busy connection cannot hold up the destructor's join.
  return fds[1].revents == 0;
}

}  // namespace

ConnectionWatch::ConnectionWatch(int fd, DWORD ui_thread) : fd_(fd), ui_thread_(ui_thread) {
  stop_ = eventfd(0, EFD_CLOEXEC);
  read_ = eventfd(0, EFD_CLOEXEC);
  if (fd_ < 0 || stop_ < 0 || read_ < 0) return;
  watcher_ = std::thread([this] { Run(); });
}

ConnectionWatch::~ConnectionWatch() {
  if (watcher_.joinable()) {
    Post(stop_);
    watcher_.join();
  }
  for (int fd : {stop_, read_})
    if (fd >= 0) close(fd);
}

void ConnectionWatch::Read() { Post(read_); }

void ConnectionWatch::Run() {
  for (;;) {
    if (!WaitFor(fd_, stop_)) return;
    // Set before the wake, so that a pump woken by it finds the flag.
    readable_.store(true, std::memory_order_release);
    win::WakeQueue(ui_thread_, QS_INPUT);
    // A broken connection stays readable: the pump finds it so, once.
    if (!WaitFor(read_, stop_)) return;
    // Reading resets the counter, or the next wait on it would return at once.
    uint64_t count;
    [[maybe_unused]] ssize_t n = read(read_, &count, sizeof count);
  }
}

}  // namespace display
