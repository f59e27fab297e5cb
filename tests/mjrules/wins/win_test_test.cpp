/*
 * Exercises the basic win test and the general search under it: plain hands, jokers, honour runs,
 * the rules that refuse a discard or a robbed gang, and the detail record. Most tests go through
 * Hu, which takes a hand without the winning tile, passes that tile separately and gives 8 or 0.
 * Others call MJ_CanHuGeneral directly with the pair already taken, so the remainder has to split
 * into sets alone. Meld and MeldsAre then check the recorded split, where kind 1 is a run, 2 a
 * triplet, 4 a pair and 8 a gang, and a negative tile is a joker.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "mjrules/hand_fixture.h"

using namespace mjtest;

namespace {

MJHuMeld Meld(int32_t kind, int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  return MJHuMeld{kind, {a, b, c, d}, {0, 0}};
}

// Compares the kind and the four tiles; the two trailing values of a meld are left out.
bool SameMeld(const MJHuMeld& x, const MJHuMeld& y) {
  return x.nKind == y.nKind && x.nTiles[0] == y.nTiles[0] && x.nTiles[1] == y.nTiles[1] &&
         x.nTiles[2] == y.nTiles[2] && x.nTiles[3] == y.nTiles[3];
}

// The count and the order must both match, so an expected list is written innermost set first.
testing::AssertionResult MeldsAre(const MJHuDetail& d, std::initializer_list<MJHuMeld> melds) {
  if (d.nMeldCount != static_cast<int32_t>(melds.size()))
    return testing::AssertionFailure() << "meld count " << d.nMeldCount;
  int k = 0;
  for (const MJHuMeld& m : melds) {
    if (!SameMeld(d.melds[k], m))
      return testing::AssertionFailure()
             << "meld " << k << " is {" << d.melds[k].nKind << ": " << d.melds[k].nTiles[0] << ","
             << d.melds[k].nTiles[1] << "," << d.melds[k].nTiles[2] << ","
             << d.melds[k].nTiles[3] << "}";
    ++k;
  }
  return testing::AssertionSuccess();
}

// The second joker is fixed at -1. A caller that passes no detail gets a scratch one, since the
// win test writes its record somewhere.
int32_t Hu(const Counts& hand, int32_t tile, int32_t joker, DWORD flags, DWORD mode,
           MJHuDetail* detail = nullptr, DWORD special = 0) {
  MJHuDetail scratch;
  return MJ_TestHuBase(hand.data(), tile, joker, -1, flags, special, detail ? detail : &scratch,
                       mode);
}

}  // namespace

TEST(WinTest, PlainHandsWithoutJokers) {
  struct Case {
    const char* hand;
    const char* tile;
    int32_t expected;
  };
  // The seven pairs win here with no special bit set, as two runs of 123m, two of 456p and the
  // pair 77z. The nine gates hand plus 5m splits as 111, 234, 55, 678, 999.
  const Case cases[] = {
      {"123m 456m 789m 111p 5z", "5z", 8},
      {"123m 456m 789m 111p 5z", "6z", 0},
      {"1112345678999m", "5m", 8},  // nine gates wait
      {"1112345678999m", "1p", 0},
      {"1111m 2222p 333s 44s", "4s", 8},  // fours count as sets, no pair needed
      {"11m 22m 33m 44p 55p 66p 7z", "7z", 8},
      {"11m 22m 33m 44p 55p 66p 7z", "6z", 0},
      {"13m", "2m", 8},  // a remainder of sets only is complete
      {"", "1z", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hand << " + " << c.tile);
    EXPECT_EQ(Hu(Hand(c.hand), Tile(c.tile), -1, 0, MJ_MODE_SELF_DRAWN), c.expected);
  }
}

TEST(WinTest, RecordsTheInnermostSetFirst) {
  MJHuDetail d;
  ASSERT_EQ(Hu(Hand("1111m 2222p 333s 44s"), Tile("4s"), -1, 0, 2, &d), 8);
  // The search takes 1111m first but records it last, because a set is added once everything after
  // it has fitted.
  EXPECT_TRUE(MeldsAre(d, {Meld(2, 24, 24, 24), Meld(2, 23, 23, 23), Meld(8, 12, 12, 12, 12),
                           Meld(8, 1, 1, 1, 1)}));
  ASSERT_EQ(Hu(Hand("123m 456m 789m 111p 5z"), Tile("5z"), -1, 0, 2, &d), 8);
  EXPECT_EQ(MJHuDetail::CountJokerEntries(&d), 0);
  EXPECT_EQ(d.nMeldCount, 5);  // four sets and the pair
}

TEST(WinTest, TripletsWithJokersComeBeforePairs) {
  // Three triplets and a pair, plus three jokers (3z): the pair takes a
  // joker as a triplet and the other two jokers are recorded as a pair.
  const int32_t joker = Tile("3z");
  MJHuDetail d;
  ASSERT_EQ(Hu(Hand("111m 555p 999s 7z 333z"), Tile("7z"), joker, 0x1, 2, &d), 8);
  EXPECT_TRUE(MeldsAre(d, {Meld(4, -33, -33), Meld(2, 37, 37, -33), Meld(2, 29, 29, 29),
                           Meld(2, 15, 15, 15), Meld(2, 1, 1, 1)}));
  // Counts jokers, not melds: two in the pair and one in the 7z triplet.
  EXPECT_EQ(MJHuDetail::CountJokerEntries(&d), 3);
}

TEST(WinTest, JokerTileFromAnotherPlayer) {
  const int32_t joker = Tile("9s");
  const Counts hand = Hand("123m 456m 789m 111p 5z");
  // The hand waits for a second 5z. A thrown 9s neither completes it at its own face nor may stand
  // in, while a self-drawn one becomes the 5z.
  const int32_t thrown = Id(29, 2);
  EXPECT_EQ(Hu(hand, thrown, joker, 0x1, MJ_MODE_DISCARD), 0);
  EXPECT_EQ(Hu(hand, thrown, joker, 0x1, MJ_MODE_ROBBED_GANG), 0);
  EXPECT_EQ(Hu(hand, thrown, joker, 0x1, MJ_MODE_SELF_DRAWN), 8);
}

TEST(WinTest, ClaimableJokersReadNaturallyFirst) {
  const int32_t joker = Tile("5p");
  const Counts hand = Hand("123m 456m 789m 555p 1z");
  MJHuDetail d;
  ASSERT_EQ(Hu(hand, Tile("1z"), joker, 0x9, 2, &d), 8);
  EXPECT_EQ(MJHuDetail::CountJokerEntries(&d), 0);
  // Without 0x8 the three 5p count as jokers although they would make a triplet at their own face,
  // hence three joker entries.
  ASSERT_EQ(Hu(hand, Tile("1z"), joker, 0x1, 2, &d), 8);
  EXPECT_EQ(MJHuDetail::CountJokerEntries(&d), 3);
  // A thrown joker may win at its own face with 0x8.
  EXPECT_EQ(Hu(Hand("123m 456m 789m 55p 11z"), Id(15, 3), joker, 0x9, MJ_MODE_DISCARD), 8);
}

TEST(WinTest, SuitRunsWithOneJoker) {
  const int32_t joker1Index = 31;
  struct Case {
    const char* hand;
    int32_t jokers;
    int32_t expected;
  };
  // The pair is already taken, so 9m with one joker fails, as it could just be a second pair. With
  // two jokers it becomes a triplet. 13m takes the joker as 2m, and 19m is too far apart.
  const Case cases[] = {{"89m", 1, 8}, {"9m", 1, 0}, {"13m", 1, 8}, {"19m", 1, 0},
                        {"9m", 2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hand);
    Counts h = Hand(c.hand);
    // Pools are set afresh for each row because a win uses them up.
    int32_t pool1 = c.jokers, pool2 = 0;
    MJHuDetail d{};
    EXPECT_EQ(MJ_CanHuGeneral(h.data(), &pool1, &pool2, joker1Index, 0, 0, 0, 0, &d, 1),
              c.expected);
  }
  Counts h = Hand("89m");
  int32_t pool1 = 1, pool2 = 0;
  MJHuDetail d{};
  ASSERT_EQ(MJ_CanHuGeneral(h.data(), &pool1, &pool2, 31, 0, 0, 0, 0, &d, 1), 8);
  // The run starts at 8 and the joker is recorded last, although the missing face is 7m.
  EXPECT_TRUE(MeldsAre(d, {Meld(1, 8, 9, -31)}));
  EXPECT_EQ(pool1, 0);  // consumed on success
}

TEST(WinTest, HonourSequencesOnlyWithBit20) {
  struct Case {
    const char* hand;
    DWORD flags;
    int32_t expected;
    MJHuMeld first;
  };
  // Winds may skip one tile, as in 134z and 124z, but 156z mixes winds with dragons and is no run.
  // Without 0x20 the same 134z fails.
  const Case cases[] = {
      {"134z", 0x20, 8, Meld(1, 31, 33, 34)}, {"124z", 0x20, 8, Meld(1, 31, 32, 34)},
      {"234z", 0x20, 8, Meld(1, 32, 33, 34)}, {"567z", 0x20, 8, Meld(1, 35, 36, 37)},
      {"134z", 0, 0, Meld(0, 0)},             {"156z", 0x20, 0, Meld(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hand);
    Counts h = Hand(c.hand);
    int32_t pool1 = 0, pool2 = 0;
    MJHuDetail d{};
    EXPECT_EQ(MJ_CanHuGeneral(h.data(), &pool1, &pool2, 0, 0, 0, c.flags, 0, &d, 1), c.expected);
    if (c.expected) {
      EXPECT_TRUE(MeldsAre(d, {c.first}));
    }
  }
  // With jokers: 1z and 4z with a joker stand for a wind sequence.
  Counts h = Hand("14z");
  int32_t pool1 = 1, pool2 = 0;
  MJHuDetail d{};
  ASSERT_EQ(MJ_CanHuGeneral(h.data(), &pool1, &pool2, 15, 0, 0, 0x20, 0, &d, 1), 8);
  // Either 2z or 3z would complete the run; the joker is recorded in the middle, under its own
  // index 15.
  EXPECT_TRUE(MeldsAre(d, {Meld(1, 31, -15, 34)}));
}

// The hand wins on 5z, so a 0 here comes from the rule bit: 0x200 refuses a discard and 0x400 a
// robbed gang, and the other mode tried with each bit still wins.
TEST(WinTest, DiscardAndRobbedGangRulesRefuseFirst) {
  const Counts hand = Hand("123m 456m 789m 111p 5z");
  EXPECT_EQ(Hu(hand, Tile("5z"), -1, 0x200, MJ_MODE_DISCARD), 0);
  EXPECT_EQ(Hu(hand, Tile("5z"), -1, 0x200, MJ_MODE_SELF_DRAWN), 8);
  EXPECT_EQ(Hu(hand, Tile("5z"), -1, 0x400, MJ_MODE_ROBBED_GANG), 0);
  EXPECT_EQ(Hu(hand, Tile("5z"), -1, 0x400, MJ_MODE_DISCARD), 8);
}

TEST(WinTest, FlowersInTheHandNeverWin) {
  // The twelve suit tiles already make four sets, yet a single flower in the hand is enough to
  // refuse the win.
  Counts hand = Hand("123m 456m 789m 111p 1f");
  EXPECT_EQ(Hu(hand, 136, -1, 0, 2), 0);
}

TEST(WinTest, DetailIsClearedAndStaysEmptyOnFailure) {
  MJHuDetail d;
  // Filling the record with non-zero bytes makes a count or mark left uncleared by a failed test
  // show up.
  std::memset(&d, 0x7F, sizeof d);
  EXPECT_EQ(Hu(Hand("123m 456m 789m 111p 5z"), Tile("6z"), -1, 0, 2, &d), 0);
  EXPECT_EQ(d.nMeldCount, 0);
  EXPECT_EQ(d.dwFlags[1], 0u);
}

TEST(WinTest, TheGameFlagsTreatTheIndicatorFaceAsWild) {
  GameCallbacks game;
  const int32_t joker = Tile("2p");  // the other three 2p are wild
  // The 2p in the hand is wild and completes 78m, which leaves 1z waiting for its pair: 5z fails
  // and 1z wins.
  EXPECT_EQ(Hu(Hand("123m 456m 78m 2p 1z 999s"), Tile("5z"), joker, kGameFlags, 1), 0);
  EXPECT_EQ(Hu(Hand("123m 456m 78m 2p 1z 999s"), Tile("1z"), joker, kGameFlags, 1), 8);
  EXPECT_EQ(Hu(Hand("123m 456m 7m 22p 11z 99s"), Tile("9s"), joker, kGameFlags, 1), 8);
  // Thrown by another player, the third 2p is not wild and completes nothing. Self-drawn it is a
  // third joker: 7m takes two, 11z takes one and 99s is the pair.
  EXPECT_EQ(Hu(Hand("123m 456m 7m 22p 11z 99s"), Id(12, 3), joker, kGameFlags, 1), 0);
  EXPECT_EQ(Hu(Hand("123m 456m 7m 22p 11z 99s"), Id(12, 3), joker, kGameFlags, 2), 8);
}
