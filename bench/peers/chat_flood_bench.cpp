// What watchers who come and go get through to a seated player as chat:
// the stand-in server program (three bots, the player in chair 0, all on
// loopback) while each watcher enters, sends five lines, waits for them to
// be handled, leaves and enters again, as himself or under a fresh id.
// Reported per case: lines sent, lines that reached the player, the
// watchers' comings and the seconds they took.
//   build/bench/peers/bench_peers_chat_flood_bench
// With MJ_BENCH_BASELINE naming the build folder of another checkout, the
// same run measures that build's server after this one's, in the same way
// (the base_* counters):
//   MJ_BENCH_BASELINE=/work/old/build build/bench/peers/bench_peers_chat_flood_bench
// MJ_BENCH_QUICK=1 (the smoke run of ./test) makes the comings few.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/peers/gameserver/raw_client.h"

extern char** environ;

namespace {

using gameserver_test::FreePort;
using gameserver_test::RawClient;

constexpr uint32_t kPlayer = 1001;
constexpr int kLinesPerComing = 5;
constexpr uint32_t kChat = 201210;

int Comings() { return std::getenv("MJ_BENCH_QUICK") ? 5 : 200; }

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The server program on `port`, ended with this object. (The whole-program
// benchmarks' helpers in bench/game/program_builds.h take the system's
// socket headers, which do not mix with the stand-in sockets of the raw
// client.)
class ServerProgram {
 public:
  ServerProgram(const std::string& path, int port) {
    std::vector<std::string> args{path, "--port", std::to_string(port), "--bots", "3", "--seed", "1", "--quiet"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ServerProgram() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ServerProgram(const ServerProgram&) = delete;
  ServerProgram& operator=(const ServerProgram&) = delete;

 private:
  pid_t pid_ = -1;
};

// A body of `bytes` bytes that starts with the user's id (a head naming
// chair 0 of table 0 of room 0, as the enter record below does).
std::vector<uint8_t> HeadOf(uint32_t user, size_t bytes) {
  std::vector<uint8_t> b(bytes, 0);
  StoreLe32(b.data(), user);
  return b;
}

std::vector<uint8_t> EnterRecord(uint32_t user, bool watching) {
  std::vector<uint8_t> b = HeadOf(user, 208);
  StoreLe32(b.data() + 56, watching ? 1 : 0);
  return b;
}

// Reads until the answer of the client's last request; false when the
// connection ended first.
bool AwaitAnswer(RawClient& c) {
  for (auto m = c.Read(); m; m = c.Read())
    if (m->type == 2) return true;
  return false;
}

struct Flood {
  int sent = 0, relayed = 0, comings = 0;
  double seconds = 0;
};

// `watchers` come and go `Comings()` times each, as themselves or under a
// fresh id each time, while the player counts the lines that reach him.
Flood Measure(const std::string& server_path, int watchers, bool fresh_ids) {
  Flood flood;
  const int port = FreePort();
  ServerProgram server(server_path, port);
  std::unique_ptr<RawClient> player;
  for (int i = 0; i < 200 && !(player && player->connected()); ++i) {
    if (i) usleep(50 * 1000);
    player = std::make_unique<RawClient>(port);
  }
  if (!player->connected()) return flood;
  player->Hello(21, gameserver_test::kGreeting);
  player->Request(200110, EnterRecord(kPlayer, false), true);
  if (!AwaitAnswer(*player)) return flood;
  player->Request(201160, HeadOf(kPlayer, 32), false);

  std::atomic<bool> flooding{true};
  std::thread listener([&] {
    while (flooding)
      if (auto m = player->Read(100)) flood.relayed += m->code == kChat;
    // Everything relayed was queued before the answer to this.
    player->Request(201001, {}, true);
    for (auto m = player->Read(); m && m->type != 2; m = player->Read()) flood.relayed += m->code == kChat;
  });
  const int comings = Comings();
  std::atomic<int> sent{0}, came{0};
  const double start = Now();
  std::vector<std::thread> threads;
  for (int w = 0; w < watchers; ++w)
    threads.emplace_back([&, w] {
      for (int k = 0; k < comings; ++k) {
        const uint32_t user = 2001 + uint32_t(w) + (fresh_ids ? 100 * uint32_t(k + 1) : 0);
        RawClient watcher(port);
        watcher.Hello(21, gameserver_test::kGreeting);
        watcher.Request(200110, EnterRecord(user, true), true);
        if (!AwaitAnswer(watcher)) return;
        ++came;
        std::vector<uint8_t> line = HeadOf(user, 128);
        const std::string text = "flood " + std::to_string(k);
        std::copy(text.begin(), text.end(), line.begin() + 48);
        for (int n = 0; n < kLinesPerComing; ++n) watcher.Request(kChat, line, false);
        sent += kLinesPerComing;
        watcher.Request(201001, {}, true);
        AwaitAnswer(watcher);
      }
    });
  for (auto& t : threads) t.join();
  flood.seconds = Now() - start;
  flooding = false;
  listener.join();
  flood.sent = sent;
  flood.comings = came;
  return flood;
}

void ReconnectingWatchers(benchmark::State& state) {
  const int watchers = int(state.range(0));
  const bool fresh_ids = state.range(1) != 0;
  const char* baseline = std::getenv("MJ_BENCH_BASELINE");
  for (auto _ : state) {
    const Flood now = Measure(MJ_SERVER_PROGRAM, watchers, fresh_ids);
    state.SetIterationTime(now.seconds);
    state.counters["sent"] = now.sent;
    state.counters["relayed"] = now.relayed;
    state.counters["comings"] = now.comings;
    state.counters["seconds"] = now.seconds;
    if (baseline && *baseline) {
      const Flood base = Measure(std::string(baseline) + "/peers/gameserver/mj_gameserver", watchers, fresh_ids);
      state.counters["base_sent"] = base.sent;
      state.counters["base_relayed"] = base.relayed;
      state.counters["base_comings"] = base.comings;
      state.counters["base_seconds"] = base.seconds;
    }
  }
}

// Watchers, and whether each coming takes a fresh id.
BENCHMARK(ReconnectingWatchers)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({6, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
