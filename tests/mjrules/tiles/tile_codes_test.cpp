/*
 * Checks how tile ids turn into shape, value and index, and the predicates, counters and
 * collectors built on those codes. An index is shape * 10 + value, so the four copies of a face
 * share one index, while ids 136 to 151 each have their own from 41 to 56. Other ids read as shape
 * -1, value 0 and index -10. Jokers are passed as ids but matched by index, so any copy of the
 * face counts.
 */
#include <gtest/gtest.h>

#include "mjrules/hand_fixture.h"

using namespace mjtest;

TEST(TileCodes, IdsMapToShapeValueAndIndex) {
  struct Case {
    int32_t id, shape, value, index;
  };
  // The rows sit on the edges of each range. Id 107 is 35 past 72, the start of shape 2, and 35 %
  // 9 + 1 gives value 9; id 115 is 7 past 108, so it is the second copy of value 1.
  const Case cases[] = {{0, 0, 1, 1},      {9, 0, 1, 1},      {18, 0, 1, 1},    {27, 0, 1, 1},
                        {35, 0, 9, 9},     {36, 1, 1, 11},    {107, 2, 9, 29},  {108, 3, 1, 31},
                        {114, 3, 7, 37},   {115, 3, 1, 31},   {135, 3, 7, 37},  {136, 4, 1, 41},
                        {151, 4, 16, 56},  {152, -1, 0, -10}, {-1, -1, 0, -10}, {200, -1, 0, -10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(MJ_GetShape(c.id, 0), c.shape);
    EXPECT_EQ(MJ_GetValue(c.id, 0), c.value);
    EXPECT_EQ(MJ_CalcIndex(c.id, 0), c.index);
  }
}

TEST(TileCodes, MakeIndexAndIndexPair) {
  // A value of 0 or a negative shape gives index 0, not the sum 30 or -5.
  EXPECT_EQ(MJ_MakeIndex(3, 0), 0);
  EXPECT_EQ(MJ_MakeIndex(2, 9), 29);
  EXPECT_EQ(MJ_MakeIndex(-1, 5), 0);

  int32_t a = 77, b = 77;
  // The result counts the ids that are not -1, so 152 below counts although it is no tile. Id 40
  // is 4 past 36: shape 1, value 5, index 15.
  EXPECT_EQ(MJ_GetIndexPair(-1, 40, 0, &a, &b), 1);
  EXPECT_EQ(a, 77);  // left as it was for the missing id
  EXPECT_EQ(b, 15);
  EXPECT_EQ(MJ_GetIndexPair(152, -1, 0, &a, &b), 1);
  EXPECT_EQ(a, 0);  // not a tile: index 0 through the pair
  EXPECT_EQ(MJ_GetIndexPair(0, 108, 0, &a, &b), 2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 31);
}

TEST(TileCodes, FindIdByIndexAndSameIndex) {
  // The lowest matching id is returned: 114, not its copies 121, 128 or 135.
  EXPECT_EQ(MJ_FindIDByIndex(37, 0), 114);
  EXPECT_EQ(MJ_FindIDByIndex(56, 0), 151);
  EXPECT_EQ(MJ_FindIDByIndex(0, 0), -1);
  // 152 is the first id from 0 upwards whose index is -10, so a result other than -1 need not be a
  // tile.
  EXPECT_EQ(MJ_FindIDByIndex(-10, 0), 152);
  EXPECT_TRUE(MJ_IsSameIndex(0, 27, 0));
  EXPECT_FALSE(MJ_IsSameIndex(0, 1, 0));
}

TEST(TileCodes, JokerNeedsBitJokerOneAndPositiveIndex) {
  const int32_t j = Tile("5p");  // index 15
  struct Case {
    int32_t index, joker1, joker2;
    DWORD flags;
    int32_t expected;
  };
  // The second joker works only when a first one is given: {15, -1, j} fails, while {16, j, 6p}
  // matches. An index of 0 or below never matches here, even with the flag set.
  const Case cases[] = {
      {15, j, -1, 0x1, 1},  {15, j, -1, 0x0, 0},        {15, -1, j, 0x1, 0},
      {0, j, j, 0x1, 0},    {16, j, Tile("6p"), 0x1, 1}, {15, Tile("1m"), j, 0x1, 1},
      {16, j, -1, 0x1, 0},  {-10, j, -1, 0x1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.joker1 << " " << c.joker2);
    EXPECT_EQ(MJ_IsJoker(c.index, c.joker1, c.joker2, c.flags), c.expected);
  }
  EXPECT_EQ(MJ_IsJokerID(-1, j, -1, 0x1), 0);
  EXPECT_EQ(MJ_IsJokerID(Id(15, 3), j, -1, 0x1), 1);
}

TEST(TileCodes, CountJokersAndFlowers) {
  Counts c = Hand("55p 6p 1z 12f");
  int32_t extra = 0;
  // The return value counts the first joker's face, and extra receives the count of the second.
  EXPECT_EQ(MJ_CountJokers(c.data(), Tile("5p"), Tile("6p"), 0x1, &extra), 2);
  EXPECT_EQ(extra, 1);
  extra = 0;
  EXPECT_EQ(MJ_CountJokers(c.data(), Tile("5p"), Tile("6p"), 0x0, &extra), 0);
  EXPECT_EQ(MJ_CountJokers(c.data(), -1, Tile("6p"), 0x1, &extra), 0);
  EXPECT_EQ(extra, 0);
  EXPECT_EQ(MJ_CountJokers(c.data(), 200, -1, 0x1, &extra), 0);  // no face: 0
  EXPECT_EQ(MJ_CountFlowers(c.data(), -1, -1, 0), 2);
}

TEST(TileCodes, CountTileIdsSkipsEmptyAndUnknownIds) {
  const int32_t ids[] = {0, -1, 200, 27, 152, 108, -10};
  Counts c{};
  // Ids 0 and 27 are copies of one face and 108 is another; the remaining four have no face and
  // are left out of the total.
  EXPECT_EQ(MJ_CountTileIds(ids, 7, c.data(), 0), 3);
  EXPECT_EQ(c[1], 2);
  EXPECT_EQ(c[31], 1);
}

TEST(TileCodes, CollectStopsAtTheLimitInListOrder) {
  const int32_t ids[] = {5, -1, 14, 200, 23, 32};  // four copies of 6m
  int32_t out[4] = {-1, -1, -1, -1};
  // The limit of 2 stops the search after 5 and 14, so the later slots keep their -1.
  EXPECT_EQ(MJ_CollectSameIndex(ids, 6, 32, out, 2, 0), 2);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 14);
  EXPECT_EQ(out[2], -1);
  EXPECT_EQ(MJ_CollectByIndex(ids, 6, 6, out, 4, 0), 4);
  EXPECT_EQ(out[3], 32);
  EXPECT_EQ(MJ_CollectByIndex(ids, 6, 6, out, 0, 0), 0);
}

TEST(TileCodes, HonourWindDragonAndJiang) {
  for (int32_t index = -10; index < 64; ++index) {
    SCOPED_TRACE(index);
    const bool wind = index >= 31 && index <= 34;
    const bool dragon = index >= 35 && index <= 37;
    // The wind and dragon tests answer with the index itself, the honour and flower tests with 1.
    EXPECT_EQ(MJ_IsWindIndex(index, 0), wind ? index : 0);
    EXPECT_EQ(MJ_IsDragonIndex(index, 0), dragon ? index : 0);
    EXPECT_EQ(MJ_IsHonorIndex(index, -1, -1, 0), (wind || dragon) ? 1 : 0);
    EXPECT_EQ(MJ_IsFlowerIndex(index), index >= 40 ? 1 : 0);
    // The bound of 30 matters: 32 and 35 end in 2 and 5 but are honours.
    const bool jiang = index > 0 && index < 30 && (index % 10 == 2 || index % 10 == 5 ||
                                                   index % 10 == 8);
    EXPECT_EQ(MJ_IsJiang258(index) != 0, jiang);
  }
}

TEST(TileCodes, DefaultSubstituteIsTheThirdDragonWhateverTheJokers) {
  // Joker 113 is tried as well, yet its own index 36 is still no substitute.
  for (int32_t j : {-1, 0, 40, 113}) {
    for (int32_t id : {114, 121, 128, 135}) EXPECT_EQ(MJ_IsSubstituteID(id, j, -1, 0), 37);
    EXPECT_EQ(MJ_IsSubstituteID(113, j, -1, 0), 0);
  }
}

TEST(TileCodes, ClearMeld4) {
  int32_t meld[5] = {1, 2, 3, 4, 5};
  MJ_ClearMeld4(meld);
  EXPECT_EQ(meld[3], -1);
  EXPECT_EQ(meld[4], 5);
}
