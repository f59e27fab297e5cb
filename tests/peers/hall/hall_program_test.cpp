// The hall program as ./run and the end-to-end tests use it: started with
// its options, scripted on standard input, read on standard output.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/time.h"

extern char** environ;

namespace {

constexpr uint32_t kWaitMs = 10000;

// The program's options and output are UTF-8, whatever this file is compiled to.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class HallProgram {
 public:
  explicit HallProgram(std::vector<std::string> args) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    args.insert(args.begin(), MJ_HALL_PROGRAM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, MJ_HALL_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~HallProgram() {
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Started() const { return pid_ > 0; }

  void Say(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(stdin_, text.data(), text.size()), ssize_t(text.size()));
  }

  // Waits for a line containing `what` that no earlier wait took, in
  // whatever order the lines came. False at the end of the output or after
  // kWaitMs.
  bool WaitForLine(const std::string& what) {
    const ULONGLONG deadline = GetTickCount64() + kWaitMs;
    for (;;) {
      for (auto& [line, taken] : lines_) {
        if (!taken && line.find(what) != std::string::npos) return taken = true;
      }
      const ULONGLONG now = GetTickCount64();
      if (now >= deadline) return false;
      pollfd watch{stdout_, POLLIN, 0};
      if (poll(&watch, 1, int(deadline - now)) <= 0) return false;
      char chunk[512];
      const ssize_t n = read(stdout_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, size_t(n));
      for (size_t end; (end = buffer_.find('\n')) != std::string::npos; buffer_.erase(0, end + 1)) {
        lines_.emplace_back(buffer_.substr(0, end), false);
        seen_ += lines_.back().first + "\n";
      }
    }
  }

  // The exit code once the output has ended (within kWaitMs), else -1.
  int ExitCode() {
    while (WaitForLine("\x01never\x01")) {
    }
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& Seen() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  bool reaped_ = false;
  std::string buffer_;
  std::vector<std::pair<std::string, bool>> lines_;  // with "taken"
  std::string seen_;
};

TEST(HallProgram, LaunchesTheClientAndRunsItsScript) {
  HallProgram hall({"--once", "--client", MJ_HALL_CLIENT_PEER, "--user", "1001", "--table", "2", "--chair", "3",
                    "--port", "21500", "--title", Utf8(u8"第三桌")});
  ASSERT_TRUE(hall.Started());
  ASSERT_TRUE(hall.WaitForLine("launch record: 1|127.0.0.1|1|")) << hall.Seen();
  EXPECT_NE(hall.Seen().find("|0|1001|2|3|0|0|" + Utf8(u8"第三桌") + "|21500"), std::string::npos) << hall.Seen();
  ASSERT_TRUE(hall.WaitForLine("game window")) << hall.Seen();
  ASSERT_TRUE(hall.WaitForLine("sent table information (4 players, 0 watchers): answered 1")) << hall.Seen();
  ASSERT_TRUE(hall.WaitForLine("relay 4")) << hall.Seen();

  hall.Say("watcher 3001 1");
  ASSERT_TRUE(hall.WaitForLine("sent player detail of user 3001: answered 3001")) << hall.Seen();
  hall.Say("send 4 0102");
  ASSERT_TRUE(hall.WaitForLine("watcher joined of 2 bytes: answered 0")) << hall.Seen();
  hall.Say("no such command");
  ASSERT_TRUE(hall.WaitForLine("bad command: no such command")) << hall.Seen();

  hall.Say("close");
  ASSERT_TRUE(hall.WaitForLine("status kind 2: window ")) << hall.Seen();
  EXPECT_NE(hall.Seen().find("user 1001 table 2 chair 3 watching 0 lost 0 game 1"), std::string::npos)
      << hall.Seen();
  ASSERT_TRUE(hall.WaitForLine("client exited with code 0")) << hall.Seen();
  EXPECT_EQ(hall.ExitCode(), 0) << hall.Seen();
}

TEST(HallProgram, RefusesBadOptions) {
  HallProgram hall({"--chair", "two"});
  ASSERT_TRUE(hall.Started());
  EXPECT_EQ(hall.ExitCode(), 2);
}

}  // namespace
