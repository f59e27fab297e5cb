// The qorv program, started by the hall, at the stand-in server's table
// with others who are not what they claim: strangers who ask for a bot's
// chair under an id of their own, or for the player's chair under his id
// from another machine, and then start and leave, never end the player's
// hand; a player the hall seats past chair 0 under its default user, whose
// id is the roster's first, is dealt and plays his hand; a watcher's flood
// of asks to see the hand, and a server's, stand as one popup; and a
// co-player who leaves during the hand leaves it to go on. Each runs one
// short scripted hand on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/panes/game_player_view.h"
#include "peers/gameserver/server/chat_record.h"
#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/protocol.h"
#include "peers/gameserver/table/seat_table.h"
#include "peers/stand_in_roster.h"
#include "platform/afx/dialog_manager.h"
#include "platform/core/gbk.h"
#include "platform/core/le_bytes.h"
#include "platform/core/window_link.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "tests/game/app/hostile_program.h"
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
constexpr size_t kRoomAt = 12;
constexpr int32_t kHallRoom = 1;  // the hall's default room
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
  void Open(int32_t client_chair, int32_t deal_show_ms, const char* script = qorv_test::kQuickHand, int32_t bots = 3) {
    shots_dir = qorv_test::ProgramShotFolder(shots);
    gameserver::SeatTable::Settings settings;
    settings.clientChair = client_chair;
    settings.dealShowMs = deal_show_ms;
    settings.bots = bots;
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server, script, settings));
  }
  void TearDown() override { server.Stop(); }

  std::unique_ptr<testsupport::PipedProgram> StartHall(int chair, std::vector<std::string> env = {}) {
    env.insert(env.end(), {"QORV_SHOTS=" + shots_dir, "QORV_AUTOPLAY_HANDS=1"});
    return std::make_unique<testsupport::PipedProgram>(
        MJ_HALL_PROGRAM, qorv_test::HallArgs(server.port(), kHallUser, chair), env, kWaitMs);
  }
  // A raw connection of `user` entered at the hall's place: table 0, room 1.
  static void EnterAtHallsTable(TableClient& peer, bool watching) {
    peer.raw().Hello(21, gameserver_test::kGreeting);
    std::vector<uint8_t> record = gameserver_test::EnterRecord(peer.user(), peer.chair(), watching);
    StoreLe32(record.data() + kRoomAt, kHallRoom);
    auto entered = peer.Ask(code::kEnterGame, record);
    ASSERT_TRUE(entered);
    ASSERT_EQ(entered->code, code::kEntered);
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

// How many lines of `seen` hold `what`.
size_t LinesWith(const std::string& seen, const std::string& what) {
  size_t n = 0;
  for (size_t at = seen.find(what); at != std::string::npos; at = seen.find(what, at + 1)) ++n;
  return n;
}

// The program's top-level dialogs without a title, as the see-hand popup is.
int Popups(uint32_t main_window) {
  namespace link = plat::window_link;
  link::Request list;
  list.kind = link::Kind::kList;
  list.window = main_window;
  const link::CallResult listed = link::Call(main_window, list, kWaitMs);
  EXPECT_EQ(listed.error, link::CallError::kNone);
  int popups = 0;
  for (uint32_t w : listed.reply.windows) {
    link::Request query;
    query.window = w;
    const link::CallResult about = link::Call(w, query, kWaitMs);
    popups += about.error == link::CallError::kNone && about.reply.class_name == kDialogClass && about.reply.title.empty();
  }
  return popups;
}

// A watcher who floods the player with asks to see his hand, half of them
// in other users' names, reaches him once under his own name, and is told
// once that the rest went nowhere. Asks of a hundred users straight from a
// hostile server leave that one popup up with no more than a table's
// watchers waiting behind it, and the program answers at once throughout.
TEST_F(HostilePeer, FloodsOfSeeHandAsksStandAsOnePopup) {
  ASSERT_NO_FATAL_FAILURE(Open(0, 0, qorv_test::kOwnTurnHand));
  auto hall = StartHall(0);
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(hall->WaitForLine("sent table information")) << hall->Seen();
  ASSERT_TRUE(server.WaitForRequest(qorv_test::kStartRequest, kWaitMs)) << hall->Seen();
  const uint32_t window = qorv_test::AnnouncedGameWindow(hall->Seen());
  ASSERT_NE(window, 0u) << hall->Seen();
  ASSERT_TRUE(qorv_test::AnswersProbe(window, kWaitMs, "the start"));
  const int popups_before = Popups(window);

  constexpr uint32_t kWatcher = 2001;
  constexpr int kAsks = 100;
  TableClient watcher(server.port(), 0, kWatcher);
  ASSERT_NO_FATAL_FAILURE(EnterAtHallsTable(watcher, true));
  const std::vector<uint8_t> own = watcher.Head(32);
  std::vector<uint8_t> forged = own;
  for (int i = 0; i < kAsks; ++i) {
    StoreLe32(forged.data(), uint32_t(3000 + i));
    watcher.Send(gameserver::game_code::kSeeHandAsk, i % 2 ? forged : own);
  }
  ASSERT_TRUE(watcher.Ask(code::kGameRunning, watcher.Head(32)));  // all of it handled
  auto told = watcher.NextOf(code::kChat);
  ASSERT_TRUE(told);
  ASSERT_EQ(told->body.size(), gameserver::kChatBytes);
  EXPECT_EQ(LoadLe32(told->body.data()), gameserver::kServerUserId);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(told->body.data()) + gameserver::kChatText),
            gameserver::SeatTable::kSeeHandTooSoon);
  ASSERT_TRUE(hall->WaitForLine("see-hand ask of 2001: the popup of 2001 stands, 0 wait")) << hall->Seen();

  for (uint32_t asker = 5000; asker < 5000 + kAsks; ++asker)
    for (int twice = 0; twice < 2; ++twice)
      server.Notify(gameserver::game_code::kSeeHandAsk, gameserver_test::Words(32, {int32_t(asker)}));
  ASSERT_TRUE(hall->WaitForLine("see-hand ask of " + std::to_string(5000 + kAsks - 1) + ":")) << hall->Seen();
  ASSERT_TRUE(qorv_test::AnswersProbe(window, 1000, "the asks"));
  const std::string seen = hall->Seen();
  EXPECT_EQ(LinesWith(seen, "see-hand ask of 2001"), 1u) << seen;
  EXPECT_EQ(LinesWith(seen, "see-hand ask of 30"), 0u) << "an ask in a forged name reached the player\n" << seen;
  const std::string waiting = std::to_string(CGamePlayerView::kMaxWaitingAsks) + " wait";
  EXPECT_NE(seen.find("see-hand ask of 5099: the popup of 2001 stands, " + waiting), std::string::npos) << seen;

  EXPECT_EQ(Popups(window), popups_before + 1) << "the player's eyes see more than one popup";

  ASSERT_TRUE(hall->Say("close"));
  ASSERT_TRUE(hall->WaitForLine("client exited with code 0")) << hall->Seen();
}

// A started co-player leaves the table (201120) during the deal: a bot
// plays his chair on, the player's chat names who left in a system line,
// and the player's hand goes on to its result.
TEST_F(HostilePeer, ACoPlayerWhoLeavesLeavesThePlayersHandToGoOn) {
  // The hall's client at chair 0 and the co-player at chair 3; bots in 1
  // and 2, and chair 1 wins once the deal has been shown.
  ASSERT_NO_FATAL_FAILURE(Open(3, kDealShowMs, qorv_test::kQuickHand, 2));
  const std::string report = shots_dir + "/table.json";
  auto hall = StartHall(0, {"QORV_TABLE_REPORT=" + report});
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(server.WaitForRequest(qorv_test::kStartRequest, kWaitMs)) << hall->Seen();

  const auto& seat = standin::kRoster[3];
  TableClient co_player(server.port(), 3, seat.userId);
  ASSERT_NO_FATAL_FAILURE(EnterAtHallsTable(co_player, false));
  co_player.Start();
  ASSERT_TRUE(co_player.NextOf(gameserver::game_code::kNewHand));
  co_player.Send(code::kLeave, co_player.Head(kLeaveBytes));
  ASSERT_TRUE(co_player.Ask(code::kGameRunning, co_player.Head(32)));

  ASSERT_TRUE(hall->WaitForLine("client exited with code 0")) << hall->Seen();
  EXPECT_EQ(HandResults(hall->Seen()), 1u) << hall->Seen();
  std::ifstream in(report, std::ios::binary);
  const std::string shown((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(shown.find(GbkToUtf8(std::string("[系统]") + seat.name + "离开了游戏!")), std::string::npos) << shown;
}

}  // namespace
