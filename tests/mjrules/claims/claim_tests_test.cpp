#include <gtest/gtest.h>

#include <vector>

#include "mjrules/hand_fixture.h"

using namespace mjtest;

TEST(ClaimTests, PengAndGangOnAJokerNeedBit8) {
  const int32_t joker = Tile("5p");
  const Counts c = Hand("555p 1m");
  const int32_t thrown = Id(15, 3);
  EXPECT_EQ(MJ_CanPeng(c.data(), thrown, joker, -1, 0x1), 0);
  EXPECT_EQ(MJ_CanPeng(c.data(), thrown, joker, -1, 0x9), 1);
  EXPECT_EQ(MJ_CanMnGang(c.data(), thrown, joker, -1, 0x1), 0);
  EXPECT_EQ(MJ_CanMnGang(c.data(), thrown, joker, -1, 0x9), 2);
  EXPECT_EQ(MJ_CanPeng(c.data(), Tile("1m"), joker, -1, 0x1), 0);
  EXPECT_EQ(MJ_CanPeng(c.data(), 200, joker, -1, 0x1), 0);  // unknown face
}

TEST(ClaimTests, ChiCases) {
  struct Case {
    const char* hand;
    const char* tile;
    DWORD flags;
    int32_t expected;
  };
  const Case cases[] = {
      {"79m", "8m", 0, 4},       // 7-8-9
      {"9m", "8m", 0, 0},        // only 9 beside it
      {"12m", "3m", 0, 4},       {"89m", "1p", 0, 0},  // no run across suits
      {"24z", "1z", 0x20, 4},    // three different winds
      {"24z", "1z", 0, 0},       // not without bit 0x20
      {"6z", "5z", 0x20, 0},     // a dragon with only one other dragon
      {"67z", "5z", 0x20, 4},    {"79m", "8m", 0x24 | 0x1, 0},  // 0x20 with 0x4
      {"79m", "8m", 0x8, 0},     // 0x8 without 0x1
      {"79m", "8m", 0x100, 0},   // chi never allowed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hand << " + " << c.tile << " flags " << c.flags);
    const Counts h = Hand(c.hand);
    EXPECT_EQ(MJ_CanChi(h.data(), Tile(c.tile), -1, -1, c.flags), c.expected);
  }
}

TEST(ClaimTests, ChiLeavesJokersOutUnlessClaimable) {
  const int32_t joker = Tile("7m");
  const Counts h = Hand("79m");
  EXPECT_EQ(MJ_CanChi(h.data(), Tile("8m"), joker, -1, 0x1), 0);  // 7 is wild, not a 7
  EXPECT_EQ(MJ_CanChi(h.data(), Tile("8m"), joker, -1, 0x9), 4);
  EXPECT_EQ(MJ_CanChi(h.data(), Id(7, 2), joker, -1, 0x1), 0);  // a joker is not chi'd
}

TEST(ClaimTests, ConcealedGangPassesOverJokerFours) {
  const int32_t joker = Tile("2m");
  const Counts h = Hand("2222m 5555p");
  int32_t index = -1;
  EXPECT_EQ(MJ_CanAnGang(h.data(), -1, joker, -1, 0x1, &index), 2);
  EXPECT_EQ(index, 15);
  EXPECT_EQ(MJ_CanAnGang(h.data(), -1, joker, -1, 0x9, &index), 2);
  EXPECT_EQ(index, 2);
  const Counts none = Hand("222m 55555p");  // exactly four only
  EXPECT_EQ(MJ_CanAnGang(none.data(), -1, -1, -1, 0, &index), 0);
  EXPECT_EQ(index, 0);
}

TEST(ClaimTests, FlowerNeedsTheFlowerInHand) {
  const Counts h = Hand("3f 1m");
  EXPECT_EQ(MJ_CanHua(h.data(), 138, -1, -1, 0), 16);
  EXPECT_EQ(MJ_CanHua(h.data(), 139, -1, -1, 0), 0);
  EXPECT_EQ(MJ_CanHua(h.data(), 0, -1, -1, 0), 0);
}

TEST(ClaimTests, TakeJokersAddsTheTileAndEmptiesTheJokerCounters) {
  const int32_t j1 = Tile("5p"), j2 = Tile("1z");
  Counts h = Hand("55p 11z 3m 7z");
  int32_t index = -1, pool2 = -1;
  EXPECT_EQ(MJ_TakeJokers(h.data(), Tile("3m"), j1, j2, &index, 0x1, 0, &pool2), 2);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(h[3], 2);
  EXPECT_EQ(h[15], 0);
  EXPECT_EQ(pool2, 2);
  EXPECT_EQ(h[31], 0);

  // Substitute (0x4): the third dragons move onto joker 1's face.
  Counts s = Hand("55p 7z");
  EXPECT_EQ(MJ_TakeJokers(s.data(), -1, j1, -1, &index, 0x5, 0, &pool2), 2);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(s[15], 1);
  EXPECT_EQ(s[37], 0);

  // Claimable jokers kept (0x8 with keep), and nothing at all without 0x1.
  Counts k = Hand("55p");
  EXPECT_EQ(MJ_TakeJokers(k.data(), -1, j1, -1, &index, 0x9, 1, &pool2), 0);
  EXPECT_EQ(k[15], 2);
  EXPECT_EQ(MJ_TakeJokers(k.data(), 200, j1, -1, &index, 0x0, 0, &pool2), 0);
  EXPECT_EQ(k[15], 2);
  EXPECT_EQ(index, 0);  // the unknown face is not counted
}

TEST(ClaimTests, SubstituteIsReadAsJokerOneInTheSequenceTest) {
  const int32_t joker = Tile("5p");
  const Counts h = Hand("456p");  // the substitute already stands at 5p
  EXPECT_EQ(MJ_CanChiIndex(h.data(), 37, joker, -1, 0x5), 1);
  EXPECT_EQ(MJ_CanChiIndex(h.data(), 37, joker, -1, 0x1), 0);
}

TEST(ClaimTests, IdListFormsNameTheHandIds) {
  const std::vector<int32_t> ids = Ids("3m 55m 5m 2p");
  std::vector<int32_t> out(ids.size(), 99);
  const int32_t n = static_cast<int32_t>(ids.size());
  EXPECT_EQ(MJ_CanPengCards(ids.data(), n, Id(5, 3), -1, -1, 0, out.data()), 1);
  EXPECT_EQ(out, (std::vector<int32_t>{ids[1], ids[2], -1, -1, -1}));
  EXPECT_EQ(MJ_CanMnGangCards(ids.data(), n, Id(5, 3), -1, -1, 0, out.data()), 2);
  EXPECT_EQ(out, (std::vector<int32_t>{ids[1], ids[2], ids[3], -1, -1}));
  EXPECT_EQ(MJ_CanPengCards(ids.data(), n, Tile("2p"), -1, -1, 0, out.data()), 0);
  EXPECT_EQ(out, std::vector<int32_t>(5, -1));

  const std::vector<int32_t> four = Ids("1z 7777s 1z");
  std::vector<int32_t> gang(four.size(), 99);
  EXPECT_EQ(MJ_CanAnGangAny(four.data(), 6, -1, -1, 0, gang.data()), 2);
  EXPECT_EQ(gang, (std::vector<int32_t>{four[1], four[2], four[3], four[4], -1, -1}));
}

TEST(ClaimTests, ChiCardsListsUsablePairsInOrder) {
  const std::vector<int32_t> ids = Ids("3467m");
  int32_t out[8];
  EXPECT_EQ(MJ_CanChiCards(ids.data(), 4, Tile("5m"), -1, -1, 0, out, 8), 4);
  const int32_t expected[8] = {ids[0], ids[1], ids[1], ids[2], ids[2], ids[3], -1, -1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(out[k], expected[k]) << k;
  EXPECT_EQ(MJ_CanChiCards(ids.data(), 4, Tile("9m"), -1, -1, 0, out, 8), 0);
}

// Fault: the pairs were written without a bound. Three 3s, three 4s and
// three 6s with a thrown 5 make 18 pairs (36 ids); the table client's list
// holds 32. The output stops at the list's capacity.
TEST(ClaimTests, ChiCardsStopsAtTheOutputCapacity) {
  const std::vector<int32_t> ids = Ids("333444666m");
  const int32_t n = static_cast<int32_t>(ids.size());
  std::vector<int32_t> list(32 + 4, 0x5A5A);  // 4 guard words past the list
  EXPECT_EQ(MJ_CanChiCards(ids.data(), n, Tile("5m"), -1, -1, 0, list.data(), 32), 4);
  for (int k = 0; k < 32; ++k) EXPECT_GE(list[k], 0) << k;  // 16 whole pairs
  for (int k = 32; k < 36; ++k) EXPECT_EQ(list[k], 0x5A5A) << k;

  // The table client's form bounds the output at n entries.
  std::vector<int32_t> small(static_cast<size_t>(n) + 2, 0x5A5A);
  EXPECT_EQ(MJ_CanChiCards(ids.data(), n, Tile("5m"), -1, -1, 0, small.data()), 4);
  EXPECT_EQ(small[8], -1);  // 4 pairs fill 8 entries; the 9th stays -1
  EXPECT_EQ(small[9], 0x5A5A);

  // An odd capacity never takes half a pair.
  std::vector<int32_t> odd(3, 0x5A5A);
  EXPECT_EQ(MJ_CanChiCards(ids.data(), n, Tile("5m"), -1, -1, 0, odd.data(), 3), 4);
  EXPECT_EQ(odd[2], -1);
}
