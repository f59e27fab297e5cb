// The first mahjong layer: its own tile coding, the base deal, wall lookups
// and the counters that follow the tiles.
#include <gtest/gtest.h>

#include "table_fixtures.h"

namespace {

// CMJTable with the game's table values: every tile is shape 0 with value
// id + 1, so most ids have no counter.
struct PlainMJTable {
  PlainMJTable() : table(1, 1, 1, 4, 0, 0, 3, 136, 4, 32, 0, 49, 10, 49, nullptr, 20, 5, 2, 400, 0, 100) {
    auto r = std::make_unique<ScriptedRandom>();
    random = r.get();
    table.SetRandom(std::move(r));
    table.SetClock(std::make_unique<ManualTableClock>());
    SeatFour(table);
  }
  CMJTable table;
  ScriptedRandom* random;
};

TEST(MJTable, BaseDealGivesEveryTileAway) {
  PlainMJTable t;
  ASSERT_EQ(StartPlainRound(t.table), kStartOk);
  EXPECT_EQ(t.table.GetDealCount(), 34);
  const auto& wall = t.table.GetWall();
  ASSERT_EQ(wall.size(), 136u);
  for (int32_t pos = 0; pos < 136; ++pos) {
    EXPECT_EQ(wall[pos].nState, kTileHeld) << pos;
    // The banker (0) takes first, then the chairs in turn order 3, 2, 1.
    EXPECT_EQ(wall[pos].nOwner, (4 - pos % 4) % 4) << pos;
  }
  // Ids 0..62 have counters (value id + 1 below 64); the rest are skipped
  // rather than written past the 64 counters.
  int32_t counted = 0;
  for (int32_t c = 0; c < 4; ++c) counted += t.table.CountHandTiles(c);
  EXPECT_EQ(counted, 63);
}

TEST(MJTable, LookupsAnswerNeutrallyForTilesNotInTheWall) {
  PlainMJTable t;
  ASSERT_EQ(StartPlainRound(t.table), kStartOk);
  EXPECT_EQ(t.table.SetTileState(500, 7), 0);
  EXPECT_EQ(t.table.SetTileState(-1, 7), 0);
  EXPECT_EQ(t.table.GetTileState(500), kTileNotInWall);
  EXPECT_EQ(t.table.GetTileOwner(500), -1);
  EXPECT_EQ(t.table.IsHeldBy(0, -1), 0);
  EXPECT_EQ(t.table.FindWallIndex(-1), -1);
  EXPECT_EQ(t.table.GetWallTileId(-5), -1);
  EXPECT_EQ(t.table.GetWallTileId(136 + 3), t.table.GetWallTileId(3));  // the wall is a ring
}

TEST(MJTable, TakeIdsForCountsTakesTheFirstInWallOrder) {
  auto t = MakeGameTable();
  // Chair 0 holds three tiles of index 11 (the first of the second suit).
  DealHands(t, 0, {{{Suit(1, 1, 2), Suit(1, 1, 0), Suit(1, 1, 1)}, {}, {}, {}}});
  std::array<int32_t, 64> counts{};
  counts[11] = 2;
  std::array<int32_t, 64> out{};
  ASSERT_EQ(t.table->TakeIdsForCounts(counts, out, 0), 2);
  EXPECT_EQ(out[0], Suit(1, 1, 2));
  EXPECT_EQ(out[1], Suit(1, 1, 0));
  EXPECT_EQ(out[2], -1);
  // The lookup works on a copy: the wall is unchanged.
  EXPECT_EQ(t.table->GetTileState(Suit(1, 1, 2)), kTileHeld);
}

TEST(MJTable, CheckWallWithMahjongCodesNeedsANarrowerIndexCount) {
  auto t = MakeGameTable();
  SeatFour(*t.table);
  t.table->InitRoundState({});
  ASSERT_EQ(StartPlainRound(*t.table), kStartOk);
  // Indexes 38, 39 and 41 to 48 hold no tile of the game.
  EXPECT_EQ(t.table->CheckWall(), 0);
}

TEST(MJTable, HandQueriesFollowMovesAndThrows) {
  auto t = MakeGameTable();
  DealHands(t, 0, {{{Suit(0, 1), Suit(0, 1, 1)}, {Suit(2, 2)}, {}, {}}});
  CMJTableEx& table = *t.table;
  EXPECT_EQ(table.HasTiles(0, std::vector<int32_t>{Suit(0, 1), -1, Suit(0, 1, 1)}), 1);
  EXPECT_EQ(table.HasTiles(0, std::vector<int32_t>{Suit(0, 1), Suit(0, 1)}), 0);  // twice
  EXPECT_EQ(table.HasTiles(0, std::vector<int32_t>{-1, -1}), 0);
  EXPECT_EQ(table.HasTiles(0, std::vector<int32_t>{Suit(2, 2)}), 0);  // chair 1's
  const int32_t before = table.GetCounters(0)[22];
  EXPECT_EQ(table.MoveTileToChair(Suit(2, 2), 0), 1);
  EXPECT_EQ(table.CountHandTiles(0), 15);
  EXPECT_EQ(table.CountHandTiles(1), 12);
  EXPECT_EQ(table.GetCounters(0)[22], before + 1);
  EXPECT_EQ(table.MoveTileToChair(Suit(2, 2), 0), 0);
  EXPECT_EQ(table.MoveTileToChair(Suit(2, 2), 9), 0);
  std::array<int32_t, 3> few{};
  EXPECT_EQ(table.CollectHandIds(0, few), 3);  // never more than the room given
}

TEST(MJTable, BidsEndAtTheLimitAndTheListNeverOverflows) {
  PlainMJTable t;
  int32_t done = -1;
  MJClaimRequest bid;
  bid.nChair = 2;
  bid.nSource = 0;
  bid.nTile = 400;
  EXPECT_EQ(t.table.AddBid(bid, &done), 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(t.table.GetBanker(), 2);
  EXPECT_EQ(t.table.GetBidAmount(), 400);
  bid.nTile = 100;
  for (int32_t i = 1; i < kMaxBids; ++i) EXPECT_EQ(t.table.AddBid(bid, &done), 1);
  EXPECT_EQ(t.table.AddBid(bid, &done), 0);  // a 33rd bid has no room
  bid.nChair = 12;
  t.table.Reset(0);
  EXPECT_EQ(t.table.AddBid(bid, &done), 0);
}

TEST(MJTable, PassingTheTurnWithNoTilesAnywhereEnds) {
  PlainMJTable t;  // no round: nobody holds a tile
  t.table.SetCurrentChair(0);
  const int32_t next = t.table.PassTurn();
  EXPECT_TRUE(t.table.IsValidChair(next));
}

}  // namespace
