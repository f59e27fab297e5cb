// Who may enter the table, by hostile clients over the wire: a session acts
// only for the user and the chair the table gave it. A stranger in a bot's
// chair, a second session under a player's id, a chair or table that is
// not there are refused with the codes the client shows, and whatever the
// refused then send changes nothing for the table's players; the player
// back from his own machine takes his place over. Bots never hold an id a
// client may use, vote on a player's exit, and a hand that cannot be dealt
// tells the table why.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/protocol.h"
#include "peers/gameserver/server/table_relay.h"
#include "peers/gameserver/table/seat_table.h"
#include "table_client.h"
#include "tests/support/seat_table_server.h"

namespace {

using gameserver::GameServer;
using gameserver::SeatTable;
using gameserver_test::EnterRecord;
using gameserver_test::Reply;
using gameserver_test::TableClient;
using gameserver_test::Word;
namespace code = gameserver::code;
namespace game_code = gameserver::game_code;

constexpr uint32_t kPlayer = 5000;
constexpr uint32_t kStranger = 6000;
constexpr uint32_t kMarker = 211030;
constexpr size_t kLeaveBytes = 96;
constexpr size_t kMachineAt = 24;

// The enter record as sent from the machine `tag` names.
std::vector<uint8_t> FromMachine(std::vector<uint8_t> record, uint8_t tag) {
  std::fill_n(record.begin() + kMachineAt, 32, tag);
  return record;
}

uint32_t CodeOf(const std::optional<Reply>& r) { return r ? r->code : 0; }

class TableEntry : public ::testing::Test {
 protected:
  void Open(int32_t client_chair = 0, int32_t least_silver = 100) {
    SeatTable::Settings settings;
    settings.bots = 3;
    settings.clientChair = client_chair;
    settings.seed = 7;
    settings.leastSilver = least_silver;
    settings.log = [this](const std::string& line) { log.push_back(line); };  // the loop's thread only
    ASSERT_NO_FATAL_FAILURE(testsupport::AddSeatTable(server, settings, nullptr));
    server.AddModule(std::make_unique<gameserver::TableRelay>(server));
    ASSERT_TRUE(server.Start(0));
  }
  // Greets and asks to enter with `record`; the reply's code.
  uint32_t AskToEnter(TableClient& c, const std::vector<uint8_t>& record) {
    c.raw().Hello(21, gameserver_test::kGreeting);
    return CodeOf(c.Ask(code::kEnterGame, record));
  }
  // The player of chair 0 (or `chair`), entered from machine 1 and dealt.
  std::unique_ptr<TableClient> SeatPlayer(uint32_t user = kPlayer, int32_t chair = 0) {
    auto p = std::make_unique<TableClient>(server.port(), chair, user);
    EXPECT_EQ(AskToEnter(*p, FromMachine(EnterRecord(user, chair, false), 1)), code::kEntered);
    p->Start();
    EXPECT_TRUE(p->NextOf(game_code::kNewHand)) << "the player was not dealt";
    return p;
  }
  // Every message the client gets up to the marker sent now, by code.
  std::multiset<uint32_t> UpToMarker(TableClient& c) {
    server.Notify(kMarker);
    std::multiset<uint32_t> codes;
    for (int i = 0; i < gameserver_test::kMaxMessages; ++i) {
      auto m = c.Next();
      if (!m || m->code == kMarker) return codes;
      codes.insert(m->code);
    }
    ADD_FAILURE() << "no marker";
    return codes;
  }
  // What the table logged, once the loop has logged all it had to.
  std::string Logged() {
    std::string text;
    server.RunOnLoop([&] {
      for (const auto& line : log) text += line + "\n";
    });
    return text;
  }

  std::vector<std::string> log;  // the table's lines; the server stops before it goes
  GameServer server;
};

// A stranger who asks for a bot's chair under an id of his own, or for the
// player's chair under the player's id from another machine, is refused;
// his start and his leave after it reach nobody, and the player plays on.
TEST_F(TableEntry, AStrangerIsRefusedAndWhatHeSendsAfterChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Open());
  auto player = SeatPlayer();
  struct Case {
    const char* what;
    uint32_t user;
    int32_t chair;
    uint32_t refusal;
  };
  const Case cases[] = {
      {"a bot's chair under his own id", kStranger, 1, code::kCannotEnter},
      {"the player's chair under the player's id", kPlayer, 0, code::kAlreadyThere},
      {"a bot's chair under the player's id", kPlayer, 2, code::kAlreadyThere},
  };
  for (const Case& c : cases) {
    TableClient stranger(server.port(), c.chair, c.user);
    EXPECT_EQ(AskToEnter(stranger, FromMachine(EnterRecord(c.user, c.chair, false), 2)), c.refusal) << c.what;
    stranger.Start();
    stranger.Send(code::kLeave, stranger.Head(kLeaveBytes));
    stranger.Send(code::kExitRequest, stranger.Head(gameserver::kExitRequestBytes));
    // Answered once what he sent before has been handled.
    ASSERT_TRUE(stranger.Ask(code::kGameRunning, stranger.Head(32))) << c.what;
    const std::multiset<uint32_t> seen = UpToMarker(*player);
    EXPECT_EQ(seen.count(code::kSessionClosed), 0u) << c.what << ": the player was told the game ended";
    EXPECT_EQ(seen.count(code::kExitRequest), 0u) << c.what;
    EXPECT_EQ(seen.count(game_code::kLeftOrBack), 0u) << c.what;
  }
  EXPECT_EQ(Logged().find("left"), std::string::npos) << Logged();
  // The player's own requests are still his: the game goes on.
  EXPECT_EQ(CodeOf(player->Ask(code::kGameRunning, player->Head(32))), code::kGameIsRunning);
}

// The player back from his own machine before the server saw his old
// connection go takes his place over: the old connection is closed, he is
// in his running hand on the new one, and the table hears he is back.
TEST_F(TableEntry, ThePlayerBackFromHisOwnMachineTakesHisPlaceOver) {
  ASSERT_NO_FATAL_FAILURE(Open());
  auto player = SeatPlayer();
  TableClient watcher(server.port(), 0, kStranger);
  ASSERT_EQ(AskToEnter(watcher, EnterRecord(kStranger, 0, true)), code::kEntered);

  TableClient back(server.port(), 0, kPlayer);
  back.raw().Hello(21, gameserver_test::kGreeting);
  auto entered = back.Ask(code::kEnterGame, FromMachine(EnterRecord(kPlayer, 0, false), 1));
  ASSERT_EQ(CodeOf(entered), code::kEntered);
  EXPECT_FALSE(entered->body.empty()) << "the running hand as his start record";
  EXPECT_TRUE(player->raw().ClosedByServer()) << "the old connection stays";
  auto told = watcher.NextOf(game_code::kLeftOrBack);
  ASSERT_TRUE(told);
  EXPECT_EQ(Word(told->body, 0), int32_t(kPlayer));
  EXPECT_EQ(Word(told->body, 16), gameserver::kPlayerBack);
  // The chair is the new connection's, and the hand still runs.
  auto record = back.Ask(code::kStartRecord, back.Head(32));
  EXPECT_EQ(CodeOf(record), code::kStartRecordFollows);
  EXPECT_EQ(CodeOf(back.Ask(code::kGameRunning, back.Head(32))), code::kGameIsRunning);
  EXPECT_EQ(Logged().find("a bot plays on"), std::string::npos) << Logged();
}

// Each refusal is a reply with a code whose text the client shows.
TEST_F(TableEntry, EveryRefusalIsAReplyTheClientShows) {
  ASSERT_NO_FATAL_FAILURE(Open());
  auto player = SeatPlayer();
  auto other_table = EnterRecord(kStranger, 0, true);
  StoreLe32(other_table.data() + 16, 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
    uint32_t refusal;
  };
  const Case cases[] = {
      {"a record too short to name a place", std::vector<uint8_t>(40, 0), code::kRequestFailed},
      {"user 0", EnterRecord(0, 0, true), code::kNoSuchUser},
      {"a chair off the table", EnterRecord(kStranger, 4, false), code::kCannotEnter},
      {"a negative chair", EnterRecord(kStranger, -1, true), code::kCannotEnter},
      {"another table", other_table, code::kCannotEnter},
      {"a bot's id", EnterRecord(1002, 0, true), code::kAlreadyThere},
  };
  for (const Case& c : cases) {
    TableClient asker(server.port(), 0, kStranger);
    EXPECT_EQ(AskToEnter(asker, c.record), c.refusal) << c.what;
  }
  // One session, one place: the same connection cannot enter again as
  // somebody else.
  TableClient twice(server.port(), 0, kStranger);
  ASSERT_EQ(AskToEnter(twice, EnterRecord(kStranger, 0, true)), code::kEntered);
  EXPECT_EQ(CodeOf(twice.Ask(code::kEnterGame, EnterRecord(kStranger, 0, true))), code::kEntered) << "the same again";
  EXPECT_EQ(CodeOf(twice.Ask(code::kEnterGame, EnterRecord(kStranger + 1, 0, true))), code::kAlreadyThere);
  // Watchers up to what a client keeps, and no more.
  std::vector<std::unique_ptr<TableClient>> watchers;
  for (size_t i = 1; i < SeatTable::kMaxWatchers; ++i) {
    watchers.push_back(std::make_unique<TableClient>(server.port(), 0, kStranger + 10 + uint32_t(i)));
    ASSERT_EQ(AskToEnter(*watchers.back(), EnterRecord(watchers.back()->user(), 0, true)), code::kEntered) << i;
  }
  TableClient one_more(server.port(), 0, kStranger + 1);
  EXPECT_EQ(AskToEnter(one_more, EnterRecord(kStranger + 1, 0, true)), code::kNoWatcherPlace);
}

// The hall's default user sits in chair 2: the bot in chair 0 takes
// another id than the roster's first, and the hand is dealt.
TEST_F(TableEntry, AClientWithARosterIdGetsItAndTheBotsTakeOthers) {
  ASSERT_NO_FATAL_FAILURE(Open(2));
  auto player = SeatPlayer(1001, 2);
  EXPECT_EQ(Logged().find("cannot start"), std::string::npos) << Logged();
  // The bots answer his exit request at once, each under its own id.
  std::vector<uint8_t> ask = player->Head(gameserver::kExitRequestBytes);
  player->Send(code::kExitRequest, ask);
  std::set<int32_t> voters;
  for (int i = 0; i < 3; ++i) {
    auto vote = player->NextOf(code::kExitAnswer);
    ASSERT_TRUE(vote) << "vote " << i;
    ASSERT_EQ(vote->body.size(), gameserver::kExitAnswerBytes);
    EXPECT_EQ(Word(vote->body, 16), 1001) << "the requester";
    EXPECT_EQ(Word(vote->body, 20), 1) << "agreed";
    EXPECT_NE(Word(vote->body, 12), 2) << "the requester's own chair";
    voters.insert(Word(vote->body, 0));
  }
  // The hall names them so: the roster's ids, the one the client has moved on.
  EXPECT_EQ(voters, (std::set<int32_t>{1009, 1002, 1004}));
}

// A purse the room refuses: the table hears whose it is, as the platform
// says it, instead of waiting for a hand that never comes.
TEST_F(TableEntry, AHandThatCannotBeDealtTellsTheTableWhy) {
  ASSERT_NO_FATAL_FAILURE(Open(0, 9000));  // chair 3's 8200 silver is too little
  TableClient player(server.port(), 0, kPlayer);
  player.Enter();
  auto told = player.NextOf(code::kSilverShort);
  ASSERT_TRUE(told);
  ASSERT_GE(told->body.size(), 4u);
  EXPECT_EQ(Word(told->body, 0), 1004) << "chair 3's bot";
}

}  // namespace
