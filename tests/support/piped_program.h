// A program started by a test with its standard input and output on pipes:
// the test writes command lines and waits, bounded in time, for lines of
// its output. Standard error stays the test's, unless the test asks for it
// among the output lines (it then also takes the log lines of the programs
// this one starts). The program is ended (SIGTERM) if the test did not wait
// for its exit.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/time.h"

extern char** environ;

namespace testsupport {

class PipedProgram {
 public:
  // Starts `program` with `args` and this process's environment, plus the
  // "NAME=value" entries of `extra_env`; each wait for its output lasts at
  // most `wait_ms`. With `error_too`, standard error joins the output.
  PipedProgram(const std::string& program, std::vector<std::string> args, std::vector<std::string> extra_env = {},
               uint32_t wait_ms = 10000, bool error_too = false)
      : wait_ms_(wait_ms) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) == 0 && pipe2(out, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, in[0], 0);
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      if (error_too) posix_spawn_file_actions_adddup2(&actions, out[1], 2);
      args.insert(args.begin(), program);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      // The extra entries replace this process's entries of the same names.
      std::vector<char*> env;
      for (auto& e : extra_env) env.push_back(e.data());
      for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const bool replaced = std::any_of(extra_env.begin(), extra_env.end(), [&](const std::string& x) {
          const size_t name = x.find('=');
          return entry.substr(0, entry.find('=')) == std::string_view(x).substr(0, name);
        });
        if (!replaced) env.push_back(*e);
      }
      env.push_back(nullptr);
      if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
      posix_spawn_file_actions_destroy(&actions);
    }
    for (int fd : {in[0], out[1]})
      if (fd >= 0) close(fd);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~PipedProgram() {
    for (int fd : {stdin_, stdout_})
      if (fd >= 0) close(fd);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  bool Started() const { return pid_ > 0; }

  // Sends the program a signal; false once it has been reaped.
  bool Signal(int signal) { return pid_ > 0 && !reaped_ && kill(pid_, signal) == 0; }

  // One line to its standard input. A program that has ended fails the
  // write, without the signal that would end the test.
  bool Say(const std::string& line) {
    const std::string text = line + "\n";
    sigset_t pipe_signal, old;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &old);
    const ssize_t n = write(stdin_, text.data(), text.size());
    if (n < 0 && errno == EPIPE) {
      const timespec none{0, 0};
      sigtimedwait(&pipe_signal, nullptr, &none);  // the pending signal goes, unseen
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return n == ssize_t(text.size());
  }

  // Waits for a line containing `what` that no earlier wait took, in
  // whatever order the lines came. False at the end of the output or when
  // the wait (or `ms`, when given) runs out.
  bool WaitForLine(const std::string& what, uint32_t ms = 0) {
    const ULONGLONG deadline = GetTickCount64() + (ms ? ms : wait_ms_);
    for (;;) {
      for (auto& [line, taken] : lines_) {
        if (!taken && line.find(what) != std::string::npos) return taken = true;
      }
      if (!ReadSome(deadline)) return false;
    }
  }

  // Takes in what the program writes for `ms`, for later waits.
  void ReadFor(uint32_t ms) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    while (ReadSome(deadline)) {
    }
  }

  // The exit code once the output has ended, within the wait; else -1.
  int ExitCode() {
    const ULONGLONG deadline = GetTickCount64() + wait_ms_;
    while (ReadSome(deadline)) {
    }
    if (!ended_) return -1;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Every line read so far, for failure messages.
  const std::string& Seen() const { return seen_; }

 private:
  // False at the end of the output or at the deadline.
  bool ReadSome(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    if (ended_ || now >= deadline) return false;
    pollfd watch{stdout_, POLLIN, 0};
    if (poll(&watch, 1, int(deadline - now)) <= 0) return false;
    char chunk[512];
    const ssize_t n = read(stdout_, chunk, sizeof chunk);
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    buffer_.append(chunk, size_t(n));
    for (size_t end; (end = buffer_.find('\n')) != std::string::npos; buffer_.erase(0, end + 1)) {
      lines_.emplace_back(buffer_.substr(0, end), false);
      seen_ += lines_.back().first + "\n";
    }
    return true;
  }

  const uint32_t wait_ms_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  bool reaped_ = false;
  bool ended_ = false;
  std::string buffer_;
  std::vector<std::pair<std::string, bool>> lines_;  // with "taken"
  std::string seen_;
};

}  // namespace testsupport
