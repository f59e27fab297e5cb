// One client plays chair 0 over the wire against three bots: it enters
// its chair and starts, gets its own hand only, draws and throws on its
// turns, passes or wins on the windows it is offered, and every message it
// gets must agree with what it knows of the hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

#include "game/rules/game_records.h"
#include "mjrules/tile_codes.h"
#include "mjtable/game_requests.h"
#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/table/seat_table.h"
#include "platform/core/le_bytes.h"
#include "table_client.h"

using gameserver::GameServer;
using gameserver::SeatTable;
using gameserver_test::RawClient;
using gameserver_test::Reply;

namespace {

constexpr uint32_t kUserId = 4242;
constexpr int32_t kOwnChair = 0;
constexpr int32_t kWinBit = 0x8;
constexpr int32_t kPassBit = 0x20;
constexpr int32_t kPengBit = 0x1;

using gameserver_test::kMaxMessages;
using gameserver_test::Word;

// The client's side of the hand: what it holds and the requests it makes.
class SeatClient : public gameserver_test::TableClient {
 public:
  explicit SeatClient(int port) : TableClient(port, kOwnChair, kUserId) {}

  std::optional<Reply> Peng(int32_t source, int32_t tile, int32_t a, int32_t b) {
    return Ask(mj_request::kPeng, Meld(source, tile, {a, b}));
  }

  // Throws the first tile of the hand the server takes, newest first.
  void ThrowSome() {
    for (auto it = hand.rbegin(); it != hand.rend(); ++it) {
      const int32_t tile = *it;
      auto r = Throw(tile);
      ASSERT_TRUE(r);
      if (r->code == 229450) continue;
      if (r->code == gameserver::game_code::kRefused) return;  // the hand ended before our turn
      ASSERT_EQ(r->code, 10u);
      hand.erase(std::find(hand.begin(), hand.end(), tile));
      echoes.push_back(tile);
      return;
    }
    FAIL() << "no tile of the hand could be thrown";
  }

  std::vector<int32_t> hand;
  // Own throws whose 221170 has not come back yet.
  std::deque<int32_t> echoes;
};

struct HandSeen {
  int draws = 0, throws = 0, othersThrows = 0, othersDraws = 0, pongs = 0, othersPongs = 0, othersKongs = 0;
  int wallEmptyAnswers = 0;
  bool won = false;
  std::optional<Reply> result;
};

void PlayHandFromDeal(SeatClient& c, HandSeen& seen, bool banker);

// The first `n` own tiles of another chair's meld are tiles, none of ours.
void ExpectOthersTiles(const SeatClient& c, const std::vector<uint8_t>& meld, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    const int32_t own = Word(meld, gameserver::kMeldOwn + 4 * k);
    EXPECT_TRUE(own >= 0 && own < 136);
    EXPECT_EQ(std::count(c.hand.begin(), c.hand.end(), own), 0);
  }
}

// Plays chair 0 until the hand result arrives, checking each message.
void PlayHand(SeatClient& c, HandSeen& seen) {
  auto dealt = c.Next();
  ASSERT_TRUE(dealt);
  ASSERT_EQ(dealt->code, gameserver::game_code::kNewHand);
  ASSERT_EQ(dealt->body.size(), 948u);
  HandDataRecord data;
  ASSERT_TRUE(data.Assign(dealt->body));
  const int32_t count = data.HandCount(kOwnChair);
  ASSERT_TRUE(count == 13 || count == 14) << count;
  c.hand.clear();
  for (int32_t i = 0; i < count; ++i) {
    ASSERT_GE(data.HandTile(i), 0);
    ASSERT_LT(data.HandTile(i), 136);
    c.hand.push_back(data.HandTile(i));
  }
  EXPECT_EQ(std::set<int32_t>(c.hand.begin(), c.hand.end()).size(), c.hand.size()) << "a tile dealt twice";
  for (int32_t i = count; i < 32; ++i) EXPECT_EQ(data.HandTile(i), -1) << "only the own hand is shown";
  ASSERT_NO_FATAL_FAILURE(PlayHandFromDeal(c, seen, count == 14));
}

// Plays on from the dealt hand in c.hand.
void PlayHandFromDeal(SeatClient& c, HandSeen& seen, bool banker) {
  if (banker) c.ThrowSome();  // the banker throws first
  int32_t lastThrower = -1, lastTile = -1;

  for (int i = 0; i < kMaxMessages; ++i) {
    auto m = c.Next();
    ASSERT_TRUE(m) << "the hand stalled after " << seen.othersThrows << " throws, " << seen.draws << " draws, hand " << c.hand.size();
    ASSERT_EQ(m->type, 1u) << "an answer nobody asked for: " << m->code;
    if (m->code == gameserver::game_code::kHandResult) {
      ASSERT_EQ(m->body.size(), 3224u);
      seen.result = m;
      return;
    }
    if (m->code == gameserver::game_code::kTileDrawn) {
      ASSERT_EQ(m->body.size(), gameserver::kTileDrawnBytes);
      EXPECT_NE(Word(m->body, 0), kOwnChair);
      EXPECT_EQ(Word(m->body, 4), -1) << "another chair's draw shows its tile";
      ++seen.othersDraws;
      continue;
    }
    // 229101 answers a draw; it is no message of its own.
    ASSERT_NE(m->code, gameserver::game_code::kWallExhausted) << "229101 sent as a message";
    // The table says the own draw is due; it is made on the throw before.
    if (m->code == gameserver::game_code::kActionTimeout) continue;
    if (m->code == gameserver::game_code::kGangClaimed) {
      // Another chair announces a kong; a win bit of ours lets us rob it.
      ASSERT_EQ(m->body.size(), gameserver::kGangClaimedBytes);
      EXPECT_NE(Word(m->body, 0), kOwnChair);
      const int32_t ours = Word(m->body, gameserver::kGangClaimedOptions + 4 * kOwnChair);
      if (ours & kWinBit) {
        auto r = c.Hu(Word(m->body, 4), Word(m->body, 8), 4, Word(m->body, 12));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->code, 10u);
        seen.won = true;
      } else if (ours) {
        auto r = c.Pass(Word(m->body, 4), Word(m->body, 8));
        ASSERT_TRUE(r);
      }
      continue;
    }
    if (m->code == gameserver::game_code::kGangMeld || m->code == gameserver::game_code::kConcealedGangMeld ||
        m->code == gameserver::game_code::kAddedGangMeld) {
      ASSERT_EQ(m->body.size(), gameserver::kMeldBytes);
      EXPECT_NE(Word(m->body, gameserver::kMeldChair), kOwnChair);
      EXPECT_EQ(Word(m->body, gameserver::kMeldReplacement), -1) << "another chair's replacement is shown";
      const int32_t position = Word(m->body, gameserver::kMeldReplacementPosition);
      EXPECT_TRUE(position >= 0 && position < 136) << position;
      ExpectOthersTiles(c, m->body, 3);
      ++seen.othersKongs;
      continue;
    }
    if (m->code == gameserver::game_code::kPengClaimed) {
      ASSERT_EQ(m->body.size(), gameserver::kClaimedBytes);
      EXPECT_NE(Word(m->body, gameserver::kMeldChair), kOwnChair);
      continue;
    }
    if (m->code == gameserver::game_code::kPengMeld) {
      ASSERT_EQ(m->body.size(), gameserver::kMeldBytes);
      EXPECT_NE(Word(m->body, gameserver::kMeldChair), kOwnChair);
      EXPECT_EQ(Word(m->body, gameserver::kMeldSource), lastThrower);
      EXPECT_EQ(Word(m->body, gameserver::kMeldTile), lastTile);
      ExpectOthersTiles(c, m->body, 2);
      ++seen.othersPongs;
      continue;
    }
    ASSERT_EQ(m->code, gameserver::game_code::kTileThrown);
    ASSERT_EQ(m->body.size(), gameserver::kTileThrownBytes);
    const int32_t thrower = Word(m->body, gameserver::kThrownChair);
    const int32_t tile = Word(m->body, gameserver::kThrownTile);
    const int32_t own = Word(m->body, gameserver::kThrownOptions + 4 * kOwnChair);
    ASSERT_TRUE(tile >= 0 && tile < 136);
    lastThrower = thrower;
    lastTile = tile;
    if (thrower == kOwnChair) {
      ASSERT_FALSE(c.echoes.empty()) << "a throw of ours we did not make";
      EXPECT_EQ(tile, c.echoes.front());
      c.echoes.pop_front();
      EXPECT_EQ(own, 0) << "the thrower is offered his own tile";
      continue;
    }
    ++seen.othersThrows;
    EXPECT_EQ(std::count(c.hand.begin(), c.hand.end(), tile), 0) << "a thrown tile is also in the own hand";
    if (own & kWinBit) {
      auto r = c.Hu(thrower, tile, 1);
      ASSERT_TRUE(r);
      ASSERT_EQ(r->code, 10u);
      seen.won = true;
      continue;
    }
    if (own & kPengBit) {
      // Two held tiles of the thrown tile's face.
      std::vector<int32_t> same;
      for (int32_t h : c.hand)
        if (MJ_IsSameIndex(h, tile, 0)) same.push_back(h);
      ASSERT_GE(same.size(), 2u) << "offered a pong without a pair";
      auto r = c.Peng(thrower, tile, same[0], same[1]);
      ASSERT_TRUE(r);
      if (r->code == 10u) {
        for (size_t k = 0; k < 2; ++k) c.hand.erase(std::find(c.hand.begin(), c.hand.end(), same[k]));
        ++seen.pongs;
        c.ThrowSome();
        continue;
      }
    }
    if (own) {
      EXPECT_TRUE(own & kPassBit);
      auto r = c.Pass(thrower, tile);
      ASSERT_TRUE(r);
      ASSERT_EQ(r->code, 10u);
    }
    // Play passes to the chair below the thrower.
    if ((thrower + 3) % 4 != kOwnChair) continue;
    // Our turn, unless the discard ended the hand. A bot may claim it
    // first: the draw then waits for our real turn, and the messages of
    // the bots' moves arrive before its answer.
    auto d = c.Draw();
    ASSERT_TRUE(d);
    if (d->code == gameserver::game_code::kWallExhausted) {
      ++seen.wallEmptyAnswers;
      continue;
    }
    if (d->code != 10u) continue;  // a bot won on that discard: the result follows
    ASSERT_EQ(d->body.size(), 32u);
    const int32_t drawn = Word(d->body, mj_request::kAnswerTile);
    ASSERT_TRUE(drawn >= 0 && drawn < 136);
    EXPECT_EQ(std::count(c.hand.begin(), c.hand.end(), drawn), 0);
    c.hand.push_back(drawn);
    ++seen.draws;
    if (Word(d->body, mj_request::kAnswerOptions) & kWinBit) {
      auto r = c.Hu(kOwnChair, drawn, 2);
      ASSERT_TRUE(r);
      ASSERT_EQ(r->code, 10u);
      seen.won = true;
      continue;
    }
    c.ThrowSome();
    ++seen.throws;
  }
  FAIL() << "the hand never ended";
}

class SeatTableOverTheWire : public ::testing::Test {
 protected:
  void SetUp() override {
    server.AddModule(std::make_unique<SeatTable>(server, 3, 7u));
    ASSERT_TRUE(server.Start(0));
  }
  GameServer server;
};

TEST_F(SeatTableOverTheWire, OneClientPlaysWholeHandsAgainstThreeBots) {
  SeatClient c(server.port());
  ASSERT_TRUE(c.raw().connected());
  c.Enter();
  int pongs = 0, othersPongs = 0;
  for (int hand = 0; hand < 3; ++hand) {
    HandSeen seen;
    ASSERT_NO_FATAL_FAILURE(PlayHand(c, seen));
    HandResultRecord result;
    ASSERT_TRUE(result.Assign(seen.result->body));
    int64_t sum = 0;
    for (int32_t ch = 0; ch < 4; ++ch) sum += result.HandScore(ch);
    EXPECT_EQ(sum, 0) << "settlement is not zero-sum";
    if (seen.won) {
      EXPECT_EQ(result.FirstWinner(), kOwnChair);
    }
    EXPECT_GT(seen.othersThrows, 0);
    pongs += seen.pongs;
    othersPongs += seen.othersPongs;
    // The next hand is dealt when the client starts again.
    c.Start();
  }
  // The seed deals hands in which both the client and the bots pong.
  EXPECT_GT(pongs, 0);
  EXPECT_GT(othersPongs, 0);
}

// A hand whose wall runs out ends with its result alone: the draw that
// found the wall empty is answered 229101, and no message of that code
// goes to anyone.
TEST_F(SeatTableOverTheWire, AWallThatRunsOutEndsTheHandWithItsResult) {
  SeatClient c(server.port());
  ASSERT_TRUE(c.raw().connected());
  c.Enter();
  constexpr int kMostHands = 40;
  int drawn = 0;
  for (int hand = 0; hand < kMostHands && !drawn; ++hand) {
    HandSeen seen;
    ASSERT_NO_FATAL_FAILURE(PlayHand(c, seen));
    HandResultRecord result;
    ASSERT_TRUE(result.Assign(seen.result->body));
    if (result.RoundFlags() & HandResultRecord::kRoundDrawn) ++drawn;
    c.Start();
  }
  EXPECT_EQ(drawn, 1) << "no hand of the seed ran out of tiles";
}

}  // namespace

namespace {

// A connection that never entered speaks for no chair, whatever its start
// request's head says: it is dealt nothing, and the chair's own player
// still takes it.
TEST_F(SeatTableOverTheWire, AStartFromASessionThatNeverEnteredTakesNoChair) {
  SeatClient forger(server.port());
  forger.raw().Hello(21, gameserver_test::kGreeting);
  forger.Start();  // the head names chair 0 and its player
  // Answered after the start was handled: a hand dealt to it comes first.
  ASSERT_TRUE(forger.Ask(gameserver::code::kGameRunning, forger.Head(16)));
  EXPECT_TRUE(forger.Quiet(0)) << "a never-entered connection was dealt a hand";

  SeatClient c(server.port());
  c.Enter();
  auto dealt = c.NextOf(gameserver::game_code::kNewHand);
  ASSERT_TRUE(dealt) << "the chair's own player was not seated";
  EXPECT_TRUE(forger.Quiet(100));
}

// Moves out of turn, of tiles not held, or before a hand runs are refused
// and change nothing: the hand then goes on as if they never came.
TEST_F(SeatTableOverTheWire, RefusesMovesThatAreNotTheClients) {
  SeatClient c(server.port());
  ASSERT_TRUE(c.raw().connected());
  c.raw().Hello(21, gameserver_test::kGreeting);
  auto early = c.Draw();
  ASSERT_TRUE(early);
  EXPECT_EQ(early->code, gameserver::game_code::kRefused) << "a draw before any hand";

  c.Ask(gameserver::code::kEnterGame, gameserver_test::EnterRecord(kUserId, kOwnChair, false));
  c.Start();
  auto dealt = c.Next();
  ASSERT_TRUE(dealt);
  ASSERT_EQ(dealt->code, gameserver::game_code::kNewHand);
  HandDataRecord data;
  ASSERT_TRUE(data.Assign(dealt->body));
  std::set<int32_t> held;
  for (int32_t i = 0; i < data.HandCount(kOwnChair); ++i) held.insert(data.HandTile(i));
  int32_t foreign = 0;
  while (held.count(foreign)) ++foreign;
  auto bad = c.Throw(foreign);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->code, 229450u) << "a throw of a tile not held";
  if (held.size() == 13) {  // not the banker: it is not our turn to throw either
    auto r = c.Throw(*held.begin());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 229450u);
  }
  auto pass = c.Pass(1, 0);
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->code, gameserver::game_code::kRefused) << "a pass with no window open";
  auto hu = c.Hu(kOwnChair, *held.begin(), 2);
  ASSERT_TRUE(hu);
  EXPECT_EQ(hu->code, gameserver::game_code::kRefused) << "a win that is not there";
  // Then the hand plays on to its end.
  c.hand.assign(held.begin(), held.end());
  HandSeen seen;
  ASSERT_NO_FATAL_FAILURE(PlayHandFromDeal(c, seen, held.size() == 14));
  ASSERT_TRUE(seen.result);
}

}  // namespace
