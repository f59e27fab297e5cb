#include <gtest/gtest.h>

#include "mjrules/hand_fixture.h"

using namespace mjtest;

namespace {

struct SpecialCase {
  const char* hand;  // natural tiles, jokers already out
  int32_t jokers;
  DWORD flags;
  int32_t expected;
};

// Each special hand through MJ_CanHu with the mode naming only that hand.
void ExpectSpecial(DWORD hand, std::initializer_list<SpecialCase> cases) {
  for (const SpecialCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hand << " + " << c.jokers << " jokers, flags "
                                    << c.flags);
    const Counts h = Hand(c.hand);
    MJHuDetail d;
    EXPECT_EQ(MJ_CanHu(h.data(), c.jokers, 0, c.jokers ? Tile("9s") : -1, -1, 0, c.flags | 0x1,
                       hand, &d, hand),
              c.expected);
    EXPECT_EQ(MJ_CanHu(h.data(), c.jokers, 0, -1, -1, 0, c.flags, 0, &d, hand), 0)
        << "needs its bit in the special-hands word";
  }
}

}  // namespace

TEST(SpecialHands, SevenPairs) {
  ExpectSpecial(0x10, {{"11m 2222p 33s 44s 55z 66z", 0, 0, 8},
                       {"11m 22p 33s 44s 55z", 2, 0, 8},  // 12 tiles in all
                       {"11m 22p 33s 44s 55z 66z", 0, 0, 8},
                       {"11m 22p 33s 44s 55z 6z", 0, 0, 0},  // 11 tiles
                       {"11m 22p 33s 44s 55z 6z", 1, 0, 8},
                       {"11m 22p 33s 44s 55z 66z 7z", 0, 0, 0},  // 13 tiles
                       {"11m 22p 33s 44s 5z 6z 7z", 3, 0, 8},
                       {"11m 22p 33s 44s 5z 6z 7z", 2, 0, 0}});
}

TEST(SpecialHands, SevenPairsRecordsFoursAsOneEntry) {
  const Counts h = Hand("11m 2222p 33s 44s 5z");
  MJHuDetail d;
  ASSERT_EQ(MJ_CanHu(h.data(), 1, 0, Tile("9s"), -1, 0, 0x1, 0x10, &d, 0), 8);
  ASSERT_EQ(d.nMeldCount, 5);
  EXPECT_EQ(d.melds[1].nKind, MJ_MELD_GANG);
  EXPECT_EQ(d.melds[1].nTiles[3], 12);
  EXPECT_EQ(d.melds[4].nKind, MJ_MELD_PAIR);
  EXPECT_EQ(d.melds[4].nTiles[0], 35);
  EXPECT_EQ(d.melds[4].nTiles[1], -29);  // the joker stands in
}

TEST(SpecialHands, AllSeparated) {
  ExpectSpecial(0x20, {{"1234567z 149m 147p 1s", 0, 0, 8},
                       {"1234567z 139m 147p 1s", 0, 0, 0},  // 1 and 3 of one suit
                       {"1234567z 14m 9m 1p 47p 1s", 0, 0, 8},  // 9m then 1p
                       {"1234567z 149m 147p", 1, 0, 8},
                       {"1234567z 149m 14p", 1, 0, 0},  // 13 in all
                       {"1134567z 149m 147p 1s", 0, 0, 0}});  // a pair
}

TEST(SpecialHands, SevenHonors) {
  ExpectSpecial(0x40, {{"1234567z 1111m 222m", 0, 0, 8},
                       {"123456z 19m", 1, 0, 8},
                       {"123456z 19m", 1, 0x400000, 0},  // no joker for an honour
                       {"12345z 19m", 1, 0, 0}});
}

TEST(SpecialHands, AllHonorsAndAll258) {
  ExpectSpecial(0x80, {{"1112357z", 2, 0, 8}, {"1z", 0, 0, 8}, {"1z 1m", 0, 0, 0}, {"", 0, 0, 0}});
  ExpectSpecial(0x1000000,
                {{"258m 258p 22s 55s 88s", 0, 0, 8}, {"258m 3p", 0, 0, 0}, {"25m 5z", 0, 0, 0}});
}

TEST(SpecialHands, ModeAsksForOneHandOnly) {
  // Seven pairs that is also a plain win: asked for all separated, no.
  const Counts h = Hand("11m 22m 33m 44p 55p 66p 77z");
  MJHuDetail d;
  EXPECT_EQ(MJ_CanHu(h.data(), 0, 0, -1, -1, 0, 0, MJ_SPECIAL_ANY, &d, 0x20), 0);
  EXPECT_EQ(MJ_CanHu(h.data(), 0, 0, -1, -1, 0, 0, MJ_SPECIAL_ANY, &d, 0x10), 8);
  EXPECT_EQ(MJ_CanHu(h.data(), 0, 0, -1, -1, 0, 0, 0, &d, 0), 8);
}

TEST(SpecialHands, SubstituteSecondReading) {
  // Rule 0x4: the one tile at joker 1's face may be read back as the third
  // dragon, completing the seven honours.
  const Counts h = Hand("123456z 5p 19m");
  const int32_t joker1Index = 15;
  MJHuDetail d;
  EXPECT_EQ(MJ_CheckSevenHonorsEx(h.data(), 0, 0, joker1Index, 0, 0, 0x5, 0x40, &d), 8);
  EXPECT_EQ(MJ_CheckSevenHonorsEx(h.data(), 0, 0, joker1Index, 0, 0, 0x1, 0x40, &d), 0);
}
