// Four clients play a scripted deal over the wire, and every message each
// of them gets is checked byte for byte: a concealed kong and a kong on a
// discard with their replacements, a chow held while a pong may still
// come, the pong that beats it, a chow, and a chair whose time runs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "game/rules/game_records.h"
#include "peers/gameserver/server/game_server.h"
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
using gameserver_test::Words;
namespace code = gameserver::game_code;

constexpr uint32_t kFirstUser = 500;
constexpr int32_t kHidden = -1;

// Every tile a chair holds and every tile drawn is named, so that the
// claim options of each throw are known. Tile ids: suits shape x 36 +
// copy x 9 + value - 1, honours 108 + copy x 7 + value - 1; the wild tile
// is the seventh honour, which nobody holds.
constexpr const char* kScript = R"(
hand
banker 0
dice 3 4
wild 114
# chair 0: a concealed kong of 0, a chow's 77 78, the 76 it throws
chair 0 0 9 18 27 77 78 76 2 12 37 47 108 109 110
# chair 1: three of 44's face for a kong on it, the 79 it throws
chair 1 53 62 71 10 14 111 112 113 79 16 115 116 117
# chair 2: a pair of 76's face, the 44 it throws
chair 2 85 94 44 19 23 118 119 120 54 26 122 123 124
# chair 3: 74 75 for a chow on 76
chair 3 74 75 28 32 125 126 127 66 35 129 130 131 68
replacements 3 22
draws 5
)";

class ScriptedTable : public ::testing::Test {
 protected:
  void Open(int32_t bots, const char* script, int32_t throwSeconds = kQorvThrowSeconds,
            int32_t claimSeconds = kQorvClaimSeconds, int32_t dealShowMs = 0) {
    SeatTable::Settings settings;
    settings.bots = bots;
    settings.seed = 11;
    settings.clock = [this] { return now_; };
    settings.throwSeconds = throwSeconds;
    settings.claimSeconds = claimSeconds;
    settings.dealShowMs = dealShowMs;
    settings.log = [](const std::string& line) { std::fprintf(stderr, "table: %s\n", line.c_str()); };
    ASSERT_NO_FATAL_FAILURE(testsupport::AddSeatTable(server_, settings, script, &table_));
    ASSERT_TRUE(server_.Start(0));
  }
  // A client in every chair, entered.
  std::vector<std::unique_ptr<TableClient>> EnterAll() {
    std::vector<std::unique_ptr<TableClient>> players;
    for (int32_t c = 0; c < 4; ++c) {
      players.push_back(std::make_unique<TableClient>(server_.port(), c, kFirstUser + uint32_t(c)));
      players.back()->Enter();
    }
    return players;
  }
  // Chair 0 throws the 76 and chair 2 passes on it: the window (2 s) waits
  // for chair 3 alone, the chair to draw next.
  std::vector<std::unique_ptr<TableClient>> OpenTheNextChairsWindow();
  // The table's clock moves on and the table looks at its deadlines.
  void Elapse(int64_t ms) {
    server_.RunOnLoop([&] {
      now_ += ms;
      table_->OnTick();
    });
  }

  GameServer server_;
  SeatTable* table_ = nullptr;
  int64_t now_ = 1000000;
};

// The words of a 221170: thrower, option word per chair, tile.
std::vector<uint8_t> Thrown(int32_t thrower, std::array<int32_t, 4> options, int32_t tile) {
  std::vector<uint8_t> b = Words(104, {0, thrower, 0, 0, 0, 0, options[0], options[1], options[2], options[3]});
  StoreLe32(b.data() + 84, uint32_t(tile));
  return b;
}

uint32_t CodeOf(const std::optional<Reply>& r) { return r ? r->code : 0; }

void ExpectNext(TableClient& p, uint32_t expectedCode, const std::vector<uint8_t>& body) {
  auto m = p.Next();
  ASSERT_TRUE(m) << "chair " << p.chair() << " waits for " << expectedCode;
  EXPECT_EQ(m->type, 1u);
  ASSERT_EQ(m->code, expectedCode) << "chair " << p.chair();
  EXPECT_EQ(m->body, body) << "chair " << p.chair() << ", message " << expectedCode;
}

// The next message of `code`, past any others.
void ExpectNextOf(TableClient& p, uint32_t expectedCode, const std::vector<uint8_t>& body) {
  auto m = p.NextOf(expectedCode);
  ASSERT_TRUE(m) << "chair " << p.chair() << " waits for " << expectedCode;
  EXPECT_EQ(m->body, body) << "chair " << p.chair() << ", message " << expectedCode;
}

// The claimer announces a pong or chow (no answer awaited) and lays it;
// the answer's code.
uint32_t ClaimAndLay(TableClient& p, uint32_t claim, uint32_t lay, int32_t source, int32_t tile, int32_t a, int32_t b) {
  p.Send(claim, p.Meld(source, tile, {a, b}));
  return CodeOf(p.Ask(lay, p.Meld(source, tile, {a, b})));
}

// The others hear the claim (the claimer at dword 3) and see the meld.
void ExpectMeldSeen(std::initializer_list<TableClient*> others, uint32_t claimed, uint32_t laid,
                    const std::vector<uint8_t>& meld) {
  for (TableClient* p : others) {
    ExpectNext(*p, claimed, Words(16, {0, 0, 0, Word(meld, 12)}));
    ExpectNext(*p, laid, meld);
  }
}

TEST_F(ScriptedTable, KongsClaimsAndTimeOutsByteForByte) {
  ASSERT_NO_FATAL_FAILURE(Open(0, kScript));
  auto players = EnterAll();
  TableClient &p0 = *players[0], &p1 = *players[1], &p2 = *players[2], &p3 = *players[3];
  const std::array<std::vector<int32_t>, 4> dealt = {
      std::vector<int32_t>{0, 9, 18, 27, 77, 78, 76, 2, 12, 37, 47, 108, 109, 110},
      {53, 62, 71, 10, 14, 111, 112, 113, 79, 16, 115, 116, 117},
      {85, 94, 44, 19, 23, 118, 119, 120, 54, 26, 122, 123, 124},
      {74, 75, 28, 32, 125, 126, 127, 66, 35, 129, 130, 131, 68}};
  for (auto& p : players) {
    auto m = p->NextOf(code::kNewHand);
    ASSERT_TRUE(m);
    HandDataRecord data;
    ASSERT_TRUE(data.Assign(m->body));
    const int32_t n = data.HandCount(p->chair());
    std::vector<int32_t> held;
    for (int32_t i = 0; i < n; ++i) held.push_back(data.HandTile(i));
    std::vector<int32_t> want = dealt[size_t(p->chair())];
    std::sort(held.begin(), held.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(held, want) << "the script's deal of chair " << p->chair();
  }

  // Chair 0, the banker, lays a concealed kong and gets its replacement.
  auto r = p0.Ask(code::kConcealedGang, p0.Meld(0, 0, {9, 18, 27}));
  ASSERT_EQ(CodeOf(r), code::kOk);
  ASSERT_EQ(r->body.size(), 32u);
  const int32_t firstPosition = Word(r->body, 8);
  EXPECT_TRUE(firstPosition >= 0 && firstPosition < 136);
  EXPECT_EQ(r->body, Words(32, {0, 3, firstPosition, 0}));
  for (TableClient* p : {&p1, &p2, &p3})
    ExpectNext(*p, code::kConcealedGangMeld,
               Words(64, {500, 3, 0, 0, 0, 0, 9, 18, 27, 0, kHidden, firstPosition}));

  // Its throw offers chair 2 a pong and chair 3, next in turn, a chow.
  r = p0.Throw(76);
  ASSERT_EQ(CodeOf(r), code::kOk);
  for (auto& p : players) ExpectNext(*p, code::kTileThrown, Thrown(0, {0, 0, 0x21, 0x24}, 76));
  // The chow is held while the better pong may still come.
  EXPECT_EQ(ClaimAndLay(p3, code::kChiClaim, code::kChi, 0, 76, 74, 75), code::kHeld);
  EXPECT_EQ(ClaimAndLay(p2, code::kPengClaim, code::kPeng, 0, 76, 85, 94), code::kOk);
  ExpectMeldSeen({&p0, &p1, &p3}, code::kPengClaimed, code::kPengMeld, Words(64, {502, 3, 0, 2, 0, 76, 85, 94, -1}));
  // The held chow sent again when its clock ran out is refused.
  r = p3.Ask(code::kChi, p3.Meld(0, 76, {74, 75}));
  ASSERT_EQ(CodeOf(r), code::kRefused);

  // Chair 2 throws; chair 1 claims a kong on it and lays it.
  r = p2.Throw(44);
  ASSERT_EQ(CodeOf(r), code::kOk);
  for (auto& p : players) ExpectNext(*p, code::kTileThrown, Thrown(2, {0, 0x23, 0, 0}, 44));
  r = p1.Ask(code::kGangClaim, p1.Meld(2, 44, {53, 62, 71}, 1));
  ASSERT_EQ(CodeOf(r), code::kOk);
  EXPECT_EQ(r->body, Words(48, {0, 0, 0, 0, 0, 3, 0, 0}));
  int32_t secondPosition = -1;
  for (TableClient* p : {&p0, &p2, &p3}) {
    ExpectNext(*p, code::kGangClaimed, Words(32, {1, 2, 44, 1, 0, 0, 0, 0}));
    auto m = p->Next();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->code, code::kGangMeld);
    secondPosition = Word(m->body, 44);
    EXPECT_EQ(m->body, Words(64, {501, 3, 0, 1, 2, 44, 53, 62, 71, 0, kHidden, secondPosition}));
  }
  EXPECT_TRUE(secondPosition >= 0 && secondPosition < 136 && secondPosition != firstPosition);
  r = p1.Ask(code::kGangOnDiscard, p1.Meld(2, 44, {53, 62, 71}));
  ASSERT_EQ(CodeOf(r), code::kOk);
  EXPECT_EQ(r->body, Words(32, {1, 22, secondPosition, 0}));

  // Chair 1 throws; chair 0, next in turn, chows it.
  r = p1.Throw(79);
  ASSERT_EQ(CodeOf(r), code::kOk);
  for (auto& p : players) ExpectNext(*p, code::kTileThrown, Thrown(1, {0x24, 0, 0, 0}, 79));
  EXPECT_EQ(ClaimAndLay(p0, code::kChiClaim, code::kChi, 1, 79, 77, 78), code::kOk);
  ExpectMeldSeen({&p1, &p2, &p3}, code::kChiClaimed, code::kChiMeld, Words(64, {500, 3, 0, 0, 1, 79, 77, 78, -1}));

  // Chair 0 throws what nobody wants: chair 3 is told at once that its
  // draw is due. It lets its time to draw run out: it is told again, and
  // after the grace the table draws for it.
  r = p0.Throw(108);
  ASSERT_EQ(CodeOf(r), code::kOk);
  for (auto& p : players) ExpectNext(*p, code::kTileThrown, Thrown(0, {0, 0, 0, 0}, 108));
  ExpectNext(p3, code::kActionTimeout, Words(16, {0, 0, 0, 3}));
  Elapse(SeatTable::kTurnMs - 1);
  EXPECT_TRUE(p3.Quiet()) << "told before its time ran out";
  Elapse(1);
  ExpectNext(p3, code::kActionTimeout, Words(16, {0, 0, 0, 3}));
  Elapse(SeatTable::kGraceMs);
  auto drawn = p3.Next();
  ASSERT_TRUE(drawn);
  ASSERT_EQ(drawn->code, code::kTileDrawn);
  const int32_t drawPosition = Word(drawn->body, 8);
  EXPECT_EQ(drawn->body, Words(16, {3, 5, drawPosition})) << "the scripted draw, shown to its drawer";
  for (TableClient* p : {&p0, &p1, &p2}) ExpectNext(*p, code::kTileDrawn, Words(16, {3, kHidden, drawPosition}));
  // Its throw too.
  Elapse(SeatTable::kTurnMs);
  ExpectNext(p3, code::kActionTimeout, Words(16, {0, 0, 0, 3}));
  Elapse(SeatTable::kGraceMs);
  for (auto& p : players) {
    auto m = p->Next();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->code, code::kTileThrown);
    EXPECT_EQ(Word(m->body, 4), 3) << "the table throws for chair 3";
  }
}

// Chair 0 throws 4, which chair 2 may pong and chair 3, next in turn, may
// chow; after its pong chair 2 throws 36, which chair 3 may pong.
constexpr const char* kLatePassScript = R"(
hand
banker 0
dice 3 4
wild 114
chair 0 4 108 109 110 111 112 113 72 76 80 40 44 8 0
chair 1 115 116 117 118 119 120 81 85 89 49 53 17 9
chair 2 13 22 36 122 123 124 125 126 127 90 94 98 58
chair 3 2 3 45 54 129 130 131 132 133 134 99 103 107
)";

// A pass sent on a window that a better claim settled before it came
// names that window: it leaves the chair's offer on the next discard
// open, and the chair's pong there goes through.
TEST_F(ScriptedTable, ALatePassDoesNotTakeTheChairsNextClaim) {
  ASSERT_NO_FATAL_FAILURE(Open(0, kLatePassScript));
  auto players = EnterAll();
  TableClient &p0 = *players[0], &p1 = *players[1], &p2 = *players[2], &p3 = *players[3];
  for (auto& p : players) ASSERT_TRUE(p->NextOf(code::kNewHand));
  ASSERT_EQ(CodeOf(p0.Throw(4)), code::kOk);
  for (auto& p : players) ExpectNext(*p, code::kTileThrown, Thrown(0, {0, 0, 0x21, 0x24}, 4));
  // Chair 2's pong beats the chow chair 3 has not answered yet.
  EXPECT_EQ(ClaimAndLay(p2, code::kPengClaim, code::kPeng, 0, 4, 13, 22), code::kOk);
  ExpectMeldSeen({&p0, &p1, &p3}, code::kPengClaimed, code::kPengMeld, Words(64, {502, 3, 0, 2, 0, 4, 13, 22, -1}));
  ASSERT_EQ(CodeOf(p2.Throw(36)), code::kOk);
  for (auto& p : players) ExpectNext(*p, code::kTileThrown, Thrown(2, {0, 0, 0, 0x21}, 36));
  // Chair 3's pass on 4 comes only now, while its offer on 36 stands.
  EXPECT_EQ(CodeOf(p3.Pass(0, 4)), code::kOk) << "a pass on a settled window is taken and changes nothing";
  ASSERT_EQ(ClaimAndLay(p3, code::kPengClaim, code::kPeng, 2, 36, 45, 54), code::kOk)
      << "the late pass closed the chair's offer on the next discard";
  ExpectMeldSeen({&p0, &p1, &p2}, code::kPengClaimed, code::kPengMeld, Words(64, {503, 3, 0, 3, 2, 36, 45, 54, -1}));
}

}  // namespace

namespace {

// A deal in which the first throws offer nobody a claim.
constexpr const char* kQuietScript = R"(
hand
banker 0
dice 2 5
wild 114
chair 0 0 10 20 30 40 50 60 70 80 108 116 124 132 1
chair 1 2 13 24 35 46 57 68 79 90 109 117 125 133
chair 2 3 14 25 36 47 58 69 81 91 110 118 126 134
chair 3 4 15 26 45 55 65 75 85 95 111 119 127 120
)";

// Reads on, passing on every claim offered, until it is the client's turn
// to draw and the draw is taken; the drawn tile, or -1 when the hand ended.
int32_t DrawOnTurn(TableClient& p) {
  for (int i = 0; i < gameserver_test::kMaxMessages; ++i) {
    auto m = p.Next();
    if (!m || m->code == code::kHandResult) return -1;
    if (m->code == code::kGangClaimed && Word(m->body, 16 + 4 * size_t(p.chair())))
      p.Pass(Word(m->body, 4), Word(m->body, 8));
    if (m->code != code::kTileThrown) continue;
    const int32_t thrower = Word(m->body, 4), tile = Word(m->body, 84);
    if (Word(m->body, 24 + 4 * size_t(p.chair()))) p.Pass(thrower, tile);
    if ((thrower + 3) % 4 != p.chair()) continue;
    auto r = p.Draw();
    if (r && r->code == code::kOk) return Word(r->body, 4);
  }
  return -1;
}

TEST_F(ScriptedTable, WatchersSeeHiddenTilesOnlyWhenAllowed) {
  ASSERT_NO_FATAL_FAILURE(Open(3, kQuietScript));
  TableClient allowed(server_.port(), 0, 900), refused(server_.port(), 0, 901);
  for (TableClient* w : {&allowed, &refused}) {
    w->raw().Hello(21, gameserver_test::kGreeting);
    auto r = w->Ask(gameserver::code::kEnterGame, EnterRecord(w->user(), 0, true));
    ASSERT_EQ(CodeOf(r), gameserver::code::kEntered);
  }
  TableClient p0(server_.port(), 0, kFirstUser);
  p0.Enter();
  auto dealt = p0.NextOf(code::kNewHand);
  ASSERT_TRUE(dealt);
  for (TableClient* w : {&allowed, &refused}) {
    auto m = w->NextOf(code::kNewHand);
    ASSERT_TRUE(m);
    HandDataRecord data;
    ASSERT_TRUE(data.Assign(m->body));
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(data.HandTile(i), -1) << "a watcher got a hidden tile";
  }

  // A watcher's start record of the running hand hides the hand too.
  auto record = refused.Ask(gameserver::code::kStartRecord, refused.Head(16));
  ASSERT_EQ(CodeOf(record), gameserver::code::kStartRecordFollows);
  TableSnapshotRecord snapshot;
  ASSERT_TRUE(snapshot.Assign(record->body));
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(snapshot.HandTile(i), -1) << "a watcher's start record shows a tile";

  // The player forbids the first ask and allows the second.
  refused.Send(code::kSeeHandAsk, refused.Head(32));
  ExpectNext(p0, code::kSeeHandAsk, refused.Head(32));
  auto reply = p0.Head(24);
  StoreLe32(reply.data() + 16, 901);
  p0.Send(code::kSeeHandReply, reply);
  // The answer names the player, whom the watchers' chat line names.
  const int32_t player = int32_t(kFirstUser), room = gameserver_test::kTestRoom, table = gameserver_test::kTestTable;
  for (TableClient* w : {&allowed, &refused})
    ExpectNext(*w, code::kSeeHandAnswer, Words(32, {player, room, table, 0, 901, 0}));
  allowed.Send(code::kSeeHandAsk, allowed.Head(32));
  ExpectNext(p0, code::kSeeHandAsk, allowed.Head(32));
  StoreLe32(reply.data() + 16, 900);
  StoreLe32(reply.data() + 20, 1);
  p0.Send(code::kSeeHandReply, reply);
  for (TableClient* w : {&allowed, &refused})
    ExpectNext(*w, code::kSeeHandAnswer, Words(32, {player, room, table, 0, 900, 1}));
  auto tiles = allowed.Next();
  ASSERT_TRUE(tiles);
  ASSERT_EQ(tiles->code, code::kTilesDealt);
  ASSERT_EQ(Word(tiles->body, 4), 0);
  ASSERT_EQ(Word(tiles->body, 8), 14);
  ASSERT_EQ(tiles->body.size(), 12u + 4 * 14);
  std::vector<int32_t> shown;
  for (size_t i = 0; i < 14; ++i) shown.push_back(Word(tiles->body, 12 + 4 * i));
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 10, 20, 30, 40, 50, 60, 70, 80, 108, 116, 124, 132}));

  // Play on to the player's own draw: only the allowed watcher sees it.
  auto r = p0.Throw(108);
  ASSERT_EQ(CodeOf(r), code::kOk);
  const int32_t drawn = DrawOnTurn(p0);
  ASSERT_GE(drawn, 0);
  for (TableClient* w : {&allowed, &refused}) {
    for (int i = 0; i < gameserver_test::kMaxMessages; ++i) {
      auto m = w->Next();
      ASSERT_TRUE(m);
      ASSERT_NE(m->code, code::kTilesDealt) << "a watcher the player refused sees the hand";
      if (m->code != code::kTileDrawn) continue;
      const int32_t tile = Word(m->body, 4);
      if (Word(m->body, 0) != 0) {
        EXPECT_EQ(tile, kHidden) << "a watcher sees another chair's draw";
        continue;
      }
      EXPECT_EQ(tile, w == &allowed ? drawn : kHidden);
      break;
    }
  }
}

// What a client gets up to the marker the server sends everyone.
constexpr uint32_t kMarker = 211030;
std::vector<Reply> UpToMarker(TableClient& p) {
  std::vector<Reply> got;
  for (int i = 0; i < gameserver_test::kMaxMessages; ++i) {
    auto m = p.Next();
    if (!m || m->code == kMarker) return got;
    got.push_back(*m);
  }
  return got;
}

std::vector<Reply> OfCode(const std::vector<Reply>& got, uint32_t wanted) {
  std::vector<Reply> of;
  std::copy_if(got.begin(), got.end(), std::back_inserter(of), [&](const Reply& m) { return m.code == wanted; });
  return of;
}

// A watcher who floods the player with asks to see his hand reaches him
// once, under his own name whatever his head says, and is told once that
// the rest went nowhere; another watcher's ask is his own. Once the player
// answered, the watcher may ask again a pause after his last ask.
TEST_F(ScriptedTable, AWatchersFloodOfSeeHandAsksReachesThePlayerOnce) {
  ASSERT_NO_FATAL_FAILURE(Open(3, kQuietScript));
  TableClient flooder(server_.port(), 0, 900), other(server_.port(), 0, 901);
  for (TableClient* w : {&flooder, &other}) {
    w->raw().Hello(21, gameserver_test::kGreeting);
    ASSERT_EQ(CodeOf(w->Ask(gameserver::code::kEnterGame, EnterRecord(w->user(), 0, true))), gameserver::code::kEntered);
  }
  TableClient p0(server_.port(), 0, kFirstUser);
  p0.Enter();
  ASSERT_TRUE(p0.NextOf(code::kNewHand));
  for (TableClient* w : {&flooder, &other}) ASSERT_TRUE(w->NextOf(code::kNewHand));

  auto flood = [&] {
    std::vector<uint8_t> forged = flooder.Head(32);
    StoreLe32(forged.data(), 901);  // in the other watcher's name
    for (int i = 0; i < 50; ++i) flooder.Send(code::kSeeHandAsk, i % 2 ? forged : flooder.Head(32));
    ASSERT_TRUE(flooder.Ask(gameserver::code::kGameRunning, flooder.Head(32)));  // all of it handled
  };
  ASSERT_NO_FATAL_FAILURE(flood());
  other.Send(code::kSeeHandAsk, other.Head(32));
  ASSERT_TRUE(other.Ask(gameserver::code::kGameRunning, other.Head(32)));
  server_.Notify(kMarker);
  std::vector<Reply> asks = OfCode(UpToMarker(p0), code::kSeeHandAsk);
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_EQ(asks[0].body, flooder.Head(32));
  EXPECT_EQ(asks[1].body, other.Head(32));
  std::vector<Reply> told = OfCode(UpToMarker(flooder), gameserver::code::kChat);
  ASSERT_EQ(told.size(), 1u) << "told more than once a pause";
  EXPECT_EQ(Word(told[0].body, 0), int32_t(gameserver::kServerUserId));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(told[0].body.data()) + 48), std::string(SeatTable::kSeeHandTooSoon));
  EXPECT_TRUE(OfCode(UpToMarker(other), gameserver::code::kChat).empty());

  // The player refuses; the watcher's next ask waits for the pause.
  auto reply = p0.Head(24);
  StoreLe32(reply.data() + 16, 900);
  p0.Send(code::kSeeHandReply, reply);
  ASSERT_TRUE(flooder.NextOf(code::kSeeHandAnswer));
  ASSERT_NO_FATAL_FAILURE(flood());
  server_.Notify(kMarker);
  EXPECT_TRUE(OfCode(UpToMarker(p0), code::kSeeHandAsk).empty()) << "an ask within the pause reached the player";
  UpToMarker(flooder);
  Elapse(SeatTable::kSeeHandPauseMs);
  ASSERT_NO_FATAL_FAILURE(flood());
  server_.Notify(kMarker);
  asks = OfCode(UpToMarker(p0), code::kSeeHandAsk);
  ASSERT_EQ(asks.size(), 1u);
  EXPECT_EQ(asks[0].body, flooder.Head(32));
}

TEST_F(ScriptedTable, BotPlaysADroppedChairUntilThePlayerIsBack) {
  ASSERT_NO_FATAL_FAILURE(Open(2, kQuietScript));
  TableClient p0(server_.port(), 0, kFirstUser);
  auto p1 = std::make_unique<TableClient>(server_.port(), 1, kFirstUser + 1);
  p0.Enter();
  p1->Enter();
  ASSERT_TRUE(p0.NextOf(code::kNewHand));
  ASSERT_TRUE(p1->NextOf(code::kNewHand));
  auto r = p0.Throw(108);
  ASSERT_EQ(CodeOf(r), code::kOk);
  // Chair 1 leaves; the others hear it and a bot plays its turns, so that
  // play comes round to chair 0 again.
  p1.reset();
  ExpectNextOf(p0, code::kLeftOrBack, Words(32, {501, 3, 0, 1, 2}));
  ASSERT_GE(DrawOnTurn(p0), 0) << "play stopped at the dropped chair";

  // He comes back: he enters with the running hand as his start record,
  // says he is back, and the table waits for his moves again.
  TableClient back(server_.port(), 1, kFirstUser + 1);
  back.raw().Hello(21, gameserver_test::kGreeting);
  auto entered = back.Ask(gameserver::code::kEnterGame, EnterRecord(501, 1, false));
  ASSERT_TRUE(entered);
  EXPECT_EQ(entered->code, gameserver::code::kEntered);
  TableSnapshotRecord snapshot;
  ASSERT_TRUE(snapshot.Assign(entered->body));
  EXPECT_EQ(snapshot.HandCount(1), 13) << "his hand as the bot left it";
  for (int32_t i = 0; i < snapshot.HandCount(1); ++i) EXPECT_TRUE(snapshot.HandTile(i) >= 0 && snapshot.HandTile(i) < 136);
  auto notice = back.Head(32);
  StoreLe32(notice.data() + 16, 1);
  back.Send(code::kLeftOrBack, notice);
  ExpectNextOf(p0, code::kLeftOrBack, Words(32, {501, 3, 0, 1, 1}));
  r = p0.Throw(1);
  ASSERT_EQ(CodeOf(r), code::kOk);
  EXPECT_GE(DrawOnTurn(back), 0) << "the returned player draws on his turn";
}

// A started co-player who forces his exit, or leaves after somebody
// refused it, is played on by a bot: the table hears that he left, never
// that its game ended, and plays on. An exit the others all agreed to ends
// their game, as no forced one.
TEST(SeatTableWithRelay, ACoPlayerWhoLeavesIsPlayedOnUnlessTheTableAgreedToHisExit) {
  enum class Vote { kNone, kRefused, kAgreed };
  for (const Vote vote : {Vote::kNone, Vote::kRefused, Vote::kAgreed}) {
    const std::string what = vote == Vote::kNone ? "forced" : vote == Vote::kRefused ? "refused" : "agreed";
    GameServer server;
    SeatTable::Settings settings;
    settings.bots = 2;
    settings.seed = 11;
    ASSERT_NO_FATAL_FAILURE(testsupport::AddSeatTable(server, settings, kQuietScript));
    server.AddModule(std::make_unique<gameserver::TableRelay>(server));
    ASSERT_TRUE(server.Start(0));
    TableClient p0(server.port(), 0, kFirstUser);
    auto p1 = std::make_unique<TableClient>(server.port(), 1, kFirstUser + 1);
    p0.Enter();
    p1->Enter();
    ASSERT_TRUE(p0.NextOf(code::kNewHand)) << what;
    ASSERT_TRUE(p1->NextOf(code::kNewHand)) << what;
    if (vote != Vote::kNone) {
      p1->Send(gameserver::code::kExitRequest, p1->Head(gameserver::kExitRequestBytes));
      ASSERT_TRUE(p0.NextOf(gameserver::code::kExitRequest)) << what;
      std::vector<uint8_t> answer = p0.Head(gameserver::kExitAnswerBytes);
      StoreLe32(answer.data() + 16, p1->user());
      StoreLe32(answer.data() + 20, vote == Vote::kAgreed ? 1 : 0);
      p0.Send(gameserver::code::kExitAnswer, answer);
      // Handled before he leaves: the bots' answers reach him first.
      ASSERT_TRUE(p0.Ask(gameserver::code::kGameRunning, p0.Head(32))) << what;
      ASSERT_TRUE(p1->NextOf(gameserver::code::kExitAnswer)) << what;
    }
    p1->Send(gameserver::code::kLeave, p1->Head(96));
    ASSERT_TRUE(p1->Ask(gameserver::code::kGameRunning, p1->Head(32))) << what;  // the leave is handled
    p1.reset();
    ExpectNextOf(p0, code::kLeftOrBack, Words(32, {501, 3, 0, 1, 2}));
    server.Notify(kMarker);
    const std::vector<Reply> ended = OfCode(UpToMarker(p0), gameserver::code::kSessionClosed);
    if (vote == Vote::kAgreed) {
      ASSERT_EQ(ended.size(), 1u) << what;
      EXPECT_EQ(ended[0].body, Words(28, {501, 1, 0})) << "his exit was no forced one";
      continue;
    }
    EXPECT_TRUE(ended.empty()) << what << ": the game ended for the others while a bot plays on";
    ASSERT_EQ(CodeOf(p0.Throw(108)), code::kOk) << what;
    EXPECT_GE(DrawOnTurn(p0), 0) << what << ": play stopped at the chair he left";
  }
}

// A server stopped and started again under a running hand has lost the
// seated player's session: his seat is his to take back, nobody else's.
TEST_F(ScriptedTable, APlayerTakesHisSeatBackAfterTheServerRestarted) {
  ASSERT_NO_FATAL_FAILURE(Open(3, kQuietScript));
  const int port = server_.port();
  {
    TableClient p0(port, 0, kFirstUser);
    p0.Enter();
    ASSERT_TRUE(p0.NextOf(code::kNewHand));
    server_.Stop();
  }
  ASSERT_TRUE(server_.Start(port));

  TableClient stranger(port, 0, kFirstUser + 7);
  stranger.raw().Hello(21, gameserver_test::kGreeting);
  auto refused = stranger.Ask(gameserver::code::kEnterGame, EnterRecord(kFirstUser + 7, 0, false));
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->code == gameserver::code::kEntered && !refused->body.empty()) << "another user took the seat";

  TableClient back(port, 0, kFirstUser);
  back.raw().Hello(21, gameserver_test::kGreeting);
  auto entered = back.Ask(gameserver::code::kEnterGame, EnterRecord(kFirstUser, 0, false));
  ASSERT_TRUE(entered);
  EXPECT_EQ(entered->code, gameserver::code::kEntered);
  TableSnapshotRecord snapshot;
  ASSERT_TRUE(snapshot.Assign(entered->body)) << "the running hand as his start record";
  EXPECT_GE(snapshot.HandCount(0), 13);
}

}  // namespace

namespace {

// Chair 0 pongs 59 and later draws the fourth copy, 68; chairs 2 and 1
// both wait on it with a run's two tiles beside three triplets and a pair.
constexpr const char* kRobScript = R"(
hand
banker 0
dice 4 4
wild 114
chair 0 41 50 108 109 72 73 74 78 79 80 110 111 112 113
chair 1 81 90 99 82 91 100 83 92 101 22 31 48 49
chair 2 0 9 18 1 10 19 2 11 20 4 13 39 40
chair 3 59 84 85 86 15 16 17 115 116 117 118 119 120
draws 89 32 98 35 68
)";

// The chair draws the expected tile and throws `out`.
void DrawAndThrow(TableClient& p, int32_t expected, int32_t out) {
  auto r = p.Draw();
  ASSERT_EQ(CodeOf(r), code::kOk) << "chair " << p.chair();
  ASSERT_EQ(Word(r->body, 4), expected) << "chair " << p.chair();
  r = p.Throw(out);
  ASSERT_EQ(CodeOf(r), code::kOk) << "chair " << p.chair() << " throws " << out;
}

TEST_F(ScriptedTable, AnAddedKongIsRobbed) {
  ASSERT_NO_FATAL_FAILURE(Open(0, kRobScript));
  auto players = EnterAll();
  TableClient &p0 = *players[0], &p1 = *players[1], &p2 = *players[2], &p3 = *players[3];
  for (auto& p : players) ASSERT_TRUE(p->NextOf(code::kNewHand));
  auto r = p0.Throw(108);
  ASSERT_EQ(CodeOf(r), code::kOk);
  ASSERT_NO_FATAL_FAILURE(DrawAndThrow(p3, 89, 59));
  p0.Send(code::kPengClaim, p0.Meld(3, 59, {41, 50}));
  r = p0.Ask(code::kPeng, p0.Meld(3, 59, {41, 50}));
  ASSERT_EQ(CodeOf(r), code::kOk);
  r = p0.Throw(109);
  ASSERT_EQ(CodeOf(r), code::kOk);
  ASSERT_NO_FATAL_FAILURE(DrawAndThrow(p3, 32, 32));
  ASSERT_NO_FATAL_FAILURE(DrawAndThrow(p2, 98, 98));
  ASSERT_NO_FATAL_FAILURE(DrawAndThrow(p1, 35, 35));
  r = p0.Draw();
  ASSERT_TRUE(r);
  ASSERT_EQ(Word(r->body, 4), 68);

  // The added kong is announced; chairs 1 and 2 may rob it, so its laying
  // waits.
  r = p0.Ask(code::kGangClaim, p0.Meld(0, 68, {41, 50, 59}, 2));
  ASSERT_EQ(CodeOf(r), code::kOk);
  EXPECT_EQ(r->body, Words(48, {0, 0, 0, 0, 0, 0x28, 0x28, 0}));
  for (TableClient* p : {&p1, &p2, &p3})
    ExpectNextOf(*p, code::kGangClaimed, Words(32, {0, 0, 68, 2, 0, 0x28, 0x28, 0}));
  r = p0.Ask(code::kAddedGang, p0.Meld(0, 68, {41, 50, 59}));
  ASSERT_EQ(CodeOf(r), code::kHeld);
  r = p3.Hu(0, 68, 4, 2);
  ASSERT_EQ(CodeOf(r), code::kRefused) << "a chair that cannot rob it";
  // Play passes from chair 0 to 3, 2, 1: chair 2 comes before chair 1, so
  // chair 1's robbing waits for chair 2's answer, and chair 2 wins.
  r = p1.Hu(0, 68, 4, 2);
  ASSERT_EQ(CodeOf(r), code::kHeld);
  r = p1.Hu(0, 68, 4, 2);
  ASSERT_EQ(CodeOf(r), code::kHeld) << "sent again while chair 2 has not answered";
  r = p2.Hu(0, 68, 4, 2);
  ASSERT_EQ(CodeOf(r), code::kOk);
  for (auto& p : players) {
    auto m = p->NextOf(code::kHandResult);
    ASSERT_TRUE(m);
    HandResultRecord result;
    ASSERT_TRUE(result.Assign(m->body));
    EXPECT_EQ(result.FirstWinner(), 2);
  }
  r = p0.Ask(code::kAddedGang, p0.Meld(0, 68, {41, 50, 59}));
  ASSERT_EQ(CodeOf(r), code::kRefused) << "the robbed kong is not laid";
}

}  // namespace

namespace {

// The scripted notification follows the deal; a claim window nobody
// answers is told, then passed for the silent chairs, and play goes on.
TEST_F(ScriptedTable, AnUnansweredClaimWindowIsPassedForTheSilent) {
  const std::string script = std::string(kScript) + "notify 201210 0a0b\n";
  ASSERT_NO_FATAL_FAILURE(Open(0, script.c_str()));
  auto players = EnterAll();
  TableClient &p0 = *players[0], &p1 = *players[1], &p2 = *players[2], &p3 = *players[3];
  for (auto& p : players) {
    ASSERT_TRUE(p->NextOf(code::kNewHand));
    ExpectNext(*p, 201210, {0x0a, 0x0b});
  }
  auto r = p0.Throw(76);
  ASSERT_EQ(CodeOf(r), code::kOk);
  for (auto& p : players) ExpectNext(*p, code::kTileThrown, Thrown(0, {0, 0, 0x21, 0x24}, 76));
  Elapse(SeatTable::kClaimMs - 1);
  EXPECT_TRUE(p2.Quiet() && p3.Quiet()) << "told before the window closed";
  Elapse(1);
  ExpectNext(p2, code::kActionTimeout, Words(16, {0, 0, 0, 2}));
  ExpectNext(p3, code::kActionTimeout, Words(16, {0, 0, 0, 3}));
  EXPECT_TRUE(p0.Quiet() && p1.Quiet()) << "only the chairs the window waits for are told";
  Elapse(SeatTable::kGraceMs);
  r = p2.Ask(code::kPeng, p2.Meld(0, 76, {85, 94}));
  EXPECT_EQ(CodeOf(r), code::kRefused) << "a pong after the window was passed for";
  r = p3.Draw();
  ASSERT_EQ(CodeOf(r), code::kOk);
  EXPECT_EQ(Word(r->body, 4), 5) << "chair 3 draws the script's first draw";
}

}  // namespace

namespace {

// A seat table of four bots plays its hands on the loop's ticks; the same
// seed gives the same hands, and every hand settles to zero.
TEST(SeatTableOfBots, SameSeedSameHands) {
  auto play = [](uint32_t seed) {
    GameServer server;
    std::vector<std::string> lines;
    SeatTable::Settings settings;
    settings.bots = 4;
    settings.seed = seed;
    settings.hands = 60;
    settings.log = [&](const std::string& line) { lines.push_back(line); };
    SeatTable table(server, settings);
    for (int i = 0; i < 100; ++i) table.PlayOn();
    EXPECT_EQ(table.handsPlayed(), 60);
    return lines;
  };
  const auto first = play(5);
  EXPECT_EQ(first, play(5));
  EXPECT_NE(first, play(6));
  for (const std::string& line : first) {
    int hand = 0, banker = 0, winner = 0, a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "hand %d: banker %d, winner %d, scores %d %d %d %d", &hand, &banker, &winner,
                          &a, &b, &c, &d),
              7)
        << line;
    EXPECT_EQ(a + b + c + d, 0) << line;
  }
}

}  // namespace

namespace {

// A room with its own seconds: the clients' clocks get them with the hand,
// and the table waits for its clients that long, its grace half a claim window.
TEST_F(ScriptedTable, ARoomsSecondsReachTheClientsAndSetTheTablesWaits) {
  ASSERT_NO_FATAL_FAILURE(Open(0, kScript, 3, 2));
  EXPECT_EQ(table_->turnMs(), 3000);
  EXPECT_EQ(table_->claimMs(), 2000);
  EXPECT_EQ(table_->graceMs(), 1000);
  auto players = EnterAll();
  TableClient &p0 = *players[0], &p2 = *players[2], &p3 = *players[3];
  for (auto& p : players) {
    auto hand = p->NextOf(code::kNewHand);
    ASSERT_TRUE(hand);
    EXPECT_EQ(Word(hand->body, 4 * 18), 3) << "the turn's seconds";
    EXPECT_EQ(Word(hand->body, 4 * 39), 2) << "the claim window's seconds";
  }
  auto r = p0.Throw(76);
  ASSERT_EQ(CodeOf(r), code::kOk);
  for (auto& p : players) ASSERT_TRUE(p->NextOf(code::kTileThrown));
  Elapse(1999);
  EXPECT_TRUE(p2.Quiet() && p3.Quiet()) << "told before the window closed";
  Elapse(1);
  ExpectNext(p2, code::kActionTimeout, Words(16, {0, 0, 0, 2}));
  ExpectNext(p3, code::kActionTimeout, Words(16, {0, 0, 0, 3}));
  Elapse(999);
  r = p3.Draw();
  EXPECT_EQ(CodeOf(r), code::kRefused) << "the window is still open during the grace";
  Elapse(1);
  r = p3.Draw();
  ASSERT_EQ(CodeOf(r), code::kOk);
}

}  // namespace

namespace {

std::vector<std::unique_ptr<TableClient>> ScriptedTable::OpenTheNextChairsWindow() {
  Open(0, kScript, 3, 2);
  if (HasFatalFailure()) return {};
  auto players = EnterAll();
  for (auto& p : players) EXPECT_TRUE(p->NextOf(code::kNewHand));
  EXPECT_EQ(CodeOf(players[0]->Throw(76)), code::kOk);
  for (auto& p : players) EXPECT_TRUE(p->NextOf(code::kTileThrown));
  EXPECT_EQ(CodeOf(players[2]->Pass(0, 76)), code::kOk);
  return players;
}

// Nothing the chair is told asks it to draw again.
void ExpectNoPromptToDraw(TableClient& p) {
  for (int i = 0; i < gameserver_test::kMaxMessages; ++i) {
    auto m = p.Next(200);
    if (!m) break;
    EXPECT_NE(m->code, code::kActionTimeout) << "prompted to draw what it has drawn";
  }
}

// The client's turn clock runs out on its claim offer as the table's does,
// and the next chair then asks to draw: that lets the offer go, and the draw
// is answered at once, with no second prompt and no grace waited out. A
// draw asked for while the window still runs is refused.
TEST_F(ScriptedTable, ADrawAskedForOnTheOwnClaimOfferLetsItGoAndDrawsAtOnce) {
  auto players = OpenTheNextChairsWindow();
  ASSERT_FALSE(HasFatalFailure());
  TableClient& p3 = *players[3];
  EXPECT_EQ(CodeOf(p3.Draw()), code::kRefused) << "a draw while the window runs";
  Elapse(2000);
  ExpectNext(p3, code::kActionTimeout, Words(16, {0, 0, 0, 3}));
  auto r = p3.Draw();
  ASSERT_EQ(CodeOf(r), code::kOk) << "the draw waited for the grace";
  // No table time went by: whatever came is what the draw itself brought.
  ExpectNoPromptToDraw(p3);
}

// The client's clock and the table's run out together, and the draw comes
// before the table's tick has looked at the window: the draw runs it out
// itself and is answered, so the client asks once and is never prompted.
TEST_F(ScriptedTable, ADrawAtTheWindowsDeadlineBeforeTheTickIsAnsweredAtOnce) {
  auto players = OpenTheNextChairsWindow();
  ASSERT_FALSE(HasFatalFailure());
  TableClient& p3 = *players[3];
  server_.RunOnLoop([&] { now_ += 2000; });
  ASSERT_EQ(CodeOf(p3.Draw()), code::kOk) << "a draw at the window's deadline was refused";
  // The draw brought all there is, and the tick finds nothing to prompt.
  Elapse(0);
  ExpectNoPromptToDraw(p3);
}

// A chow announced while its player still picks its tiles is made only by
// its laying: a window that runs out first makes none, and the chair draws.
TEST_F(ScriptedTable, AChowAnnouncedButNeverLaidIsNotMadeWhenItsWindowRunsOut) {
  ASSERT_NO_FATAL_FAILURE(Open(0, kScript, 3, 2));
  auto players = EnterAll();
  TableClient &p0 = *players[0], &p2 = *players[2], &p3 = *players[3];
  for (auto& p : players) ASSERT_TRUE(p->NextOf(code::kNewHand));
  ASSERT_EQ(CodeOf(p0.Throw(76)), code::kOk);
  for (auto& p : players) ASSERT_TRUE(p->NextOf(code::kTileThrown));
  ASSERT_EQ(CodeOf(p2.Pass(0, 76)), code::kOk);
  p3.Send(code::kChiClaim, p3.Meld(0, 76, {74, 75}));
  Elapse(2000);
  ExpectNext(p3, code::kActionTimeout, Words(16, {0, 0, 0, 3}));
  auto r = p3.Draw();
  ASSERT_EQ(CodeOf(r), code::kOk) << "the announced chow was made without its laying";
  for (TableClient* p : {&p0, &p2})
    for (auto m = p->Next(200); m; m = p->Next(200)) EXPECT_NE(m->code, code::kChiMeld) << "chair " << p->chair();
}

}  // namespace

namespace {

// Chair 0 holds lone tiles only (1, 5 and 9 of each suit, four winds): no
// discard offers it a claim. The banker is chair 1, a bot.
constexpr const char* kLoneScript = R"(
hand
banker 1
dice 3 4
wild 114
chair 0 0 4 8 36 40 44 72 76 80 108 109 110 111
)";

// The table's pace in its own time (its clock is the test's): the hand's
// first move waits while the client shows the deal; then a discard no chair
// can claim passes on with no time going by, and the client whose draw is
// due is told at once rather than after the claim window.
TEST_F(ScriptedTable, ADiscardNobodyCanClaimPassesOnAtOnce) {
  constexpr int32_t kDealShowMs = 4500;
  ASSERT_NO_FATAL_FAILURE(Open(3, kLoneScript, kQorvThrowSeconds, kQorvClaimSeconds, kDealShowMs));
  TableClient p0(server_.port(), 0, kFirstUser);
  p0.Enter();
  ASSERT_TRUE(p0.NextOf(code::kNewHand));
  const int64_t dealt = now_;
  Elapse(kDealShowMs - 1);
  EXPECT_TRUE(p0.Quiet()) << "the banker moved while the deal was being shown";
  Elapse(1);
  for (int turn = 0; turn < 4; ++turn) {
    // Every move up to the own turn comes with the table's clock standing.
    const int64_t thrown_at = now_;
    std::optional<Reply> m;
    for (int i = 0; i < gameserver_test::kMaxMessages; ++i) {
      m = p0.Next();
      ASSERT_TRUE(m) << "turn " << turn << ": nothing came";
      if (m->code == code::kHandResult) return;
      if (m->code == code::kTileThrown) {
        EXPECT_EQ(Word(m->body, 24), 0) << "chair 0 was offered a claim";
      }
      if (m->code == code::kActionTimeout) break;
    }
    ASSERT_EQ(m->code, code::kActionTimeout);
    EXPECT_EQ(Word(m->body, 12), 0);
    EXPECT_EQ(now_, thrown_at) << "turn " << turn << ": the draw waited for table time";
    if (turn == 0) {
      EXPECT_EQ(now_ - dealt, kDealShowMs) << "the first move came late";
    }
    auto r = p0.Draw();
    ASSERT_EQ(CodeOf(r), code::kOk);
    // The drawn tile goes back out: the hand stays lone.
    r = p0.Throw(Word(r->body, 4));
    ASSERT_EQ(CodeOf(r), code::kOk);
  }
}

}  // namespace
