/*
 * Checks that a winning tile is recognised by the set it completes: a pair, a triplet, or a
 * closed, edge or open run, with jokers in the hand or as the drawn tile itself. The tests build
 * counters from a text hand that leaves the winning tile out, pass that tile separately, and read
 * back 8 or 0 plus the detail record. In that record the last meld holds the winning tile, word 1
 * carries the wait mark and word 0 the special-hand mark. Faces are indexes (1m is 1, 1p is 11, 1z
 * is 31), and a negative entry is a joker of that index standing in.
 */
#include <gtest/gtest.h>

#include "mjrules/hand_fixture.h"

using namespace mjtest;

namespace {

using PatternTest = int32_t (*)(const int32_t*, int32_t, int32_t, int32_t, DWORD, DWORD,
                                MJHuDetail*, DWORD);

struct PatternCase {
  // The name is an input too: WaitTests searches it for "joker" and "two jokers" to decide how
  // many jokers the hand gets, so renaming a row can change what it tests.
  const char* name;
  PatternTest test;
  const char* hand;
  int32_t tile;
  int32_t joker;
  // 0x20 admits runs of honours. 0x1000000 refuses a joker pair on a discard, 0x2000000 a triplet
  // with two jokers on a discard, and 0x4000000 a closed wait with a joker on a discard.
  DWORD flags;
  // 1 is a tile thrown by another player, 2 a self-drawn one.
  DWORD mode;
  // When this is 0 the loop stops before it reads mark and last, so such rows leave both empty.
  int32_t expected;
  DWORD mark;               // word 1 after success
  MJHuMeld last;            // the tile's set, recorded last
};

// The fourth tile is fixed at 0, so this helper can describe a pair, triplet or run but not a
// gang.
MJHuMeld Meld(int32_t kind, int32_t a, int32_t b = 0, int32_t c = 0) {
  return MJHuMeld{kind, {a, b, c, 0}, {0, 0}};
}

}  // namespace

TEST(PatternWins, WaitTests) {
  const int32_t j = Tile("5z");  // a joker face none of the hands hold
  const PatternCase cases[] = {
      {"single", &MJ_TestHuSingleWait, "4456m 111p 222p 333s", Tile("4m"), -1, 0, 1, 8, 0x10,
       Meld(4, 4, 4)},
      {"single: not the pair", &MJ_TestHuSingleWait, "456m 111p 222p 333s 7z", Tile("4m"), -1, 0,
       1, 0, 0, {}},
      {"triplet", &MJ_TestHuTripletWait, "44m 456p 111p 222s 3z 3z", Tile("4m"), -1, 0, 1, 8,
       0x20, Meld(2, 4, 4, 4)},
      {"closed", &MJ_TestHuClosedWait, "46m 111p 222p 333s 7z 7z", Tile("5m"), -1, 0, 1, 8, 0x40,
       Meld(1, 4, 5, 6)},
      {"closed: not a 1", &MJ_TestHuClosedWait, "23m 111p 222p 333s 77z", Tile("1m"), -1, 0, 1,
       0, 0, {}},
      {"edge 3", &MJ_TestHuEdgeWait, "12m 111p 222p 333s 77z", Tile("3m"), -1, 0, 1, 8, 0x80,
       Meld(1, 1, 2, 3)},
      {"edge 7", &MJ_TestHuEdgeWait, "89m 111p 222p 333s 77z", Tile("7m"), -1, 0, 1, 8, 0x80,
       Meld(1, 7, 8, 9)},
      {"edge: a 4 is none", &MJ_TestHuEdgeWait, "23m 111p 222p 333s 77z", Tile("4m"), -1, 0, 1,
       0, 0, {}},
      // 3-4 is tried first, fails and is put back; 5-6-7 completes.
      {"open after a failed run", &MJ_TestHuOpenWait, "333444m 67m 123p 11z", Tile("5m"), -1, 0,
       1, 8, 0x100, Meld(1, 5, 6, 7)},
      {"open honours", &MJ_TestHuOpenWait, "13z 111p 222p 333s 77z", Tile("2z"), -1, 0x20, 1, 8,
       0x100, Meld(1, 31, 32, 33)},
      // Joker partners.
      {"single with joker, self-drawn", &MJ_TestHuSingleWait, "123m 456m 789m 111p", Tile("3z"), j,
       0x1000001, 2, 8, 0x10, MJHuMeld{4, {33, -35, 0, 0}, {0, 0}}},
      {"single with joker, discard refused", &MJ_TestHuSingleWait, "123m 456m 789m 111p",
       Tile("3z"), j, 0x1000001, 1, 0, 0, {}},
      {"single with joker on a discard without the rule", &MJ_TestHuSingleWait,
       "123m 456m 789m 111p", Tile("3z"), j, 0x1, 1, 8, 0x10, MJHuMeld{4, {33, -35, 0, 0}, {0, 0}}},
      {"triplet with two jokers on a discard", &MJ_TestHuTripletWait, "123m 456m 789m 11p",
       Tile("3z"), j, 0x2000001, 1, 0, 0, {}},
      {"triplet with two jokers self-drawn", &MJ_TestHuTripletWait, "123m 456m 789m 11p",
       Tile("3z"), j, 0x2000001, 2, 8, 0x20, MJHuMeld{2, {33, -35, -35, 0}, {0, 0}}},
      {"closed with a joker", &MJ_TestHuClosedWait, "4m 111p 222p 333s 77z", Tile("5m"), j, 0x1,
       1, 8, 0x40, MJHuMeld{1, {4, 5, -35, 0}, {0, 0}}},
      {"closed with a joker, discard refused", &MJ_TestHuClosedWait, "4m 111p 222p 333s 77z",
       Tile("5m"), j, 0x4000001, 1, 0, 0, {}},
      {"open with a joker", &MJ_TestHuOpenWait, "4m 111p 222p 333s 77z", Tile("6m"), j, 0x1, 1, 8,
       0x100, MJHuMeld{1, {4, -35, 6, 0}, {0, 0}}},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.name);
    Counts h = Hand(c.hand);
    // The hand strings leave the jokers out, so they are added at the joker's own index: "single
    // with joker" has twelve natural tiles and reaches thirteen with one 5z. A name with "two
    // jokers" also contains "joker", so it passes both checks and gets two.
    if (c.joker >= 0 && std::string(c.name).find("joker") != std::string::npos) {
      h[static_cast<size_t>(MJ_CalcIndex(c.joker, 0))] += 1;  // one joker in hand
      if (std::string(c.name).find("two jokers") != std::string::npos)
        h[static_cast<size_t>(MJ_CalcIndex(c.joker, 0))] += 1;
    }
    MJHuDetail d;
    ASSERT_EQ(c.test(h.data(), c.tile, c.joker, -1, c.flags, 0, &d, c.mode), c.expected);
    if (!c.expected) continue;
    EXPECT_EQ(d.dwFlags[1], c.mark);
    ASSERT_GE(d.nMeldCount, 1);
    const MJHuMeld& last = d.melds[d.nMeldCount - 1];
    EXPECT_EQ(last.nKind, c.last.nKind);
    // The unused slots are compared as well and must be 0, so a pair cannot carry a stray third
    // tile.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(last.nTiles[k], c.last.nTiles[k]) << k;
  }
}

TEST(PatternWins, SelfDrawnJokerTakesTheFirstFaceInOrder) {
  // The drawn joker may pair with 1m (11 + 234) or with 4m (123 + 44): the
  // pair search runs from the lowest index, so 1m is recorded.
  const int32_t joker = Tile("5z");
  const Counts h = Hand("1234m 555p 678p 999s");
  MJHuDetail d;
  ASSERT_EQ(MJ_TestHuSingleWait(h.data(), Id(35, 1), joker, -1, 0x1, 0, &d, 2), 8);
  const MJHuMeld& last = d.melds[d.nMeldCount - 1];
  EXPECT_EQ(last.nKind, MJ_MELD_PAIR);
  EXPECT_EQ(last.nTiles[0], 1);
  // The joker is stored under its own index, negated; that it was read as 1m shows from the
  // natural tile beside it.
  EXPECT_EQ(last.nTiles[1], -35);
  EXPECT_EQ(d.dwFlags[1], MJ_PATTERN_SINGLE_WAIT);
  // The same joker thrown by another player completes nothing.
  EXPECT_EQ(MJ_TestHuSingleWait(h.data(), Id(35, 1), joker, -1, 0x1, 0, &d, 1), 0);
}

TEST(PatternWins, JokerPairNeedsASelfDrawnTileAndAJoker) {
  const int32_t joker = Tile("5z");
  Counts h = Hand("123m 456m 789m 111p 5z");  // the hand holds one joker
  MJHuDetail d;
  ASSERT_EQ(MJ_TestHuJokerPair(h.data(), Tile("3z"), joker, -1, 0x1, 0, &d, 2), 8);
  EXPECT_EQ(d.dwFlags[1], MJ_PATTERN_SINGLE_WAIT | MJ_PATTERN_JOKER_PAIR);
  EXPECT_EQ(MJ_TestHuJokerPair(h.data(), Tile("3z"), joker, -1, 0x1, 0, &d, 1), 0);
  // The drawn 3z still completes a pair here, but with a natural 3z. With no joker in that pair
  // the test must give 0.
  const Counts plain = Hand("123m 456m 789m 111p 3z");
  EXPECT_EQ(MJ_TestHuJokerPair(plain.data(), Tile("3z"), joker, -1, 0x1, 0, &d, 2), 0);
}

TEST(PatternWins, AnyPatternReportsTheEarlierTestOnly) {
  // 4m completes 44 + 456 (single wait) and 456 + 44 (open wait).
  const Counts h = Hand("4456m 111p 222p 333s");
  MJHuDetail d;
  // Asking for the open wait alone first proves that this reading exists too. It also leaves the
  // open mark in d, so the check of word 1 below would fail if the next call kept old bits.
  EXPECT_EQ(MJ_TestHuOpenWait(h.data(), Tile("4m"), -1, -1, 0, 0, &d, 1), 8);
  ASSERT_EQ(MJ_TestHuAnyPattern(h.data(), Tile("4m"), -1, -1, 0, 0, &d, 1, 0), 8);
  EXPECT_EQ(d.dwFlags[1], MJ_PATTERN_SINGLE_WAIT);
  EXPECT_EQ(d.dwFlags[0], 0u);
  EXPECT_EQ(MJ_TestHuAnyPattern(h.data(), Tile("7z"), -1, -1, 0, 0, &d, 1, 0), 0);
}

TEST(PatternWins, SpecialHandMarks) {
  const Counts pairs = Hand("11m 22m 33m 44p 55p 66p 7z");
  MJHuDetail d;
  EXPECT_EQ(MJ_TestHuSevenPairsMark(pairs.data(), Tile("7z"), -1, -1, 0, 0x10, &d, 2), 8);
  EXPECT_EQ(d.dwFlags[0], 0x10u);
  // The same winning hand gives 0 once its bit is missing from the special-hands word.
  EXPECT_EQ(MJ_TestHuSevenPairsMark(pairs.data(), Tile("7z"), -1, -1, 0, 0, &d, 2), 0);

  const Counts honours = Hand("111z 222z 333z 444z 5z");
  EXPECT_EQ(MJ_TestHuAllHonorsMark(honours.data(), Tile("5z"), -1, -1, 0, 0x80, &d, 2, 0), 8);
  EXPECT_EQ(d.dwFlags[0], 0x80u);
  // The last argument filters by whether the hand also splits normally. These honours do, as four
  // triplets and a pair, so 0x1 accepts them and 0x2 refuses them.
  EXPECT_EQ(MJ_TestHuAllHonorsMark(honours.data(), Tile("5z"), -1, -1, 0, 0x80, &d, 2, 0x2), 0);
  EXPECT_EQ(MJ_TestHuAllHonorsMark(honours.data(), Tile("5z"), -1, -1, 0, 0x80, &d, 2, 0x1), 8);

  // With 5m added this leaves two pairs, 55m and 22p, beside three triplets, so there is no normal
  // split and 0x1 and 0x2 swap their answers.
  const Counts jiang = Hand("222m 555p 888s 22p 5m");
  EXPECT_EQ(MJ_TestHuAll258Mark(jiang.data(), Tile("5m"), -1, -1, 0, 0x1000000, &d, 2, 0x2), 8);
  EXPECT_EQ(d.dwFlags[0], 0x1000000u);
  EXPECT_EQ(MJ_TestHuAll258Mark(jiang.data(), Tile("5m"), -1, -1, 0, 0x1000000, &d, 2, 0x1), 0);
}

TEST(PatternWins, JokerTileFunctionsTryEachFace) {
  const int32_t joker = Tile("5z");
  const int32_t drawn = Id(35, 2);
  struct Case {
    const char* name;
    PatternTest test;
    const char* hand;
    MJHuMeld last;
  };
  // The joker's slot shows the face it took: in 46m it is the middle 5, and before 89m it is the
  // 7. For 45m both 3 and 6 would fit, and the record must put the joker last.
  const Case cases[] = {
      {"middle", &MJ_JokerMiddleAny, "46m 111p 222p 333s 77z", Meld(1, 4, -35, 6)},
      {"edge 1-2", &MJ_JokerEdgeAny, "12m 111p 222p 333s 77z", Meld(1, 1, 2, -35)},
      {"edge 8-9", &MJ_JokerEdgeAny, "89m 111p 222p 333s 77z", Meld(1, -35, 8, 9)},
      {"open", &MJ_JokerOpenAny, "45m 111p 222p 333s 77z", Meld(1, 4, 5, -35)},
      {"triplet", &MJ_JokerTripletAny, "44m 111p 222p 333s 77z", Meld(2, 4, 4, -35)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Counts h = Hand(c.hand);
    MJHuDetail d;
    ASSERT_EQ(c.test(h.data(), drawn, joker, -1, 0x1, 0, &d, 2), 8);
    const MJHuMeld& last = d.melds[d.nMeldCount - 1];
    EXPECT_EQ(last.nKind, c.last.nKind);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(last.nTiles[k], c.last.nTiles[k]) << k;
  }
}
