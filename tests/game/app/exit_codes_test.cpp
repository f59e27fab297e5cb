// The qorv program ends with an exit code that tells the hall why: each way
// it can end against a server that is not there, refuses it or dies under
// it, through the stand-in hall with --once, which logs the code with its
// meaning and ends under it. The player still sees the texts he always saw.
// Loopback only.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "messaging/client_exit.h"
#include "peers/gameserver/server/game_server.h"
#include "platform/core/gbk.h"
#include "support/cutting_relay.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "support/temp_folder.h"
#include "tests/game/app/program_table.h"

namespace {

using hall_link::ClientExit;

// A loopback port nothing listens on (taken, then given back).
uint16_t ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

constexpr uint32_t kWaitMs = 60000;
constexpr uint32_t kEnterRefused = 210060;  // the chair is not the client's to take
constexpr uint32_t kVersionCheck = 201001;
constexpr uint32_t kEnterGame = 200110;

// The hall's line of the client's end.
std::string EndLine(ClientExit why) {
  return "client exited with code " + std::to_string(hall_link::ExitCode(why)) + ": " +
         hall_link::ClientExitMeaning(hall_link::ExitCode(why));
}

class ExitCodes : public ::testing::Test {
 protected:
  void SetUp() override { shots_dir = qorv_test::ProgramShotFolder(shots); }
  void TearDown() override { server.Stop(); }

  // The hall starts the program against `port`, with what it says on
  // standard error among the hall's lines.
  std::unique_ptr<testsupport::PipedProgram> StartHall(int port) {
    return std::make_unique<testsupport::PipedProgram>(MJ_HALL_PROGRAM, qorv_test::HallArgs(port, 1001, 0),
                                                       std::vector<std::string>{"QORV_SHOTS=" + shots_dir}, kWaitMs,
                                                       true);
  }

  // The program ended for `why`: the hall logged it and ended under its code.
  void ExpectEnd(testsupport::PipedProgram& hall, ClientExit why) {
    ASSERT_TRUE(hall.WaitForLine("client exited with code ")) << hall.Seen();
    EXPECT_NE(hall.Seen().find(EndLine(why)), std::string::npos) << hall.Seen();
    EXPECT_EQ(hall.ExitCode(), hall_link::ExitCode(why)) << hall.Seen();
  }

  gameserver::GameServer server;
  TempFolder shots;
  std::string shots_dir;
};

TEST_F(ExitCodes, NoServerToReachEndsWithTheLostServersCode) {
  auto hall = StartHall(ClosedPort());
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(hall->WaitForLine("status kind 2: window 0")) << hall->Seen();
  ExpectEnd(*hall, ClientExit::kServerLost);
}

// The server answers and will not have the client (its version, its
// seat), or hangs up on its request before any answer.
TEST_F(ExitCodes, AServerThatRefusesOrDropsTheClientEndsWithTheRightCode) {
  struct Case {
    const char* what;
    std::function<void(gameserver::PlatformBehaviour&)> behaviour;
    ClientExit why;
  } cases[] = {
      {"a newer version", [](auto& b) { b.versionReply = gameserver::PlatformBehaviour::VersionReply(3, 0); },
       ClientExit::kServerRefused},
      {"the seat refused", [](auto& b) { b.enterCode = kEnterRefused; }, ClientExit::kServerRefused},
      {"dropped at the version check", [](auto& b) { b.closeOn = {kVersionCheck}; }, ClientExit::kServerLost},
      {"dropped at the entry", [](auto& b) { b.closeOn = {kEnterGame}; }, ClientExit::kServerLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gameserver::GameServer refusing;
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(refusing, qorv_test::kOwnTurnHand));
    refusing.platform().Update(c.behaviour);
    auto hall = StartHall(refusing.port());
    ASSERT_TRUE(hall->Started());
    ExpectEnd(*hall, c.why);
    refusing.Stop();
  }
}

// The server dies while it sends a frame at the table: the player is
// told the connection was lost (the box runs out by itself), and the hall
// hears of it twice: in the client's status and in its exit code.
TEST_F(ExitCodes, AServerThatHangsUpInTheMiddleOfAFrameEndsWithTheLostServersCode) {
  ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server, qorv_test::kOwnTurnHand));
  testsupport::CuttingRelay relay(uint16_t(server.port()));
  ASSERT_NE(relay.port(), 0);
  auto hall = StartHall(relay.port());
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(hall->WaitForLine("sent table information")) << hall->Seen();
  ASSERT_TRUE(server.WaitForRequest(kEnterGame, kWaitMs)) << hall->Seen();
  relay.Cut();
  server.Notify(201210, std::vector<uint8_t>(128, 0));  // a chat line: the next frame there is
  ASSERT_TRUE(hall->WaitForLine("status kind ")) << hall->Seen();
  EXPECT_TRUE(relay.HasCut());
  ExpectEnd(*hall, ClientExit::kServerLost);
}

// Started by hand, without the hall's launch record: the offer to start the
// hall, then the end with its own code.
TEST_F(ExitCodes, NoLaunchRecordEndsWithItsOwnCode) {
  TempFolder system;  // no hall is named there: nothing is started
  testsupport::PipedProgram client(MJ_QORV_PROGRAM, {}, {"MJ_SYSTEM_DIR=" + system.path()}, kWaitMs, true);
  ASSERT_TRUE(client.Started());
  ASSERT_TRUE(client.WaitForLine(GbkToUtf8("该程序必须从游戏大厅中启动,是否启动游戏大厅？"))) << client.Seen();
  EXPECT_EQ(client.ExitCode(), hall_link::ExitCode(ClientExit::kNotFromHall)) << client.Seen();
}

}  // namespace
