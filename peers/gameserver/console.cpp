/*
 * Waits for either a line on standard input or a stop signal. The signal handler sets a flag and
 * writes to a pipe, and Next polls that pipe together with the input. The flag and the pipe belong
 * to the whole process, so only one Console can exist at a time.
 */
#include "peers/gameserver/console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

std::atomic<bool> g_stopped{false};
int g_wake[2] = {-1, -1};  // the handler writes, the wait reads

void OnStopSignal(int) {
  g_stopped = true;
  // Wakes poll even when the signal lands between the flag test and the wait.
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_wake[1], &byte, 1);
}

}  // namespace

Console::Console() {
  // Non-blocking, so the handler can't hang on a full pipe.
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

Console::~Console() {
  // Default handling returns before the pipe closes, so the handler can't write to a closed
  // descriptor.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  for (int& fd : g_wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

bool Console::Stopped() { return g_stopped; }

Console::Event Console::Next(std::string& line) {
  for (;;) {
    if (g_stopped) return Event::kStop;
    // One read may bring several lines; they are handed out one per call before waiting again.
    if (const size_t end = pending_.find('\n'); end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return Event::kLine;
    }
    // poll ignores a negative descriptor, so after the input ends only a signal ends the wait.
    pollfd watch[2] = {{g_wake[0], POLLIN, 0}, {input_open_ ? STDIN_FILENO : -1, POLLIN, 0}};
    if (poll(watch, 2, -1) < 0) {
      if (errno == EINTR) continue;
      input_open_ = false;  // nothing left to wait on but the flag
      continue;
    }
    if (watch[0].revents) continue;  // the flag says it
    if (!watch[1].revents) continue;
    char chunk[4096];
    const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
    if (n > 0) {
      pending_.append(chunk, size_t(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The input ended: a last line without its newline still counts.
      input_open_ = false;
      if (!pending_.empty()) pending_ += '\n';
    }
  }
}
