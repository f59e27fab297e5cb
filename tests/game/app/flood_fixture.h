// What the whole-program floods share: a stand-in server whose table
// plays a long hand (the own chair draws and throws turn after turn), a
// clock of when each request reached it, a prober of the program's main
// window, and the qorv program started by the hall, playing on its own,
// at its first quiet turn. A flood test sends its messages while the
// program waits for a draw and sees when the throw comes. Loopback only.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/table_relay.h"
#include "peers/gameserver/table/seat_table.h"
#include "platform/core/events.h"
#include "platform/core/handles.h"
#include "platform/core/le_bytes.h"
#include "platform/core/time.h"
#include "support/pace.h"
#include "support/piped_program.h"
#include "support/process_counts.h"
#include "support/seat_table_server.h"
#include "tests/game/app/hostile_program.h"
#include "tests/game/app/program_table.h"

namespace qorv_test {

// The own chair deals and throws first; nobody's hand is near a win, so
// the own chair draws and throws turn after turn.
inline constexpr const char* kLongHand = R"(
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

inline constexpr uint32_t kDrawRequest = 229000;
inline constexpr uint32_t kThrowRequest = 221080;
inline constexpr uint32_t kChat = 201210;
inline constexpr uint32_t kHandResult = 211080;
inline constexpr int kFlood = 10000;
inline constexpr uint32_t kWatcher = 1002;

// Automatic play throws two ticks of the turn clock after the draw. The
// ticks are timer messages, which come a little after their time.
inline constexpr uint32_t kThrowDueMs = 2000;
inline constexpr uint32_t kTickSlackMs = 100;

// The figures of the plain build on a quiet machine; a test scales them by
// the program's pace (support/pace.h), measured from its start to the table.
inline constexpr uint32_t kQuietLateMs = 1000;
inline constexpr uint32_t kQuietProbeMs = 100;
// At most one probe in this many may answer later than the probe time.
inline constexpr int kLateProbesInAHundred = 20;
inline constexpr uint32_t kQuietCloseMs = 2000;
// The chat keeps a bounded history: the program's memory after 10,000
// lines stays near what it held before them. The sanitizer's allocator
// keeps freed memory back, so the bound holds in the plain build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMeasuresTheProgramsOwnMemory = false;
#else
inline constexpr bool kMeasuresTheProgramsOwnMemory = true;
#endif
inline constexpr long kChatSlackKb = 50 * 1024;
// Past this a request is not merely late: the program is stuck. A flood
// waits that much longer again, to tell how long it stalled the program.
inline constexpr uint32_t kGiveUpMs = 20000;
inline constexpr uint32_t kStalledMs = 100000;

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
  // Probes slower than `slow_ms` are listed, those slower than `late_ms`
  // counted.
  Prober(uint32_t window, ULONGLONG start, uint32_t slow_ms, uint32_t late_ms)
      : window_(window),
        start_(start),
        slow_ms_(slow_ms),
        late_ms_(late_ms),
        stop_(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this] {
      constexpr DWORD kPauseMs = 20;
      do {
        const ULONGLONG asked = GetTickCount64();
        const qorv_test::ProbeAnswer answer = qorv_test::ProbeWindow(window_, 1000);
        std::lock_guard<std::mutex> hold(lock_);
        if (!answer.answered) ++unanswered_;
        if (answer.ms > late_ms_) ++late_;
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
  int late() const { return late_; }
  int probes() const { return probes_; }
  // "asked:ms" of each slow or unanswered probe.
  const std::string& slow() const { return slow_; }

 private:
  uint32_t window_;
  ULONGLONG start_;
  uint32_t slow_ms_;
  uint32_t late_ms_;
  HANDLE stop_;
  std::thread thread_;
  std::mutex lock_;
  uint32_t slowest_ = 0;
  int unanswered_ = 0;
  int late_ = 0;
  int probes_ = 0;
  std::string slow_;
};

inline unsigned long long Ms(ULONGLONG ms) { return ms; }

// A chat notification from the watcher: `text` at byte 48, cut to the 61
// bytes a chat line holds.
inline std::vector<uint8_t> ChatRecord(const std::string& text) {
  std::vector<uint8_t> record(128, 0);
  StoreLe32(record.data(), kWatcher);
  std::copy_n(text.begin(), std::min<size_t>(text.size(), 61), record.begin() + 48);
  return record;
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

  // The figures above at the program's pace.
  uint32_t LateMs() const { return pace.Ms(kQuietLateMs); }
  uint32_t ProbeMs() const { return pace.Ms(kQuietProbeMs); }
  uint32_t CloseMs() const { return pace.Ms(kQuietCloseMs); }

  testsupport::Pace pace;
  gameserver::GameServer server{{}, RoomyLimits()};
  RequestClock* clock = nullptr;
  std::map<uint32_t, size_t> taken;
  // Starts the program through the hall and plays to its first quiet
  // turn: the deal shown, the own throw, a draw and a throw again. Then
  // `window` is the program's main window and `start_kb` what it holds.
  // The hall gives the program `extra_args` and `extra_env` besides its own.
  void StartToAQuietTurn(const std::vector<std::string>& extra_args = {},
                         const std::vector<std::string>& extra_env = {}) {
    const ULONGLONG launched = GetTickCount64();
    std::vector<std::string> args = HallArgs(server.port(), 1001, 0), env = {"QORV_AUTOPLAY_HANDS=endless"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    hall = std::make_unique<testsupport::PipedProgram>(MJ_HALL_PROGRAM, args, env, pace.Ms(kStartWaitMs));
    ASSERT_TRUE(hall->Started());
    ASSERT_TRUE(hall->WaitForLine("sent table information")) << hall->Seen();
    const ULONGLONG started = Next(kStartRequest, pace.Ms(kStartWaitMs));
    ASSERT_NE(started, 0u) << hall->Seen();
    pace.Note(started - launched, kQuietStartMs);
    pace.Print("the start");
    window = AnnouncedGameWindow(hall->Seen());
    ASSERT_NE(window, 0u) << hall->Seen();
    const ProbeAnswer first = ProbeWindow(window, pace.Ms(1000));
    ASSERT_TRUE(first.answered);
    client = first.process_id;
    ASSERT_NE(Next(kThrowRequest, pace.Ms(kStartWaitMs)), 0u) << hall->Seen();
    start_kb = testsupport::ResidentKb(int(client));
    const ULONGLONG drawn = Next(kDrawRequest, pace.Ms(5000));
    ASSERT_NE(drawn, 0u);
    const ULONGLONG thrown = Next(kThrowRequest, pace.Ms(5000));
    ASSERT_NE(thrown, 0u);
    std::printf("quiet turn: throw %llu ms after the draw\n", Ms(thrown - drawn));
  }

  // Marks when a step of the test came, in ms from `begun`, to tell
  // where a slow probe fell.
  void Step(const char* what) { steps += std::string(" ") + what + ":" + std::to_string(GetTickCount64() - begun); }

  // At the next draw, sends kFlood chat lines of the watcher that `line`
  // writes, as fast as the server can; then waits for the throw. Answers
  // how long after the draw the throw came (a failure past kGiveUpMs; 0
  // when it did not come within kStalledMs either) and what the program
  // holds then.
  struct Throw {
    ULONGLONG after_draw_ms = 0;
    long resident_kb = 0;
  };
  Throw ChatFloodAtADraw(const char* name, std::string (*line)(int)) {
    std::vector<std::vector<uint8_t>> bodies;
    for (int i = 0; i < kFlood; ++i) bodies.push_back(ChatRecord(line(i)));
    const ULONGLONG drawn = Next(kDrawRequest, pace.Ms(5000));
    EXPECT_NE(drawn, 0u) << "no draw before the " << name << " lines";
    if (!drawn) return {};
    Step(name);
    const ULONGLONG sent_ms = Send(kChat, bodies);
    ULONGLONG thrown = Next(kThrowRequest, pace.Ms(kGiveUpMs));
    if (!thrown) {
      ADD_FAILURE() << "no throw " << pace.Ms(kGiveUpMs) << " ms after " << kFlood << " " << name << " lines";
      thrown = Next(kThrowRequest, kStalledMs);
      if (!thrown) return {};
    }
    const Throw result{thrown - drawn, testsupport::ResidentKb(int(client))};
    std::printf("%s chat: %d lines sent in %llu ms; throw %llu ms after the draw (due at %u); %ld kB resident (%ld "
                "at the first throw)\n",
                name, kFlood, Ms(sent_ms), Ms(result.after_draw_ms), kThrowDueMs, result.resident_kb, start_kb);
    return result;
  }

  // The window answered every probe within a second, and nearly all of
  // them within the probe time: a loaded machine may keep the odd probe, or the
  // program, off the processor a little longer.
  void ExpectAnsweredThroughout(Prober& prober) {
    prober.Stop();
    std::printf("%d probes, %d over %u ms, the slowest answered in %u ms; slow ones (asked:ms)%s; steps%s\n",
                prober.probes(), prober.late(), ProbeMs(), prober.slowest(), prober.slow().c_str(), steps.c_str());
    EXPECT_EQ(prober.unanswered(), 0) << "asked:ms" << prober.slow() << "; steps" << steps;
    EXPECT_LE(prober.late() * kLateProbesInAHundred, prober.probes() * 100)
        << "asked:ms" << prober.slow() << "; steps" << steps;
  }

  // The hall goes: answers how long the program took to follow.
  ULONGLONG CloseThroughTheHall() {
    const ULONGLONG closing = GetTickCount64();
    EXPECT_TRUE(hall->Say("close"));
    EXPECT_TRUE(hall->WaitForLine("client exited with code 0")) << hall->Seen();
    const ULONGLONG closed_ms = GetTickCount64() - closing;
    client = 0;
    std::printf("closed in %llu ms\n", Ms(closed_ms));
    return closed_ms;
  }

  std::unique_ptr<testsupport::PipedProgram> hall;
  uint32_t window = 0;
  uint32_t client = 0;  // the client's process
  long start_kb = 0;
  ULONGLONG begun = 0;  // when the floods began
  std::string steps;
};


}  // namespace qorv_test
