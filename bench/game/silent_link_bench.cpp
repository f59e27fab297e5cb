// How the hall's messages to the qorv program fare while another local
// process holds connections to the program's windows that send nothing (or
// trickle a request that never ends): the program started by the stand-in
// hall against the stand-in server (three bots), headless; every 500 ms the
// hall is told to post a message to the program's main window or to send it
// one (`post 0`, `send-clear 99`), and its log says whether each went
// through and when. Counters per run:
//   asked, delivered   the hall's messages, and those that reached the program
//   delivered_share    delivered / asked
//   worst_ms           the longest from the command to the hall's line
// Args: the number of connections, and 1 for trickling ones. With
// MJ_BENCH_BASELINE naming the build folder of another checkout, the same
// runs measure that build's programs beside this one's, in the same way:
//   MJ_BENCH_BASELINE=/work/old/build build/bench/game/bench_game_silent_link_bench
// Each run lasts 30 s (2 s with MJ_BENCH_QUICK=1).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/game/program_builds.h"
#include "platform/core/time.h"

namespace {

using bench_programs::Build;
using bench_programs::FreePort;

std::vector<Build> Builds() {
  std::vector<Build> builds{bench_programs::ThisBuild()};
  if (auto baseline = bench_programs::Baseline()) builds.push_back(*baseline);
  return builds;
}

// A started program with its standard input and output on pipes; ended
// (SIGTERM, then waited for) with this object.
class Piped {
 public:
  Piped(std::vector<std::string> args, const std::vector<std::string>& env) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_ = bench_programs::Spawn(args, env, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~Piped() {
    close(in_);
    close(out_);
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Piped(const Piped&) = delete;
  Piped& operator=(const Piped&) = delete;

  bool Say(const std::string& line) {
    const std::string text = line + "\n";
    return write(in_, text.data(), text.size()) == ssize_t(text.size());
  }

  // The next line that holds `what`, within `ms`.
  std::optional<std::string> LineWith(const std::string& what, uint32_t ms) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
      for (size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (line.find(what) != std::string::npos) return line;
      }
      const ULONGLONG now = GetTickCount64();
      pollfd watch{out_, POLLIN, 0};
      if (now >= deadline || poll(&watch, 1, int(deadline - now)) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, size_t(n));
    }
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

void Siege(benchmark::State& state, const Build& build) {
  const size_t count = size_t(state.range(0));
  const bool trickle = state.range(1) != 0;
  const uint32_t window_ms = std::getenv("MJ_BENCH_QUICK") ? 2000 : 30000;
  constexpr uint32_t kEveryMs = 500;
  constexpr uint32_t kToldWithinMs = 10000;  // the hall's longest wait is 5 s
  for (auto _ : state) {
    const int port = FreePort();
    Piped server({build.server, "--port", std::to_string(port), "--bots", "3", "--quiet", "--seed", "1"}, {});
    Piped hall({build.hall, "--client", build.client, "--port", std::to_string(port), "--once"},
               {"SDL_AUDIODRIVER=dummy", "DISPLAY="});
    const std::optional<std::string> announced = hall.LineWith("game window ", 60000);
    if (!announced || !hall.LineWith("sent table information", 60000)) {
      state.SkipWithError("the program did not come up");
      return;
    }
    const uint32_t window = uint32_t(std::stoul(announced->substr(announced->find("game window ") + 12)));
    std::optional<Piped> peers;
    if (count > 0) {
      peers.emplace(std::vector<std::string>{MJ_SILENT_LINK_PEER, std::to_string(window), std::to_string(count),
                                             trickle ? "trickle" : ""},
                    std::vector<std::string>{});
      peers->LineWith("made ", 5000);  // all made, or as many as the program lets wait
    }
    int asked = 0, delivered = 0;
    ULONGLONG worst = 0;
    const ULONGLONG end = GetTickCount64() + window_ms;
    for (ULONGLONG next = GetTickCount64(); next < end; next += kEveryMs) {
      const ULONGLONG now = GetTickCount64();
      if (now < next) std::this_thread::sleep_for(std::chrono::milliseconds(next - now));  // the pace
      const bool post = asked % 2 == 0;
      const ULONGLONG said = GetTickCount64();
      if (!hall.Say(post ? "post 0" : "send-clear 99")) break;
      ++asked;
      const std::optional<std::string> told =
          hall.LineWith(post ? "message 0x0 to window" : "kind 99 of 0 bytes in clear", kToldWithinMs);
      worst = std::max(worst, GetTickCount64() - said);
      if (told && told->find(post ? "posted" : "sent") != std::string::npos) ++delivered;
    }
    state.counters["asked"] = asked;
    state.counters["delivered"] = delivered;
    state.counters["delivered_share"] = asked ? double(delivered) / asked : 0;
    state.counters["worst_ms"] = double(worst);
  }
}

const bool registered = [] {
  // The smoke run of ./test tries one of them.
  const std::vector<std::vector<int64_t>> args =
      std::getenv("MJ_BENCH_QUICK") ? std::vector<std::vector<int64_t>>{{200}, {1}}
                                    : std::vector<std::vector<int64_t>>{{0, 20, 200, 2000}, {0, 1}};
  for (const Build& build : Builds()) {
    benchmark::RegisterBenchmark(("SilentLinkConnections/" + build.name).c_str(),
                                 [build](benchmark::State& state) { Siege(state, build); })
        ->ArgsProduct(args)
        ->ArgNames({"connections", "trickle"})
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
