// The complete model's round set-up, draws, throws and records.
#include <gtest/gtest.h>

#include "table_fixtures.h"

namespace {

// Checks how one round is set up from the banker, the dice and a scripted wall, and how the table
// then draws, throws and writes its state into flat word records. Most tests take the same path:
// build a table, seat four users, call InitRoundState, then StartPlainRound, and read positions
// and counts after that. Where a test scripts the random source, it does so before the start, so
// the expected numbers can be worked out by hand. The last test stands apart, because it changes
// tile callbacks that outlive the table and has to put the defaults back.
TEST(RoundFlow, BreakAndJokerPositionsFollowBankerAndDice) {
  // The rows fit one rule: side = (banker - dice sum) mod 4, the joker indicator stands at 34 *
  // side, and the break lies 2 * sum further on. For banker 2 with 5 + 6, side is (2 - 11) mod 4 =
  // 3, so the indicator is at 102 and the break at 102 + 22 = 124.
  const struct { int32_t banker, d1, d2, breakPos, jokerPos; } cases[] = {
      {0, 3, 4, 48, 34}, {0, 6, 6, 24, 0}, {3, 3, 4, 14, 0}, {1, 1, 1, 106, 102}, {2, 5, 6, 124, 102}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "banker " << c.banker << " dice " << c.d1 << "+" << c.d2);
    auto t = MakeGameTable();
    t.random->dice = {{c.d1, c.d2}};
    // With an empty previous record there is no next banker to take over, so the scripted random
    // value decides who deals.
    t.random->values = {c.banker};
    SeatFour(*t.table);
    t.table->InitRoundState({});
    ASSERT_EQ(StartPlainRound(*t.table), kStartOk);
    EXPECT_EQ(t.table->GetBanker(), c.banker);
    EXPECT_EQ(t.table->GetBreakPosition(), c.breakPos);
    EXPECT_EQ(t.table->GetJokerPosition(), c.jokerPos);
    EXPECT_EQ(t.table->GetJokerId(), c.jokerPos);  // identity wall: id = position
    // 53 is four hands of 13 plus the banker's extra tile. The next draw lies that far behind the
    // break and wraps at the wall's end: a break at 106 gives (106 + 53) % 136 = 23.
    EXPECT_EQ(t.table->GetDrawnCount(), 53);
    EXPECT_EQ(t.table->GetDrawPosition(), (c.breakPos + 53) % 136);
    EXPECT_EQ(t.table->CountHandTiles(c.banker), 14);
    EXPECT_EQ(t.table->CountHandTiles(t.table->GetNextChair(c.banker)), 13);
    EXPECT_EQ(t.table->GetDice()[2], 0);  // one pair of dice
  }
}

TEST(RoundFlow, JokerIsTheTileAfterTheIndicatorWithRuleBit2) {
  auto t = MakeGameTable(kGameRuleFlags | 0x2);
  // Position 34 is where the indicator falls for banker 0 and a dice sum of 7, so the tile placed
  // here is the one the joker is derived from.
  std::map<int32_t, int32_t> layout = {{34, Suit(0, 9)}};
  t.random->wall = ArrangeWall(layout);
  SeatFour(*t.table);
  t.table->InitRoundState({});
  ASSERT_EQ(StartPlainRound(*t.table), kStartOk);
  EXPECT_EQ(t.table->GetJokerId(), Suit(0, 1, 1));  // the 9 of the first copy is followed by a 1
}

TEST(RoundFlow, NextTileIdWrapsSuitsWindsAndDragons) {
  auto t = MakeGameTable();
  // Suit ids run 1 to 9 copy after copy, 36 ids to a suit, so 8 (a 9) leads to 9 (the next copy's
  // 1), and 35 wraps to 0. Honour ids from 108 on come in sevens, four winds and then three
  // dragons: 135 is 108 + 3 * 7 + 6, the last dragon of the last copy, and goes back to the first
  // dragon, 112.
  const struct { int32_t id, next; } cases[] = {{8, 9}, {35, 0}, {71, 36}, {107, 72}, {111, 108},
                                                {132, 108}, {113, 114}, {114, 112}, {135, 112}};
  for (auto c : cases) EXPECT_EQ(t.table->GetNextTileId(c.id), c.next) << c.id;
}

// The bit raises each hand from 13 to 16 tiles, and the banker still gets one more: 4 * 16 + 1 =
// 65 tiles drawn.
TEST(RoundFlow, SixteenTileDealWithRuleBit10) {
  auto t = MakeGameTable(kGameRuleFlags | 0x10);
  SeatFour(*t.table);
  t.table->InitRoundState({});
  ASSERT_EQ(StartPlainRound(*t.table), kStartOk);
  EXPECT_EQ(t.table->CountHandTiles(0), 17);
  for (int32_t c = 1; c < 4; ++c) EXPECT_EQ(t.table->CountHandTiles(c), 16);
  EXPECT_EQ(t.table->GetDrawnCount(), 65);
}

TEST(RoundFlow, FrontDrawStopsAtTheJokerIndicator) {
  auto t = MakeGameTable();
  SeatFour(*t.table);
  t.table->InitRoundState({});
  ASSERT_EQ(StartPlainRound(*t.table), kStartOk);  // joker indicator at 34, draws from 101
  CMJTableEx& table = *t.table;
  ThrowTile(table, 0, table.GetFirstHandTile(0));
  int32_t draws = 0;
  // The table does not step over the indicator by itself: DrawTile keeps returning its position,
  // which is what ends this loop. Each round of the loop draws for the current chair and throws
  // that same tile, so hand sizes stay level.
  for (int32_t pos; (pos = table.DrawTile(table.GetCurrentChair())) != table.GetJokerPosition();) {
    ASSERT_GE(pos, 0);
    ++draws;
    table.CloseClaims();
    ThrowTile(table, table.GetCurrentChair(), table.GetWall()[pos].nId);
  }
  // Positions 101 to 135 give 35 tiles and positions 0 to 33 give 34 more, 69 in all.
  EXPECT_EQ(draws, 136 - 101 + 34);
  const int32_t chair = table.GetCurrentChair();
  const int32_t before = table.GetDrawnCount(), drawsBefore = table.GetDraws(chair);
  EXPECT_EQ(table.DrawTile(chair), 34);  // again: nothing is taken, the draw is counted
  EXPECT_EQ(table.GetDrawnCount(), before);
  EXPECT_EQ(table.GetDraws(chair), drawsBefore + 1);
  EXPECT_EQ(table.GetWall()[34].nState, kTileInWall);
  // The chair is left without its 14th tile, since a draw that meets the indicator adds nothing to
  // the hand.
  EXPECT_EQ(table.CountHandTiles(chair), 13);
}

TEST(RoundFlow, AutoThrowTakesTheFirstHandTile) {
  auto t = MakeGameTable();
  DealHands(t, 0, {{{}, {Suit(2, 8)}, {}, {}}});
  MJThrowRequest request;
  request.nChair = 1;
  // A stale id in a later slot shows that MakeAutoThrow resets the unused slots to -1 and does not
  // just write the first one.
  request.nIds[5] = 77;
  ASSERT_EQ(t.table->MakeAutoThrow(request), 1);
  EXPECT_EQ(request.nIds[0], t.table->GetFirstHandTile(1));
  EXPECT_EQ(request.nIds[5], -1);
  EXPECT_EQ(request.nCount, 1);
  EXPECT_EQ(request.nAuto, 1);
}

TEST(RoundFlow, StatusRecordCarriesTheRoundState) {
  auto t = MakeGameTable();
  SeatFour(*t.table);
  t.table->InitRoundState({});
  ASSERT_EQ(StartPlainRound(*t.table), kStartOk);
  // The fill value 77 makes it visible which words the call leaves untouched, such as word 15
  // below.
  std::vector<int32_t> status(kStatusInfoWords, 77);
  ASSERT_EQ(t.table->FillStatusInfo(status), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(status.data()), 30),
            "0123456789abcdef0123456789abcd");
  EXPECT_EQ(status[8], 1);    // round
  EXPECT_EQ(status[10], 10);  // level amount
  EXPECT_EQ(status[12], 1);   // banker run
  EXPECT_EQ(status[14], 0x101);
  EXPECT_EQ(status[15], 77);  // no quick win: left as the caller filled it
  EXPECT_EQ(status[18], 20);
  EXPECT_EQ(status[19], 5);
  EXPECT_EQ(status[20], 2);
  EXPECT_EQ(status[23], 3);
  EXPECT_EQ(status[24], 4);
  EXPECT_EQ(status[28], 1);  // chi allowed
  EXPECT_EQ(status[31], 1);  // rule bit 0x80000000
  EXPECT_EQ(status[32], 48);
  EXPECT_EQ(status[33], 34);
  EXPECT_EQ(status[36], 34);
  EXPECT_EQ(status[38], 101);
  EXPECT_EQ(status[39], 10);
  EXPECT_EQ(status[40], 2);
  // Word 40 is the highest one checked above, so a buffer of 40 words, with indexes 0 to 39, is
  // too short and must be refused.
  std::vector<int32_t> small(40);
  EXPECT_EQ(t.table->FillStatusInfo(small), 0);
}

TEST(RoundFlow, TableSnapshotShowsOnlyTheAskingChairsHand) {
  auto t = MakeGameTable();
  SeatFour(*t.table);
  t.table->InitRoundState({});
  ASSERT_EQ(StartPlainRound(*t.table), kStartOk);
  // GetTableInfoSize counts bytes, while the record is handled as 4-byte words.
  std::vector<int32_t> info(size_t(t.table->GetTableInfoSize() / 4));
  ASSERT_EQ(info.size(), 2679u);
  ASSERT_EQ(t.table->FillTableInfo(info, 1, 0), 1);
  std::array<int32_t, 64> hand{};
  t.table->CollectHandIds(1, hand);
  // Hands start at word 174 with 64 words per chair, so chair 1's begin at 238. All 64 words are
  // compared, which means the padding behind the last tile must match too.
  for (int32_t i = 0; i < 64; ++i) {
    EXPECT_EQ(info[174 + 64 + i], hand[i]);
    EXPECT_EQ(info[174 + i], -1);  // chair 0's words
  }
  EXPECT_EQ(info[142], -1);  // reserved list: chair 1 is not the banker
  EXPECT_EQ(info[912], 48);
  EXPECT_EQ(info[1441], 10);
  EXPECT_EQ(info[1443], 0x3007);
  EXPECT_EQ(info[1450], 53);  // drawn count
  // With the last argument set, even the asking chair's own hand is replaced by -1.
  ASSERT_EQ(t.table->FillTableInfo(info, 1, 1), 1);
  EXPECT_EQ(info[174 + 64], -1);  // hidden
  // Meld layout: every peng slot empty.
  EXPECT_EQ(info[1519], -1);
  // The peng block spans 4 * 6 * 7 = 168 words, which puts the counts at word 1687.
  EXPECT_EQ(info[1519 + 4 * 6 * 7], 0);  // the four peng counts
  // One word less than the 2679 required is already refused.
  std::vector<int32_t> small(2678);
  EXPECT_EQ(t.table->FillTableInfo(small, 1, 0), 0);
}

TEST(RoundFlow, BankerRunCountsEachRoundOnce) {
  auto t = MakeGameTable();
  SeatFour(*t.table);
  t.table->InitRoundState({});
  ASSERT_EQ(StartPlainRound(*t.table), kStartOk);
  std::vector<int32_t> previous(kTableExEndWords, 0);
  previous[EndWord::kNextBanker] = 0;
  previous[EndWord::kWinnerCount] = 1;
  // The same record is fed in again each time, and every InitRoundState call that names the
  // sitting banker adds one to the run. Calling it twice for one round would therefore count that
  // round twice.
  for (int32_t run = 2; run <= 4; ++run) {
    ASSERT_EQ(t.table->InitRoundState(previous), 1);
    EXPECT_EQ(t.table->GetBankerRun(), run);
    EXPECT_EQ(t.table->GetStartChairValue(), 0);
  }
  previous[EndWord::kNextBanker] = 2;
  ASSERT_EQ(t.table->InitRoundState(previous), 1);
  EXPECT_EQ(t.table->GetBankerRun(), 1);
  EXPECT_EQ(t.table->GetBanker(), 2);
  previous[EndWord::kNextBanker] = 17;  // no chair: the banker stays
  ASSERT_EQ(t.table->InitRoundState(previous), 1);
  EXPECT_EQ(t.table->GetBanker(), 2);
}

// These wrappers keep the normal coding but have addresses of their own, so the pointer checks
// below cannot pass by finding the default functions still installed.
int32_t RecodedShape(int32_t id, DWORD flags) { return MJ_GetShape(id, flags); }
int32_t RecodedValue(int32_t id, DWORD flags) { return MJ_GetValue(id, flags); }
int32_t NoSubstitute(int32_t, int32_t, DWORD) { return 0; }

TEST(RoundFlow, ConstructionInstallsTheSixTileCallbacksForGood) {
  {
    CMJTableEx table(-1, -1, 1, 4, kGameRuleFlags, 0, 3, 136, 4, 32, 0, 49, 10, 49, nullptr, 20, 5, 2,
                     400, 0, 100, 10, 100, 0x3007, 0, &RecodedShape, &RecodedValue, &MJ_IsFlowerIndex,
                     &MJ_IsHonorIndex, &MJ_IsJoker, &NoSubstitute);
    EXPECT_EQ(MJTileCallbacks.pfnGetShape, &RecodedShape);
    EXPECT_EQ(MJTileCallbacks.pfnGetValue, &RecodedValue);
    EXPECT_EQ(MJTileCallbacks.pfnIsFlowerIndex, &MJ_IsFlowerIndex);
    EXPECT_EQ(MJTileCallbacks.pfnIsHonorIndex, &MJ_IsHonorIndex);
    EXPECT_EQ(MJTileCallbacks.pfnIsJokerIndex, &MJ_IsJoker);
    EXPECT_EQ(MJTileCallbacks.pfnGetSubstituteIndex, &NoSubstitute);
  }
  // The temporary is gone; the callbacks stay.
  EXPECT_EQ(MJTileCallbacks.pfnGetShape, &RecodedShape);
  EXPECT_EQ(MJ_IsSubstituteID(114, -1, -1, 0), 0);
  // Later tests in this process would otherwise keep using NoSubstitute. The checks above are
  // EXPECT and not ASSERT, so a failed one does not return early and skip this call.
  MJ_InstallTileCallbacks(MJ_DefaultTileCallbacks());
}

}  // namespace
