// What the qorv program costs the machine, as a player runs it: started by
// the stand-in hall against the stand-in server (three bots), in a virtual
// X display of its own, measured from outside through /proc:
//   IdleAtTable     30 s at the table before the start is pressed
//                   (goal: cpu_share < 1 % of one core, rss_mb < 100)
//   IdleAtTableWithThePointerAway  the same with the pointer moved off
//                   the window (xdotool) before the 30 s
//   AutoplayedHands 60 s of hands played by the automatic play at the pace
//                   of ./run --autoplay, on a 1024x768 and on a 1280x1024
//                   screen (goal: cpu_share < 10 %, rss_mb < 100)
// cpu_share is the client's own processor time (all its threads, user and
// system) over the wall time; wakes is its context switches a second.
// With MJ_BENCH_BASELINE naming the build folder of another checkout, the
// same run measures that build's client beside this one, at the same
// time and in the same way, and the *_ratio counters give this / that:
//   MJ_BENCH_BASELINE=/work/base/build build/bench/game/bench_game_program_cost_bench
// MJ_BENCH_QUICK=1 (the smoke run of ./test) shortens every window to 2 s.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/game/program_builds.h"

namespace {

namespace fs = std::filesystem;

using bench_programs::Baseline;
using bench_programs::Build;
using bench_programs::FreePort;
using bench_programs::ThisBuild;

// A started program, ended (SIGTERM, then waited for) with this object.
class Program {
 public:
  Program(std::vector<std::string> args, const std::vector<std::string>& env, const std::string& out = "/dev/null",
          int keep_fd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (keep_fd >= 0) posix_spawn_file_actions_adddup2(&actions, keep_fd, 3);
    pid_ = bench_programs::Spawn(args, env, actions);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  pid_t pid() const { return pid_; }
  // For a program that ends by itself.
  void Wait() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void SleepMs(int ms) { usleep(useconds_t(ms) * 1000); }

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What /proc tells of a running process.
struct Usage {
  double cpu_s = 0;     // user + system time of all its threads
  double rss_mb = 0;
  long switches = 0;    // context switches of its live threads
};

Usage UsageOf(pid_t pid) {
  Usage u;
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close_paren = stat.rfind(')');
  if (close_paren == std::string::npos) return u;
  std::istringstream fields(stat.substr(close_paren + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) {
      stime = std::stol(f);
      break;
    }
  }
  u.cpu_s = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) u.rss_mb = std::stod(line.substr(6)) / 1024.0;
  std::error_code ignored;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    std::istringstream ts(ReadFile(task.path().string() + "/status"));
    for (std::string line; std::getline(ts, line);)
      if (line.find("ctxt_switches:") != std::string::npos) u.switches += std::stol(line.substr(line.find(':') + 1));
  }
  return u;
}

// One build's server, hall and client in a display of their own.
class Table {
 public:
  // `screen` is the display's size, as "1024x768".
  Table(const Build& build, bool autoplay, const std::string& screen) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    xvfb_ = std::make_unique<Program>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", screen + "x24", "-nolisten", "tcp"},
        std::vector<std::string>{}, "/dev/null", pipe_fds[1]);
    close(pipe_fds[1]);
    char number[16] = {};
    const ssize_t n = read(pipe_fds[0], number, sizeof number - 1);
    close(pipe_fds[0]);
    if (n <= 0) return;
    display_ = ":" + std::string(number, size_t(n)).substr(0, std::string(number).find('\n'));
    const std::string& display = display_;
    const int port = FreePort();
    std::vector<std::string> server{build.server, "--port", std::to_string(port), "--bots", "3", "--quiet", "--seed", "1"};
    if (autoplay) server.insert(server.end(), {"--claim-seconds", "1", "--throw-seconds", "3", "--hands", "100"});
    server_ = std::make_unique<Program>(server, std::vector<std::string>{});
    for (int i = 0; i < 200 && !Accepts(port); ++i) SleepMs(50);
    std::vector<std::string> env{"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"};
    if (autoplay) env.push_back("QORV_AUTOPLAY_HANDS=100");
    log_ = fs::temp_directory_path() / ("program_cost_" + build.name + "_" + std::to_string(getpid()) + ".log");
    hall_ = std::make_unique<Program>(
        std::vector<std::string>{build.hall, "--client", build.client, "--port", std::to_string(port), "--name", "player",
                                 "--once"},
        env, log_.string());
  }
  ~Table() {
    hall_.reset();
    if (client_ > 0) kill(client_, SIGTERM);
    server_.reset();
    xvfb_.reset();
    std::error_code ignored;
    fs::remove(log_, ignored);
  }

  // Waits until the client sits at the table and has settled.
  bool Seated() {
    for (int i = 0; i < 600; ++i) {
      if (client_ <= 0 && hall_) {
        const std::string kids = ReadFile("/proc/" + std::to_string(hall_->pid()) + "/task/" +
                                          std::to_string(hall_->pid()) + "/children");
        if (!kids.empty()) client_ = pid_t(std::stol(kids));
      }
      if (client_ > 0 && ReadFile(log_.string()).find("sent table information") != std::string::npos) {
        SleepMs(5000);  // the table's first drawing and the notices' fetches
        return true;
      }
      SleepMs(100);
    }
    return false;
  }
  pid_t client() const { return client_; }

  // Moves the display's pointer to its far corner, off the window.
  void PointerAway() {
    Program move({"/usr/bin/xdotool", "mousemove", "1279", "1023"}, {"DISPLAY=" + display_});
    move.Wait();
  }

 private:
  std::string display_;
  std::unique_ptr<Program> xvfb_, server_, hall_;
  pid_t client_ = -1;
  fs::path log_;
};

// Seats this build (and the baseline's, at the same time), then measures
// both clients over the same `window`. The pointer can only leave the
// window on a screen larger than it.
void Measure(benchmark::State& state, bool autoplay, int window_s, const std::string& screen,
             bool pointerAway = false) {
  const Build mine = ThisBuild();
  const std::unique_ptr<Build> base = Baseline();
  const char* quick = std::getenv("MJ_BENCH_QUICK");
  if (quick && *quick && *quick != '0') window_s = 2;
  for (auto _ : state) {
    Table table(mine, autoplay, screen);
    std::unique_ptr<Table> other = base ? std::make_unique<Table>(*base, autoplay, screen) : nullptr;
    if (!table.Seated() || (other && !other->Seated())) {
      state.SkipWithError("the client did not reach the table");
      return;
    }
    if (pointerAway) {
      table.PointerAway();
      if (other) other->PointerAway();
      SleepMs(1000);
    }
    const double t0 = Now();
    const Usage a0 = UsageOf(table.client()), b0 = other ? UsageOf(other->client()) : Usage{};
    SleepMs(window_s * 1000);
    const Usage a1 = UsageOf(table.client()), b1 = other ? UsageOf(other->client()) : Usage{};
    const double wall = Now() - t0;
    state.SetIterationTime(wall);
    const double share = 100.0 * (a1.cpu_s - a0.cpu_s) / wall;
    state.counters["cpu_share"] = share;
    state.counters["rss_mb"] = a1.rss_mb;
    state.counters["wakes"] = double(a1.switches - a0.switches) / wall;
    if (other) {
      const double base_share = 100.0 * (b1.cpu_s - b0.cpu_s) / wall;
      state.counters["base_cpu_share"] = base_share;
      state.counters["base_rss_mb"] = b1.rss_mb;
      state.counters["base_wakes"] = double(b1.switches - b0.switches) / wall;
      state.counters["cpu_ratio"] = base_share > 0 ? share / base_share : 0;
      state.counters["rss_ratio"] = b1.rss_mb > 0 ? a1.rss_mb / b1.rss_mb : 0;
    }
  }
}

void IdleAtTable(benchmark::State& state) { Measure(state, false, 30, "1024x768"); }
void IdleAtTableWithThePointerAway(benchmark::State& state) { Measure(state, false, 30, "1280x1024", true); }
// The screen's width and height are the arguments.
void AutoplayedHands(benchmark::State& state) {
  Measure(state, true, 60, std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}

BENCHMARK(IdleAtTable)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(IdleAtTableWithThePointerAway)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(AutoplayedHands)
    ->Args({1024, 768})
    ->Args({1280, 1024})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
