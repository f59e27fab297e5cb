// The qorv program, started by the hall at a table whose server takes the
// program's throw and never answers it: the user-interface thread waits
// for the answer (ten seconds) and looks at no message meanwhile. Asked to
// end then, by SIGTERM or by the hall's close, the program is gone within
// two seconds all the same: by the signal, or with the exit code of a
// close not taken up in time. Loopback only.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_module.h"
#include "peers/gameserver/server/game_server.h"
#include "platform/core/time.h"
#include "platform/win/shutdown_watch.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "tests/game/app/hostile_program.h"
#include "tests/game/app/program_table.h"

namespace {

constexpr uint32_t kThrowRequest = 221080;
constexpr uint32_t kHallWaitMs = 60000;
constexpr uint32_t kBusyProbeMs = 500;
constexpr ULONGLONG kEndMs = 2000;

// Takes every throw and answers none.
class SilentOnThrows final : public gameserver::GameModule {
 public:
  bool OnRequest(gameserver::Session&, const gameserver::Request& request) override {
    return request.code == kThrowRequest;
  }
};

class ProgramShutdown : public ::testing::Test {
 protected:
  void SetUp() override {
    shots_dir = qorv_test::ProgramShotFolder(shots);
    server.AddModule(std::make_unique<SilentOnThrows>());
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
    const std::string seen = hall->Seen();
    const size_t at = seen.find("game window ");
    ASSERT_NE(at, std::string::npos) << seen;
    window = uint32_t(std::stoul(seen.substr(at + 12)));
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

TEST_F(ProgramShutdown, ClosesOnTheHallsCloseWithinTwoSecondsWhileItsInterfaceWaits) {
  ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheThrow());
  const ULONGLONG asked = GetTickCount64();
  ASSERT_TRUE(hall->Say("close"));
  const ULONGLONG took = WaitForTheEnd(asked);
  std::printf("closed %llu ms after the hall asked\n", static_cast<unsigned long long>(took));
  EXPECT_LE(took, kEndMs);
  EXPECT_NE(hall->Seen().find("client exited with code " + std::to_string(win::kExitCloseOverdue)), std::string::npos)
      << hall->Seen();
}

}  // namespace
