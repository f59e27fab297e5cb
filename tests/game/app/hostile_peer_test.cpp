// The qorv program, started by the hall, at the stand-in server's table
// with others who are not what they claim: strangers who ask for a bot's
// chair under an id of their own, or for the player's chair under his id
// from another machine, and then start and leave, never end the player's
// hand; and a player the hall seats past chair 0 under its default user,
// whose id is the roster's first, is dealt and plays his hand. Each runs
// one short scripted hand on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/protocol.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "tests/game/app/program_table.h"
#include "tests/peers/gameserver/table_client.h"

namespace {

using gameserver_test::TableClient;
namespace code = gameserver::code;

constexpr uint32_t kHallUser = 1001;  // the hall's default user, the roster's first id
constexpr uint32_t kWaitMs = 30000;
// The client shows a new hand's deal for some seconds: the strangers come
// while it does, before the bot's win ends the hand.
constexpr int32_t kDealShowMs = 4500;
constexpr size_t kMachineAt = 24;
constexpr size_t kLeaveBytes = 96;

// The hall's lines of the program's hand results ("hand K: ... points ...").
size_t HandResults(const std::string& seen) {
  size_t n = 0;
  for (size_t at = seen.find("hand "); at != std::string::npos; at = seen.find("hand ", at + 1)) {
    const size_t end = seen.find('\n', at);
    if (seen.substr(at, end - at).find(" points ") != std::string::npos) ++n;
  }
  return n;
}

class HostilePeer : public ::testing::Test {
 protected:
  void Open(int32_t client_chair, int32_t deal_show_ms) {
    shots_dir = qorv_test::ProgramShotFolder(shots);
    gameserver::SeatTable::Settings settings;
    settings.clientChair = client_chair;
    settings.dealShowMs = deal_show_ms;
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server, qorv_test::kQuickHand, settings));
  }
  void TearDown() override { server.Stop(); }

  std::unique_ptr<testsupport::PipedProgram> StartHall(int chair) {
    return std::make_unique<testsupport::PipedProgram>(
        MJ_HALL_PROGRAM, qorv_test::HallArgs(server.port(), kHallUser, chair),
        std::vector<std::string>{"QORV_SHOTS=" + shots_dir, "QORV_AUTOPLAY_HANDS=1"}, kWaitMs);
  }

  gameserver::GameServer server;
  TempFolder shots;
  std::string shots_dir;
};

TEST_F(HostilePeer, StrangersAtTheTableNeverEndThePlayersHand) {
  ASSERT_NO_FATAL_FAILURE(Open(0, kDealShowMs));
  auto hall = StartHall(0);
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(server.WaitForRequest(qorv_test::kStartRequest, kWaitMs)) << hall->Seen();

  struct Stranger {
    const char* what;
    uint32_t user;
    int32_t chair;
  };
  for (const Stranger& s : {Stranger{"a bot's chair under his own id", 6000, 1},
                            Stranger{"the player's chair under the player's id", kHallUser, 0}}) {
    TableClient stranger(server.port(), s.chair, s.user);
    stranger.raw().Hello(21, gameserver_test::kGreeting);
    std::vector<uint8_t> record = gameserver_test::EnterRecord(s.user, s.chair, false);
    std::fill_n(record.begin() + kMachineAt, 32, uint8_t('x'));  // not the player's machine
    auto entered = stranger.Ask(code::kEnterGame, record);
    ASSERT_TRUE(entered) << s.what;
    EXPECT_NE(entered->code, code::kEntered) << s.what;
    stranger.Start();
    stranger.Send(code::kLeave, stranger.Head(kLeaveBytes));
    ASSERT_TRUE(stranger.Ask(code::kGameRunning, stranger.Head(32))) << s.what;  // all of it handled
  }
  // The player's hand runs to its result and the program ends on its own.
  ASSERT_TRUE(hall->WaitForLine("client exited with code 0")) << hall->Seen();
  EXPECT_EQ(HandResults(hall->Seen()), 1u) << hall->Seen();
}

// The hall seats its default user at chair 2, beside three bots: none of
// them takes his id, and the hand is dealt and played.
TEST_F(HostilePeer, ThePlayerAtAnotherChairUnderTheHallsUserPlaysHisHand) {
  ASSERT_NO_FATAL_FAILURE(Open(2, 0));
  auto hall = StartHall(2);
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(hall->WaitForLine("client exited with code 0")) << hall->Seen();
  EXPECT_EQ(HandResults(hall->Seen()), 1u) << hall->Seen();
}

}  // namespace
