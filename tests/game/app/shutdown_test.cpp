// The qorv program, started by the hall at a table whose server holds its
// answer to the program's throw for 9.5 seconds: the user-interface thread
// waits for the answer (ten seconds at most) and looks at no message
// meanwhile. Asked to end then by SIGTERM, the program is gone within two
// seconds, by the signal. The hall's close is taken up once the wait is
// over: the program leaves the table and ends as a close ends it. A player
// who closed the window in a hand and answered that he stays plays on
// through such a wait, and leaves at his later close. Loopback only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "platform/core/time.h"
#include "platform/win/shutdown_watch.h"
#include "support/pace.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "support/temp_folder.h"
#include "support/x_display.h"
#include "tests/game/app/hostile_program.h"
#include "tests/game/app/program_table.h"
// Last: the X headers.
#include "support/x_windows.h"

namespace {

constexpr uint32_t kThrowRequest = 221080;
constexpr uint32_t kLeaveRequest = 201120;
// Less than the ten seconds the program waits for it.
constexpr int kHoldMs = 9500;
constexpr uint32_t kHallWaitMs = 60000;
constexpr uint32_t kBusyProbeMs = 500;
constexpr ULONGLONG kEndMs = 2000;

class ProgramShutdown : public ::testing::Test {
 protected:
  void SetUp() override {
    shots_dir = qorv_test::ProgramShotFolder(shots);
    server.HoldRequests(kThrowRequest, kHoldMs);
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server, qorv_test::kOwnTurnHand));
  }
  void TearDown() override { server.Stop(); }

  // The hall starts the program, which plays on its own until its first
  // throw, and then waits for the server's answer.
  void StartAndWaitForTheThrow() {
    hall = std::make_unique<testsupport::PipedProgram>(
        MJ_HALL_PROGRAM, qorv_test::HallArgs(server.port(), 1001, 0),
        std::vector<std::string>{"QORV_SHOTS=" + shots_dir, "QORV_AUTOPLAY_HANDS=1"}, kHallWaitMs,
        /*error_too=*/true);
    ASSERT_TRUE(hall->Started());
    ASSERT_TRUE(hall->WaitForLine("sent table information")) << hall->Seen();
    ASSERT_TRUE(server.WaitForRequest(qorv_test::kStartRequest, int(kHallWaitMs))) << hall->Seen();
    ASSERT_TRUE(hall->WaitForLine("game window ")) << hall->Seen();
    window = qorv_test::AnnouncedGameWindow(hall->Seen());
    ASSERT_NE(window, 0u) << hall->Seen();
    uint32_t process_id = 0;
    ASSERT_TRUE(qorv_test::AnswersProbe(window, kHallWaitMs, "the deal", &process_id));
    pid = int(process_id);
    ASSERT_TRUE(server.WaitForRequest(kThrowRequest, int(kHallWaitMs))) << hall->Seen();
    // The thread that would answer is waiting for the server.
    EXPECT_FALSE(qorv_test::ProbeWindow(window, kBusyProbeMs).answered);
  }

  // Waits for the hall to see the program end; the time since `asked`.
  ULONGLONG WaitForTheEnd(ULONGLONG asked) {
    EXPECT_TRUE(hall->WaitForLine("client exited with code", int(kHallWaitMs))) << hall->Seen();
    return GetTickCount64() - asked;
  }

  gameserver::GameServer server;
  TempFolder shots;
  std::string shots_dir;
  std::unique_ptr<testsupport::PipedProgram> hall;
  uint32_t window = 0;
  int pid = 0;
};

TEST_F(ProgramShutdown, EndsOnSigtermWithinTwoSecondsWhileItsInterfaceWaits) {
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheThrow());
  const ULONGLONG asked = GetTickCount64();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const ULONGLONG took = WaitForTheEnd(asked);
  std::printf("ended %llu ms after SIGTERM\n", static_cast<unsigned long long>(took));
  EXPECT_LE(took, kEndMs);
  EXPECT_NE(hall->Seen().find("client exited with code " + std::to_string(128 + SIGTERM)), std::string::npos)
      << hall->Seen();
}

TEST_F(ProgramShutdown, TakesUpTheHallsCloseOnceItsInterfaceHasItsAnswerAndLeaves) {
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheThrow());
  const ULONGLONG asked = GetTickCount64();
  ASSERT_TRUE(hall->Say("close"));
  const ULONGLONG took = WaitForTheEnd(asked);
  std::printf("ended %llu ms after the hall's close, during a wait of %d ms\n", static_cast<unsigned long long>(took),
              kHoldMs);
  EXPECT_NE(hall->Seen().find("client exited with code 0"), std::string::npos) << hall->Seen();
  EXPECT_TRUE(server.WaitForRequest(kLeaveRequest, 0)) << "the program ended without its leave: " << hall->Seen();
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int x() const { return (left + right) / 2; }
  int y() const { return (top + bottom) / 2; }
};

// The rectangle that follows the first "key": after `from` in the report.
bool RectAfter(const std::string& report, const std::string& key, Box& box, size_t from = 0) {
  const size_t at = report.find("\"" + key + "\":[", from);
  return at != std::string::npos && std::sscanf(report.c_str() + at + key.size() + 4, "%d,%d,%d,%d", &box.left,
                                                &box.top, &box.right, &box.bottom) == 4;
}

// The program at a table on a screen of its own under openbox, started by
// its hall with a report of what the pointer meets; the player plays it.
class PlayerWhoStays : public ::testing::Test {
 protected:
  static constexpr uint32_t kStepMs = 30000;  // one step of the program, on a quiet machine far less
  static constexpr int32_t kTurnSeconds = 120;  // the own clock never throws for the player here
  static constexpr const char* kDialog = "_NET_WM_WINDOW_TYPE_DIALOG";

  void SetUp() override {
    if (!testsupport::XDisplay::Available() || access(testsupport::XDisplay::kWindowManager, X_OK) != 0)
      GTEST_SKIP() << "needs Xvfb, xdotool, python3 with Pillow and openbox";
    server_.HoldRequests(kThrowRequest, kHoldMs);
    gameserver::SeatTable::Settings settings;
    settings.throwSeconds = kTurnSeconds;
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server_, qorv_test::kOwnChoiceHand, settings));
    ASSERT_TRUE(screen_.Started());
    ASSERT_TRUE(screen_.StartWindowManager());
    x_.emplace(screen_.Name());
    ASSERT_TRUE(x_->Connected());
    ASSERT_TRUE(Within([&] { return x_->WindowManagerRuns(); })) << "openbox did not start";
    report_ = folder_.path() + "/table.json";
    hall_ = std::make_unique<testsupport::PipedProgram>(
        MJ_HALL_PROGRAM, qorv_test::HallArgs(server_.port(), 1001, 0), qorv_test::PlayerEnv(screen_.Name(), report_),
        kHallWaitMs, /*error_too=*/true);
    ASSERT_TRUE(hall_->Started());
  }
  void TearDown() override {
    qorv_test::CloseHall(hall_);
    server_.Stop();
  }

  // Polls `found` until it holds, for at most a step at this run's pace.
  template <class Found>
  bool Within(Found found) {
    const ULONGLONG end = GetTickCount64() + pace_.Ms(kStepMs);
    while (!found()) {
      if (GetTickCount64() > end) return false;
      Sleep(20);
    }
    return true;
  }
  std::string Report() const { return ReadText(report_); }
  bool DialogShown() { return x_->OfType(kDialog).size() == 1; }
  std::string Exited() const {
    const std::string seen = hall_->Seen();
    const size_t at = seen.find("client exited");
    return at == std::string::npos ? std::string() : seen.substr(at, seen.find('\n', at) - at);
  }

  testsupport::Pace pace_;
  gameserver::GameServer server_;
  testsupport::XDisplay screen_{1024, 768};
  std::optional<testsupport::XWindows> x_;
  TempFolder folder_;
  std::string report_;
  std::unique_ptr<testsupport::PipedProgram> hall_;
};

TEST_F(PlayerWhoStays, PlaysOnThroughAHeldAnswerAndLeavesAtHisLaterClose) {
  Box start;
  ASSERT_TRUE(Within([&] { return RectAfter(Report(), "start", start); })) << "no start button: " << Report();
  ASSERT_TRUE(screen_.Click(start.x(), start.y()));
  ASSERT_TRUE(Within([&] { return Report().find("\"throw\":1") != std::string::npos; }))
      << "the own turn to throw never came: " << Report();
  ASSERT_TRUE(hall_->WaitForLine("game window ")) << hall_->Seen();
  const uint32_t window = qorv_test::AnnouncedGameWindow(hall_->Seen());
  ASSERT_NE(window, 0u) << hall_->Seen();

  // The hall's close in the hand asks first; the player stays.
  const ULONGLONG closed = GetTickCount64();
  ASSERT_TRUE(hall_->Say("close"));
  ASSERT_TRUE(Within([&] { return DialogShown(); })) << "no exit dialog" << hall_->Seen();
  ASSERT_TRUE(screen_.Key("Escape"));
  ASSERT_TRUE(Within([&] { return x_->OfType(kDialog).empty(); })) << "Escape left the exit dialog open";
  EXPECT_FALSE(server_.WaitForRequest(kLeaveRequest, 0)) << "the player who stayed left";

  // He throws, and the table holds its answer.
  const std::string report = Report();
  Box tile;
  ASSERT_TRUE(RectAfter(report, "rect", tile, report.find("\"hand\":[{"))) << report;
  ASSERT_TRUE(screen_.Click(tile.x(), tile.y()));
  ASSERT_TRUE(server_.WaitForRequest(kThrowRequest, int(pace_.Ms(kStepMs)))) << "the click threw nothing";
  const ULONGLONG thrown = GetTickCount64();

  // The answer comes, the hand goes on to its end, and the program with it.
  const bool answered = qorv_test::AnswersProbe(window, kHoldMs + pace_.Ms(kStepMs), "the throw");
  if (!answered) hall_->WaitForLine("client exited", uint32_t(kEndMs));
  std::printf("after the stay: the probe %s %llu ms after the throw (%llu ms after the close); %s\n",
              answered ? "answered" : "went unanswered", static_cast<unsigned long long>(GetTickCount64() - thrown),
              static_cast<unsigned long long>(GetTickCount64() - closed),
              Exited().empty() ? "the program runs" : Exited().c_str());
  ASSERT_TRUE(answered) << hall_->Seen();
  EXPECT_EQ(Exited(), "") << hall_->Seen();
  ASSERT_TRUE(Within([&] {
    const std::string r = Report();
    const size_t at = r.find("\"result\":");
    return at != std::string::npos && r.compare(at + 9, 4, "null") != 0;
  })) << "the hand did not go on to its result: " << Report();

  // His later close, the hand over, leaves the table.
  ASSERT_TRUE(hall_->Say("close"));
  EXPECT_TRUE(server_.WaitForRequest(kLeaveRequest, int(pace_.Ms(kStepMs)))) << "no leave reached the server";
  ASSERT_TRUE(hall_->WaitForLine("client exited with code ")) << hall_->Seen();
  EXPECT_NE(hall_->Seen().find("client exited with code 0"), std::string::npos) << hall_->Seen();
}

}  // namespace
