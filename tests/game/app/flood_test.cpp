// The qorv program, started by the hall and playing its hand on its own,
// flooded by a hostile server with messages it must take: 10,000 chat lines
// of a watcher, plain and then with markup, each flood sent as fast as the
// server can, and then one hand result sent 10,000 times. After each flood
// the program's next play request comes within a second of when it is due,
// its main window answers a probe within 100 ms throughout, and it leaves
// within two seconds when the hall goes. Loopback only.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/rules/game_records.h"
#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/table_relay.h"
#include "peers/gameserver/table/seat_table.h"
#include "platform/core/events.h"
#include "platform/core/handles.h"
#include "platform/core/le_bytes.h"
#include "platform/core/time.h"
#include "support/piped_program.h"
#include "support/process_counts.h"
#include "support/seat_table_server.h"
#include "tests/game/app/hostile_program.h"
#include "tests/game/app/program_table.h"

namespace {

// The own chair deals and throws first; nobody's hand is near a win, so
// the own chair draws and throws turn after turn.
constexpr const char* kLongHand = R"(
hand
banker 0
dice 3 4
wild 114
chair 0 0 11 22 40 51 62 80 91 102 108 113 116 124 132
chair 1 1 12 23 41 52 63 81 92 103 109 117 125 133
chair 2 2 13 24 42 53 64 82 93 104 110 118 126 134
chair 3 3 14 25 43 54 65 83 94 105 111 119 127 135
draws 4 15 26 44 55 66 84 95 106 112 120 128 6 17 28
)";

constexpr uint32_t kDrawRequest = 229000;
constexpr uint32_t kThrowRequest = 221080;
constexpr uint32_t kChat = 201210;
constexpr uint32_t kHandResult = 211080;
constexpr int kFlood = 10000;
constexpr uint32_t kWatcher = 1002;

// Automatic play throws two ticks of the turn clock after the draw. The
// ticks are timer messages, which come a little after their time.
constexpr uint32_t kThrowDueMs = 2000;
constexpr uint32_t kTickSlackMs = 100;

// The figures hold for the program's own build. The address sanitizer's
// build takes each message several times longer (its markup flood about
// three seconds where the plain build takes half of one): there they are
// scaled.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t kSlowdown = 6;
#else
constexpr uint32_t kSlowdown = 1;
#endif
constexpr uint32_t kLateMs = 1000 * kSlowdown;
constexpr uint32_t kProbeMs = 100 * kSlowdown;
constexpr uint32_t kCloseMs = 2000 * kSlowdown;
// The chat keeps a bounded history: the program's memory after 10,000
// lines stays near what it held before them. The sanitizer's allocator
// keeps freed memory back, so the bound holds in the plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresTheProgramsOwnMemory = false;
#else
constexpr bool kMeasuresTheProgramsOwnMemory = true;
#endif
constexpr long kChatSlackKb = 50 * 1024;
// Past this a request is not merely late: the program is stuck.
constexpr uint32_t kGiveUpMs = 20000;

// When each request reached the server, in the order they came.
class RequestClock : public gameserver::GameModule {
 public:
  bool OnRequest(gameserver::Session&, const gameserver::Request&) override { return false; }
  void Observe(gameserver::Session&, const gameserver::Request& request) override {
    std::lock_guard<std::mutex> hold(lock_);
    arrivals_[request.code].push_back(GetTickCount64());
  }
  // The arrival of the n-th request of `code` (from 0), or 0.
  ULONGLONG Arrival(uint32_t code, size_t n) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = arrivals_.find(code);
    return it != arrivals_.end() && n < it->second.size() ? it->second[n] : 0;
  }

 private:
  mutable std::mutex lock_;
  std::map<uint32_t, std::vector<ULONGLONG>> arrivals_;
};

// Probes the main window every few milliseconds on a thread of its own;
// keeps the slowest answer and when the slow ones came (ms from `start`).
class Prober {
 public:
  Prober(uint32_t window, ULONGLONG start, uint32_t slow_ms)
      : window_(window), start_(start), slow_ms_(slow_ms), stop_(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this] {
      constexpr DWORD kPauseMs = 20;
      do {
        const ULONGLONG asked = GetTickCount64();
        const qorv_test::ProbeAnswer answer = qorv_test::ProbeWindow(window_, 1000);
        std::lock_guard<std::mutex> hold(lock_);
        if (!answer.answered) ++unanswered_;
        slowest_ = std::max(slowest_, answer.ms);
        if (answer.ms > slow_ms_ || !answer.answered)
          slow_ += " " + std::to_string(asked - start_) + ":" + std::to_string(answer.ms);
        ++probes_;
      } while (WaitForSingleObject(stop_, kPauseMs) == WAIT_TIMEOUT);
    });
  }
  ~Prober() { Stop(); }
  void Stop() {
    if (!thread_.joinable()) return;
    SetEvent(stop_);
    thread_.join();
    CloseHandle(stop_);
  }
  // After Stop.
  uint32_t slowest() const { return slowest_; }
  int unanswered() const { return unanswered_; }
  int probes() const { return probes_; }
  // "asked:ms" of each slow or unanswered probe.
  const std::string& slow() const { return slow_; }

 private:
  uint32_t window_;
  ULONGLONG start_;
  uint32_t slow_ms_;
  HANDLE stop_;
  std::thread thread_;
  std::mutex lock_;
  uint32_t slowest_ = 0;
  int unanswered_ = 0;
  int probes_ = 0;
  std::string slow_;
};

unsigned long long Ms(ULONGLONG ms) { return ms; }

std::vector<uint8_t> ChatRecord(const std::string& text) {
  std::vector<uint8_t> record(128, 0);
  StoreLe32(record.data(), kWatcher);
  std::copy_n(text.begin(), std::min<size_t>(text.size(), 61), record.begin() + 48);
  return record;
}

std::string PlainLine(int i) {
  char text[64];
  std::snprintf(text, sizeof text, "第%d句: 快点出牌吧,大家都在等你呢", i);
  return text;
}

// Three runs of their own formats a line: colours all different, sizes,
// effects and faces turning over. They ask for 32 fonts, as many as the
// font engine keeps made at once.
std::string MarkupLine(int i) {
  static const int kTwips[] = {120, 180, 240, 300};
  static const char* const kEffects[] = {"", "b", "i", "u"};
  static const char* const kFaces[] = {"宋体", "黑体"};
  char text[64];
  std::snprintf(text, sizeof text, "<s=%d,c=%d,e=%s,f=%s,>第%d句<c=%d>快点<>出牌", kTwips[i % 4],
                (i * 7919) % 0x1000000, kEffects[(i / 4) % 4], kFaces[(i / 16) % 2], i, (i * 104729) % 0x1000000);
  return text;
}

std::vector<uint8_t> HandResult() {
  HandResultRecord result;
  const int32_t silver[] = {-10, 30, -10, -10};
  for (int chair = 0; chair < 4; ++chair) StoreLe32(result.bytes().data() + 320 + 4 * chair, uint32_t(silver[chair]));
  return std::vector<uint8_t>(result.bytes().begin(), result.bytes().end());
}

class Flood : public ::testing::Test {
 protected:
  void SetUp() override {
    gameserver::SeatTable::Settings settings;
    settings.seed = 7;
    ASSERT_NO_FATAL_FAILURE(testsupport::AddSeatTable(server, settings, kLongHand));
    auto clock_module = std::make_unique<RequestClock>();
    clock = clock_module.get();
    server.AddModule(std::move(clock_module));
    server.AddModule(std::make_unique<gameserver::TableRelay>(server));
    ASSERT_TRUE(server.Start(0));
  }
  void TearDown() override {
    server.Stop();
    // A client that did not leave is still busy: nothing else ends it.
    if (client && ::kill(pid_t(client), 0) == 0) ::kill(pid_t(client), SIGKILL);
  }

  static gameserver::ServerLimits RoomyLimits() {
    gameserver::ServerLimits limits;
    limits.sendCapBytes = 256u << 20;  // the floods, whole, whatever the client has read
    return limits;
  }

  // Waits for the next request of `code` and answers when it reached the
  // server, or 0 when it did not come within `wait_ms`.
  ULONGLONG Next(uint32_t code, uint32_t wait_ms) {
    if (!server.WaitForRequest(code, int(wait_ms))) return 0;
    server.RunOnLoop([] {});  // the clock module has seen it too
    return clock->Arrival(code, taken[code]++);
  }

  // Sends `body` kFlood times and answers how long that took.
  ULONGLONG Send(uint32_t code, const std::vector<std::vector<uint8_t>>& bodies) {
    const ULONGLONG start = GetTickCount64();
    for (int i = 0; i < kFlood; ++i) server.Notify(code, bodies[size_t(i) % bodies.size()]);
    return GetTickCount64() - start;
  }

  gameserver::GameServer server{{}, RoomyLimits()};
  RequestClock* clock = nullptr;
  std::map<uint32_t, size_t> taken;
  uint32_t client = 0;  // the client's process
};

TEST_F(Flood, FloodsOfLegalMessagesDoNotStallThePlayersTable) {
  testsupport::PipedProgram hall(MJ_HALL_PROGRAM, qorv_test::HallArgs(server.port(), 1001, 0),
                                 {"QORV_AUTOPLAY_HANDS=endless"}, 30000);
  ASSERT_TRUE(hall.Started());
  ASSERT_TRUE(hall.WaitForLine("sent table information")) << hall.Seen();
  ASSERT_NE(Next(qorv_test::kStartRequest, 30000), 0u) << hall.Seen();
  const uint32_t window = qorv_test::AnnouncedGameWindow(hall.Seen());
  ASSERT_NE(window, 0u) << hall.Seen();
  const qorv_test::ProbeAnswer first = qorv_test::ProbeWindow(window, 1000);
  ASSERT_TRUE(first.answered);
  client = first.process_id;

  // The deal is shown and the own chair throws; then a quiet turn.
  ASSERT_NE(Next(kThrowRequest, 30000), 0u) << hall.Seen();
  const long start_kb = testsupport::ResidentKb(int(client));
  ULONGLONG drawn = Next(kDrawRequest, 5000);
  ASSERT_NE(drawn, 0u);
  ULONGLONG thrown = Next(kThrowRequest, 5000);
  ASSERT_NE(thrown, 0u);
  std::printf("quiet turn: throw %llu ms after the draw\n", Ms(thrown - drawn));

  // From the floods on, the window is probed all the time.
  const ULONGLONG begun = GetTickCount64();
  Prober prober(window, begun, kProbeMs / 2);
  // When each step came, in ms from `begun`, to tell where a slow probe fell.
  std::string steps;
  auto step = [&](const char* what) { steps += std::string(" ") + what + ":" + std::to_string(GetTickCount64() - begun); };

  struct ChatFlood {
    const char* name;
    std::string (*line)(int);
  };
  for (const ChatFlood& flood : {ChatFlood{"plain", PlainLine}, ChatFlood{"markup", MarkupLine}}) {
    SCOPED_TRACE(flood.name);
    std::vector<std::vector<uint8_t>> bodies;
    for (int i = 0; i < kFlood; ++i) bodies.push_back(ChatRecord(flood.line(i)));
    drawn = Next(kDrawRequest, 5000);
    ASSERT_NE(drawn, 0u);
    step(flood.name);
    const ULONGLONG sent_ms = Send(kChat, bodies);
    thrown = Next(kThrowRequest, kGiveUpMs);
    ASSERT_NE(thrown, 0u) << "no throw " << kGiveUpMs << " ms after " << kFlood << " " << flood.name << " lines";
    const long kb = testsupport::ResidentKb(int(client));
    std::printf("%s chat: %d lines sent in %llu ms; throw %llu ms after the draw (due at %u); %ld kB resident\n",
                flood.name, kFlood, Ms(sent_ms), Ms(thrown - drawn), kThrowDueMs, kb);
    EXPECT_LE(thrown - drawn, kThrowDueMs + kLateMs + kTickSlackMs);
    if (kMeasuresTheProgramsOwnMemory && flood.line == PlainLine) {
      EXPECT_LE(kb, start_kb + kChatSlackKb);
    }
  }

  // A hand result, sent again and again: the first ends the hand, and the
  // program asks for the next one.
  drawn = Next(kDrawRequest, 5000);
  ASSERT_NE(drawn, 0u);
  step("results");
  const ULONGLONG results_at = GetTickCount64();
  const ULONGLONG sent_ms = Send(kHandResult, {HandResult()});
  const ULONGLONG started = Next(qorv_test::kStartRequest, kGiveUpMs);
  ASSERT_NE(started, 0u) << "no start " << kGiveUpMs << " ms after " << kFlood << " results";
  std::printf("results: %d sent in %llu ms; start %llu ms after the first; %ld kB resident (%ld at the first throw)\n",
              kFlood, Ms(sent_ms), Ms(started - results_at), testsupport::ResidentKb(int(client)), start_kb);
  EXPECT_LE(started - results_at, kLateMs);

  prober.Stop();
  std::printf("%d probes, the slowest answered in %u ms; slow ones (asked:ms)%s; steps%s\n", prober.probes(),
              prober.slowest(), prober.slow().c_str(), steps.c_str());
  EXPECT_EQ(prober.unanswered(), 0) << "asked:ms" << prober.slow() << "; steps" << steps;
  EXPECT_LE(prober.slowest(), kProbeMs) << "asked:ms" << prober.slow() << "; steps" << steps;

  // The hall goes: the client follows at once.
  const ULONGLONG closing = GetTickCount64();
  ASSERT_TRUE(hall.Say("close"));
  ASSERT_TRUE(hall.WaitForLine("client exited with code 0")) << hall.Seen();
  const ULONGLONG closed_ms = GetTickCount64() - closing;
  client = 0;
  std::printf("closed in %llu ms\n", Ms(closed_ms));
  EXPECT_LE(closed_ms, kCloseMs);
}

}  // namespace
