/*
 * Checks the record that describes a winning hand: how melds are appended with their jokers, how
 * entries are counted and checked, and how two records merge. A joker is stored as the negative of
 * its face index, so -15 is a joker with face 15, and a 0 entry is unused. The kinds used here are
 * 1 for a run, 2 for a triplet, 4 for a pair and 8 for a gang.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "mjrules/hand_fixture.h"

using namespace mjtest;

TEST(HuDetail, AddMeldFillsTheTileEntries) {
  struct Case {
    int32_t kind, from1, from2, place, shape;
    int32_t t[4];
  };
  // Index 4, joker faces 15 (pool 1) and 31 (pool 2).
  const Case cases[] = {
      {8, 0, 0, 0, 0, {4, 4, 4, 4}},      {8, 1, 0, 0, 0, {4, 4, 4, -15}},
      {2, 0, 0, 0, 0, {4, 4, 4, 0}},      {2, 0, 1, 0, 0, {4, 4, -31, 0}},
      {2, 1, 1, 0, 0, {4, -15, -31, 0}},  {2, 2, 1, 0, 0, {0, 0, 0, 0}},
      {4, 0, 0, 0, 0, {4, 4, 0, 0}},      {4, 1, 0, 0, 0, {4, -15, 0, 0}},
      {4, 0, 2, 0, 0, {-31, -31, 0, 0}},  {1, 0, 0, 0, 0, {4, 5, 6, 0}},
      {1, 0, 0, 0, 2, {4, 5, 7, 0}},      {1, 0, 0, 0, 1, {4, 6, 7, 0}},
      {1, 1, 0, 2, 0, {4, 5, -15, 0}},    {1, 1, 0, 1, 0, {4, -15, 6, 0}},
      {1, 1, 0, 2, 1, {4, -15, 7, 0}},    {1, 1, 0, 1, 2, {4, -15, 7, 0}},
      {1, 0, 1, 0, 2, {-31, 4, 5, 0}},    {16, 0, 0, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " jokers " << c.from1 << "+"
                                    << c.from2 << " place " << c.place << " shape " << c.shape);
    MJHuDetail d{};
    EXPECT_EQ(MJHuDetail::AddMeld(&d, c.kind, 4, c.from1, c.from2, 15, 31, c.place, c.shape), 1);
    EXPECT_EQ(d.melds[0].nKind, c.kind);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(d.melds[0].nTiles[k], c.t[k]) << k;
  }
}

TEST(HuDetail, JokersAreNamedFromTheSmallerPool) {
  MJHuDetail d{};
  MJHuDetail::AddJokerMeld(&d, 2, 2, 1, 15, 31);
  EXPECT_EQ(d.melds[0].nTiles[0], -31);  // pool 2 has fewer
  EXPECT_EQ(d.melds[0].nTiles[1], -15);  // tie: pool 1
  EXPECT_EQ(d.melds[0].nTiles[2], -15);
  int32_t a = 0, b = 0;
  EXPECT_EQ(MJ_TakeFromSmaller(&a, &b, 7, 8), 0);
  int32_t p1 = 3, p2 = -1, s1 = 0, s2 = 0;
  EXPECT_EQ(MJ_AddCounts(p1, p2), 0);  // a pool below 0 empties both
  // The draw saves the old counts in s1 and s2 before it takes 2 from p1, and SetTwoValues writes
  // them back. That makes a trial draw reversible: 3, then 1, then 3 again.
  EXPECT_EQ(MJ_DrawFromTwoCounts(&s1, &s2, &p1, &p2, 2), 2);
  EXPECT_EQ(p1, 1);
  EXPECT_EQ(MJ_SetTwoValues(s1, s2, &p1, &p2), 1);
  EXPECT_EQ(p1, 3);
}

TEST(HuDetail, CountsGangsJokersAndCheckedMelds) {
  MJHuDetail d{};
  MJHuDetail::PushMeld(&d, 8, 1, 1, 1, 1);
  MJHuDetail::PushMeld(&d, 1, 3, 4, -5, 0);
  EXPECT_EQ(MJHuDetail::CountGangs(&d), 1);
  EXPECT_EQ(MJHuDetail::CountJokerEntries(&d), 1);
  // The joker's own face is 5m: it stands at its face in 3-4-J.
  EXPECT_EQ(MJHuDetail::CountCheckedMelds(&d, Tile("5m"), -1, 0x1), 1);
  d.melds[1].nTiles[2] = -6;  // a 6m joker does not
  // The result of 0 also shows that the gang is not counted among the checked melds.
  EXPECT_EQ(MJHuDetail::CountCheckedMelds(&d, Tile("6m"), -1, 0x1), 0);
  // In the triplet the joker stands at its own face 7, so it passes; in the pair, face 8 stands
  // beside a 7, so it fails.
  const MJHuMeld triplet{2, {7, -7, 7, 0}, {0, 0}}, pair{4, {7, -8, 0, 0}, {0, 0}};
  EXPECT_EQ(MJ_CheckMeld(&triplet, -1, -1, 0), 1);
  EXPECT_EQ(MJ_CheckMeld(&pair, -1, -1, 0), 0);
}

TEST(HuDetail, MergeOrsFlagsAndAddsValues) {
  MJHuDetail into{}, from{};
  from.dwFlags[0] = 0x10;
  from.dwFlags[3] = 0x2;
  from.nValues[5] = 3;
  from.nValues2[31] = -4;
  // Merging twice separates the two rules: the flag stays 0x10, while the values double to 6 and
  // -8. The meld list is not merged.
  MergeTileCounts(&into, &from);
  MergeTileCounts(&into, &from);
  EXPECT_EQ(into.dwFlags[0], 0x10u);
  EXPECT_EQ(into.dwFlags[3], 0x2u);
  EXPECT_EQ(into.nValues[5], 6);
  EXPECT_EQ(into.nValues2[31], -8);
  EXPECT_EQ(into.nMeldCount, 0);
}

TEST(HuDetail, TheMeldListNeverGrowsPastEightEntries) {
  MJHuDetail d{};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(MJHuDetail::PushMeld(&d, 4, k + 1, k + 1, 0, 0), 1);
  EXPECT_EQ(MJHuDetail::PushMeld(&d, 4, 9, 9, 0, 0), 0);
  // On a full list AddMeld returns 8 instead of its usual 1, while PushMeld returns 0. The
  // reserved field is checked to show that nothing was written past the eighth entry.
  EXPECT_EQ(MJHuDetail::AddMeld(&d, 2, 9, 0, 0, 0, 0, 0, 0), 8);
  EXPECT_EQ(d.nMeldCount, 8);
  EXPECT_EQ(d.nReserved[0], 0);
  d.nMeldCount = 1000;  // a stored record may say anything
  // A count outside the list is not used as a loop bound: no entries are read, and the next push
  // is refused.
  EXPECT_EQ(MJHuDetail::CountJokerEntries(&d), 0);
  EXPECT_EQ(MJHuDetail::PushMeld(&d, 4, 9, 9, 0, 0), 0);
}
