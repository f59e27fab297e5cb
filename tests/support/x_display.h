// A virtual X display of the test's own (Xvfb on a free display number) for
// whole-program tests: a program started with its DISPLAY shows its real
// SDL window there, the test clicks it through xdotool and takes pictures
// of the screen with Pillow, as a player's eyes and mouse would. A window
// manager (openbox) may run on it too. The servers end with the object.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

class XDisplay {
 public:
  static constexpr const char* kServer = "/usr/bin/Xvfb";
  static constexpr const char* kPointer = "/usr/bin/xdotool";
  static constexpr const char* kPython = "/usr/bin/python3";
  static constexpr const char* kWindowManager = "/usr/bin/openbox";

  // Whether the three programs are there (scripts/setup installs them).
  static bool Available() { return access(kServer, X_OK) == 0 && access(kPointer, X_OK) == 0 && HasPillow(); }

  XDisplay(int width, int height) {
    int ready[2];
    if (pipe(ready) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);  // Xvfb writes its display number there
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {kServer, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, kServer, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && poll(&wait, 1, kStartMs) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(ready[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~XDisplay() {
    if (window_manager_ > 0) kill(window_manager_, SIGCONT);  // a stopped one would not hear the end
    for (pid_t pid : {window_manager_, pid_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool Started() const { return !name_.empty(); }
  // ":N", the DISPLAY of programs that show their windows here.
  const std::string& Name() const { return name_; }

  // Starts openbox on the display; it manages the windows once it has
  // named itself on the root window (_NET_SUPPORTING_WM_CHECK).
  bool StartWindowManager() {
    if (name_.empty() || window_manager_ > 0 || access(kWindowManager, X_OK) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {kWindowManager, "--sm-disable"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> own = {"DISPLAY=" + name_};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) own.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : own) env.push_back(e.data());
    env.push_back(nullptr);
    if (posix_spawn(&window_manager_, kWindowManager, &actions, nullptr, argv.data(), env.data()) != 0)
      window_manager_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    return window_manager_ > 0;
  }

  // Stops the window manager where it stands, as a hung one: a window
  // asked to be mapped waits for it.
  bool StopWindowManager() const { return window_manager_ > 0 && kill(window_manager_, SIGSTOP) == 0; }

  bool Click(int x, int y, int button = 1) const {
    return Run(kPointer, {"mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
  }
  // Two clicks within the window manager's double-click time.
  bool DoubleClick(int x, int y) const {
    return Run(kPointer, {"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2", "--delay",
                          std::to_string(kDoubleClickGapMs), "1"});
  }
  // The left button held from one place to another, by way of the middle,
  // at a hand's pace: a window manager takes a press and motion that come
  // all at once for a click.
  bool Drag(int x, int y, int to_x, int to_y) const {
    const std::string pause = kHandPace;
    return Run(kPointer, {"mousemove", std::to_string(x), std::to_string(y), "sleep", pause, "mousedown", "1",
                          "sleep", pause, "mousemove", std::to_string((x + to_x) / 2), std::to_string((y + to_y) / 2),
                          "sleep", pause, "mousemove", std::to_string(to_x), std::to_string(to_y), "sleep", pause,
                          "mouseup", "1"});
  }
  bool MovePointer(int x, int y) const { return Run(kPointer, {"mousemove", std::to_string(x), std::to_string(y)}); }
  // A key by its X name ("Escape").
  bool Key(const std::string& name) const { return Run(kPointer, {"key", name}); }
  // Text typed key by key into the window with the keyboard focus.
  bool Type(const std::string& text) const { return Run(kPointer, {"type", "--delay", "30", text}); }
  // Another client destroys the window, or unmaps it, as a desktop's tool may.
  bool DestroyWindow(unsigned long window) const { return Run(kPointer, {"windowclose", std::to_string(window)}); }
  bool UnmapWindow(unsigned long window) const { return Run(kPointer, {"windowunmap", std::to_string(window)}); }
  // The whole screen as a PNG file.
  bool Shot(const std::string& path) const {
    return Run(kPython, {"-c", "import sys\nfrom PIL import ImageGrab\nImageGrab.grab(xdisplay=sys.argv[1]).save(sys.argv[2])",
                         name_, path});
  }

 private:
  static constexpr int kStartMs = 10000;
  static constexpr int kDoubleClickGapMs = 80;  // well inside openbox's 500
  static constexpr const char* kHandPace = "0.2";  // seconds between the steps of a drag

  static bool HasPillow() {
    return access(kPython, X_OK) == 0 && RunWith(kPython, {"-c", "import PIL.ImageGrab"}, {});
  }
  bool Run(const char* program, std::vector<std::string> args) const {
    return RunWith(program, std::move(args), "DISPLAY=" + name_);
  }
  // Runs the program to its end; true when it ended with 0.
  static bool RunWith(const char* program, std::vector<std::string> args, const std::string& display) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> own;
    if (!display.empty()) own.push_back(display);
    for (char** e = environ; *e; ++e)
      if (display.empty() || std::string(*e).rfind("DISPLAY=", 0) != 0) own.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : own) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), env.data()) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  pid_t pid_ = -1;
  pid_t window_manager_ = -1;
  std::string name_;
};

}  // namespace testsupport
