// Each scoring item awarded in a constructed hand, and what a hand that
// does not win earns: nothing.
#include <gtest/gtest.h>

#include <map>

#include "rule_fixture.h"

namespace {

constexpr int32_t kWild = 5;  // the wild kind in these hands
// Flags the library's three-wild and single-wait tests set.
constexpr DWORD kThreeJokersFlag = 0x40000;
constexpr DWORD kSingleWaitFlag = 0x200000;
const std::vector<int32_t> kMelds = {11, 12, 13, 14, 15, 16, 21, 22, 23, 31, 31, 31};

std::vector<int32_t> With(std::vector<int32_t> hand, std::initializer_list<int32_t> more) {
  hand.insert(hand.end(), more);
  return hand;
}

struct ItemCase {
  const char* name;
  int32_t chair;  // the banker is chair 0
  std::vector<int32_t> hand;  // indexes held, a self-drawn tile included
  int32_t tile;               // index of the winning tile (a copy nobody holds)
  int32_t kind;
  bool bankerThrewTile;       // the banker's only discard is the tile
  std::map<int32_t, int32_t> items;  // item -> value; every other item 0
  DWORD flags;                // flag bits expected in word 0 besides the kind
};

TEST(ScoringItems, EachItemInAConstructedHand) {
  const ItemCase cases[] = {
      {"basic win only", 1, With(kMelds, {kWild}), 7, kHuOnDiscard, false, {{kItemBasic, 1}}, 0},
      {"无花: no wild tile", 1, With(kMelds, {7}), 7, kHuOnDiscard, false,
       {{kItemBasic, 1}, {kItemNoJoker, 2}}, kHuFlagNoJoker},
      {"靠响: the drawn tile pairs with a wild tile", 1, With(kMelds, {kWild, 7}), 7, kHuSelfDrawn, false,
       {{kItemBasic, 1}, {kItemJokerPair, 2}}, 0},
      {"天胡 replaces 靠响 for the banker on an untouched table", 0, With(kMelds, {kWild, 7}), 7,
       kHuSelfDrawn, false, {{kItemBasic, 1}, {kItemHeavenly, 2}}, kHuFlagHeavenly},
      {"地胡: the banker's first discard", 1, With(kMelds, {kWild}), 7, kHuOnDiscard, true,
       {{kItemBasic, 1}, {kItemEarthly, 2}}, kHuFlagEarthly},
      {"拉杠: robbing a kong", 1, With(kMelds, {kWild}), 7, kHuRobGang, false,
       {{kItemBasic, 1}, {kItemRobGang, 2}}, 0},
      {"3财 and never 无花 with it", 2, {kWild, kWild, kWild, 11, 12, 13, 14, 15, 16, 21, 22, 23, 31}, 31,
       kHuOnDiscard, false, {{kItemBasic, 1}, {kItemThreeJokers, 2}}, kThreeJokersFlag},
      {"单吊 with 无花: one tile left", 3, {31}, 31, kHuOnDiscard, false,
       {{kItemBasic, 1}, {kItemNoJoker, 2}, {kItemSingleWait, 2}}, kHuFlagNoJoker | kSingleWaitFlag},
      {"靠响 and 单吊: 1 + 2 + 2", 3, {kWild, 7}, 7, kHuSelfDrawn, false,
       {{kItemBasic, 1}, {kItemJokerPair, 2}, {kItemSingleWait, 2}}, kSingleWaitFlag},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(c.name);
    RuleProbe rule;
    rule.SetWild(IdOf(kWild, 0));
    rule.SetBankerChair(0);
    CQorvTableRule::Counters counts{};
    for (int32_t i : c.hand) ++counts[size_t(i)];
    rule.SetHand(c.chair, counts);
    const int32_t tileId = IdOf(c.tile, 3);
    if (c.bankerThrewTile) rule.AddDiscard(0, tileId);
    MJHuDetail detail{};
    int32_t want = 0;
    for (auto [item, value] : c.items) want += value;
    EXPECT_EQ(rule.EvaluateHu(c.chair, tileId, &detail, c.kind), want);
    for (int32_t item = 0; item < 12; ++item) {
      const auto it = c.items.find(item);
      EXPECT_EQ(detail.nValues[item], it == c.items.end() ? 0 : it->second) << "item " << item;
    }
    EXPECT_EQ(detail.dwFlags[0] & ~DWORD(7), c.flags);
    EXPECT_EQ(detail.dwFlags[0] & 7, DWORD(c.kind));
  }
}

TEST(ScoringItems, AHandThatDoesNotWinEarnsNoItem) {
  RuleProbe rule;
  rule.SetWild(IdOf(kWild, 0));
  rule.SetBankerChair(0);
  // One tile left that the discard does not pair: no 单吊 value.
  rule.SetHand(3, Counts({31}));
  MJHuDetail detail{};
  EXPECT_EQ(rule.EvaluateHu(3, IdOf(32), &detail, kHuOnDiscard), 0);
  EXPECT_EQ(detail.nValues[kItemSingleWait], 0);
  // Three wild tiles and a robbed kong that completes nothing: no 3财, no 拉杠.
  rule.SetHand(1, Counts({kWild, kWild, kWild, 1, 4, 7, 12, 15, 18, 22, 25, 28, 33}));
  MJHuDetail robbed{};
  EXPECT_EQ(rule.EvaluateHu(1, IdOf(35), &robbed, kHuRobGang), 0);
  EXPECT_EQ(robbed.nValues[kItemRobGang], 0);
  EXPECT_EQ(robbed.nValues[kItemThreeJokers], 0);
  // The banker on an untouched table that does not win: no 天胡.
  rule.SetHand(0, Counts({1, 4, 7, 12, 15, 18, 22, 25, 28, 33, 34, 35, 36, 37}));
  MJHuDetail heavenly{};
  EXPECT_EQ(rule.EvaluateHu(0, IdOf(37), &heavenly, kHuSelfDrawn), 0);
  EXPECT_EQ(heavenly.dwFlags[0] & kHuFlagHeavenly, 0u);
}

TEST(ScoringItems, NoWinOnAWildTileThatIsNotTheChairsOwnDraw) {
  RuleProbe rule;
  rule.SetWild(IdOf(kWild, 0));
  rule.SetHand(1, Counts({11, 12, 13, 14, 15, 16, 21, 22, 23, 31, 31, 31, 7}));
  MJHuDetail detail{};
  // The hand waits on 7 or any wild tile standing for it.
  EXPECT_EQ(rule.CheckHuWithJokers(1, IdOf(7, 2), &detail, kHuOnDiscard), 8);
  EXPECT_EQ(rule.CheckHuWithJokers(1, IdOf(kWild, 1), &detail, kHuOnDiscard), 0);
  EXPECT_EQ(rule.EvaluateHu(1, IdOf(kWild, 1), &detail, kHuOnDiscard), 0);
  // Drawn by the chair itself, the wild tile wins.
  CQorvTableRule::Counters drawn = Counts({11, 12, 13, 14, 15, 16, 21, 22, 23, 31, 31, 31, 7, kWild});
  rule.SetHand(1, drawn);
  EXPECT_EQ(rule.CheckHuWithJokers(1, IdOf(kWild, 1), &detail, kHuSelfDrawn), 8);
}

TEST(ScoringItems, HeavenlyWinNeedsTheBanker) {
  // A non-banker robbing a kong before anyone discarded is no 天胡.
  RuleProbe rule;
  rule.SetWild(IdOf(kWild, 0));
  rule.SetBankerChair(0);
  rule.SetHand(2, Counts({kWild, 11, 12, 13, 14, 15, 16, 21, 22, 23, 31, 31, 31}));
  MJHuDetail detail{};
  EXPECT_EQ(rule.EvaluateHu(2, IdOf(7, 1), &detail, kHuRobGang), 3);
  EXPECT_EQ(detail.nValues[kItemHeavenly], 0);
  EXPECT_EQ(detail.nValues[kItemRobGang], 2);
  MJHuDetail probe{};
  EXPECT_EQ(rule.IsHeavenlyHu(2, IdOf(7, 1), &probe), 0);
  EXPECT_EQ(rule.IsHeavenlyHu(0, IdOf(7, 1), &probe), 1);
}

TEST(ScoringItems, BestWaitIsTheLargestHuValueOverAllTiles) {
  RuleProbe rule;
  rule.SetWild(IdOf(kWild, 0));
  rule.SetBankerChair(0);
  // Waits on 6 or 9 with no wild tile: 无花 for each.
  rule.SetHand(1, Counts({7, 8, 11, 12, 13, 14, 15, 16, 21, 22, 23, 31, 31}));
  MJHuDetail detail{};
  EXPECT_EQ(rule.EvaluateBestWait(1, &detail), 3);
  EXPECT_EQ(detail.nValues[kItemNoJoker], 2);
  rule.SetHand(1, Counts({1, 4, 7, 12, 15, 18, 22, 25, 28, 33, 34, 35, 36}));
  EXPECT_EQ(rule.EvaluateBestWait(1, &detail), 0);
}

}  // namespace
