// What one stand-in server process holds and plays:
//  - 1,000 idle greeted sessions: the server's heap memory per session,
//    beside the same 1,000 loopback connections held by a bare accept loop
//    (the baseline: what the descriptors and the clients cost alone);
//  - 250 tables of four bots playing at full speed on one core: hands per
//    second, beside one table playing alone (the baseline).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <malloc.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/table/bot_table.h"

namespace {

constexpr int kIdleSessions = 1000;
constexpr int kTables = 250;

// Heap bytes in use: resident pages would hide what a second round takes
// from memory the first one freed.
long HeapBytes() { return long(mallinfo2().uordblks); }

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void SendHello(int fd) {
  static const char kHello[] = "\x15\0\0\0Hello! Game Channel.";
  [[maybe_unused]] ssize_t n = send(fd, kHello, 4 + 21, 0);
}

void BM_IdleSessions(benchmark::State& state) {
  gameserver::GameServer server;
  server.Start(0);
  for (auto _ : state) {
    const long before = HeapBytes();
    std::vector<int> clients;
    for (int i = 0; i < kIdleSessions; ++i) {
      clients.push_back(Connect(server.port()));
      SendHello(clients.back());
    }
    server.WaitForSessions(kIdleSessions, 10000);
    // A request through every session, so each has read its hello.
    server.Notify(211030, std::vector<uint8_t>(20));
    const long held = HeapBytes() - before;
    state.counters["bytes_per_session"] = double(held) / kIdleSessions;
    for (int fd : clients) close(fd);
    server.WaitForSessions(0, 10000);
  }
}

// The baseline: the same connections accepted and held by a loop that
// keeps nothing but the descriptors.
void BM_IdleConnectionsBare(benchmark::State& state) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listener, 1024);
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  for (auto _ : state) {
    const long before = HeapBytes();
    std::vector<int> clients, accepted;
    for (int i = 0; i < kIdleSessions; ++i) {
      clients.push_back(Connect(ntohs(a.sin_port)));
      SendHello(clients.back());
      accepted.push_back(accept(listener, nullptr, nullptr));
    }
    state.counters["bytes_per_session"] = double(HeapBytes() - before) / kIdleSessions;
    for (int fd : clients) close(fd);
    for (int fd : accepted) close(fd);
  }
  close(listener);
}

void PlayHands(benchmark::State& state, int tables) {
  std::vector<std::unique_ptr<gameserver::BotTable>> all;
  for (int t = 0; t < tables; ++t) all.push_back(std::make_unique<gameserver::BotTable>(t, 1000u + uint32_t(t)));
  gameserver::HandOutcome outcome;
  int64_t hands = 0;
  for (auto _ : state) {
    for (auto& table : all) {
      table->PlayHand(outcome);
      ++hands;
    }
  }
  state.counters["hands_per_s"] = benchmark::Counter(double(hands), benchmark::Counter::kIsRate);
}

void BM_BotTables(benchmark::State& state) { PlayHands(state, kTables); }
void BM_OneBotTable(benchmark::State& state) { PlayHands(state, 1); }

BENCHMARK(BM_IdleConnectionsBare)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleSessions)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneBotTable)->MinTime(1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BotTables)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
