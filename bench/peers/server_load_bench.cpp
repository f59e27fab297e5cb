// What one stand-in server process holds and plays:
//  - 1,000 idle greeted sessions: the server's heap memory per session,
//    beside the same 1,000 loopback connections held by a bare accept loop
//    (the baseline: what the descriptors and the clients cost alone);
//  - 250 tables of four bots playing at full speed on one core: hands per
//    second, beside one table playing alone (the baseline);
//  - the same 250 tables as seat tables of the server, each hand dealt and
//    played on the event loop's thread: hands per second through the
//    loop, beside the bare bot tables (the baseline).
// Run pinned to one core: taskset -c 2 build/bench/peers/bench_peers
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
#include "peers/gameserver/table/seat_table.h"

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

// Every iteration asks the loop to deal each table its next hand, which
// its bots play to the end there and then.
void BM_SeatTablesOnLoop(benchmark::State& state) {
  gameserver::GameServer server;
  std::vector<gameserver::SeatTable*> tables;
  for (int t = 0; t < kTables; ++t) {
    gameserver::SeatTable::Settings settings;
    settings.bots = 4;
    settings.seed = 1000u + uint32_t(t);
    auto table = std::make_unique<gameserver::SeatTable>(server, settings);
    tables.push_back(table.get());
    server.AddModule(std::move(table));
  }
  server.Start(0);
  auto played = [&] {
    int64_t hands = 0;
    server.RunOnLoop([&] {
      for (auto* table : tables) hands += table->handsPlayed();
    });
    return hands;
  };
  const int64_t before = played();
  for (auto _ : state)
    server.RunOnLoop([&] {
      for (auto* table : tables) table->PlayOn();
    });
  state.counters["hands_per_s"] = benchmark::Counter(double(played() - before), benchmark::Counter::kIsRate);
  server.Stop();
}
void BM_OneBotTable(benchmark::State& state) { PlayHands(state, 1); }

BENCHMARK(BM_IdleConnectionsBare)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleSessions)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneBotTable)->MinTime(1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BotTables)->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeatTablesOnLoop)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
