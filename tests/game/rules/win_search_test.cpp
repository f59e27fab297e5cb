// The win search: which hands win, which decomposition it keeps, and the
// scoring items a win earns.
#include <gtest/gtest.h>

#include <random>

#include "rule_fixture.h"
#include "tests/mjrules/deal_generator.h"

namespace {

constexpr int32_t kSeq = MJ_MELD_SEQUENCE, kTrip = MJ_MELD_TRIPLET, kPair = MJ_MELD_PAIR;

struct SearchCase {
  const char* name;
  std::vector<int32_t> hand;  // indexes, without the winning tile
  int32_t tile;               // index of the winning tile
  int32_t wild;               // index of the wild kind
  int32_t kind;
  int32_t result;
  std::vector<MeldRow> melds;  // the decomposition kept
};

TEST(WinSearch, CasesInOneTable) {
  const SearchCase cases[] = {
      {"drawn tile makes the pair, no wild: every decomposition scores 1",
       {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 31, 31, 31}, 11, 5, kHuSelfDrawn, 1,
       {{kPair, 11, 11, 0, 0}, {kSeq, 12, 13, 14, 0}, {kSeq, 15, 16, 17, 0}, {kSeq, 21, 22, 23, 0},
        {kTrip, 31, 31, 31, 0}}},
      {"drawn tile pairs with a wild tile: 靠响 ends the search",
       {5, 11, 12, 13, 14, 15, 16, 21, 22, 23, 31, 31, 31}, 7, 5, kHuSelfDrawn, 8,
       {{kPair, 7, -5, 0, 0}, {kSeq, 11, 12, 13, 0}, {kSeq, 14, 15, 16, 0}, {kSeq, 21, 22, 23, 0},
        {kTrip, 31, 31, 31, 0}}},
      {"the same hand on a discard scores 1 and keeps the first decomposition",
       {5, 11, 12, 13, 14, 15, 16, 21, 22, 23, 31, 31, 31}, 7, 5, kHuOnDiscard, 1,
       {{kPair, 7, -5, 0, 0}, {kSeq, 11, 12, 13, 0}, {kSeq, 14, 15, 16, 0}, {kSeq, 21, 22, 23, 0},
        {kTrip, 31, 31, 31, 0}}},
      {"two wild tiles left after melds make the pair", {5}, 5, 5, kHuSelfDrawn, 1,
       {{kPair, -5, -5, 0, 0}}},
      {"8 and 9 with a wild tile standing for 7", {8, 25, 31, 31}, 9, 25, kHuOnDiscard, 1,
       {{kSeq, 8, 9, -25, 0}, {kPair, 31, 31, 0, 0}}},
      {"a wild tile plays its own face first", {25, 26, 27, 31}, 31, 27, kHuOnDiscard, 1,
       {{kSeq, 25, 26, 27, 0}, {kPair, 31, 31, 0, 0}}},
      {"triplets come before the pair, the pair before sequences", {1, 1, 1, 2, 3, 4, 4}, 4, 15,
       kHuOnDiscard, 1, {{kTrip, 1, 1, 1, 0}, {kSeq, 2, 3, 4, 0}, {kPair, 4, 4, 0, 0}}},
      {"honours never make a sequence", {31, 32, 33, 11}, 11, 5, kHuOnDiscard, 0, {}},
      {"nothing completes", {1, 4, 7, 12, 15, 18, 21, 24, 27, 31, 32, 33, 34}, 35, 36, kHuOnDiscard, 0, {}},
      {"three wild tiles complete a hand", {5, 5, 5, 11, 12, 13, 31}, 31, 5, kHuOnDiscard, 1, {}},
      {"five of a kind lie outside every layout and are still searched",
       {1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 31, 31, 31}, 1, 15, kHuOnDiscard, 1,
       {{kTrip, 1, 1, 1, 0}, {kPair, 1, 1, 0, 0}, {kSeq, 2, 3, 4, 0}, {kSeq, 5, 6, 7, 0}, {kTrip, 31, 31, 31, 0}}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    RuleProbe rule;
    rule.SetWild(IdOf(c.wild, 0));
    CQorvTableRule::Counters counts{};
    for (int32_t i : c.hand) ++counts[size_t(i)];
    MJHuDetail detail{};
    const int32_t result = rule.CanWin(counts.data(), IdOf(c.tile, 3), IdOf(c.wild, 0), -1, kQorvRuleFlags,
                                       kQorvHuCheckFlags, &detail, c.kind, 0);
    EXPECT_EQ(result, c.result);
    if (!c.melds.empty()) {
      EXPECT_EQ(MeldsOf(detail), c.melds);
    }
    if (result == 8) {
      EXPECT_EQ(detail.nValues[kItemBasic], 1);
      EXPECT_EQ(detail.nValues[kItemJokerPair], 2);
    } else {
      EXPECT_EQ(detail.nValues[kItemBasic], 0);  // a finished search clears the values
    }
  }
}

TEST(WinSearch, HonourSequencesOnlyWithTheirRuleBit) {
  CQorvTableRule rule;
  const CQorvTableRule::Counters counts = Counts({31, 32, 33, 11});
  MJHuDetail detail{};
  EXPECT_EQ(rule.CanWin(counts.data(), IdOf(11, 1), IdOf(5), -1, kQorvRuleFlags | MJ_RULE_HONOR_SEQUENCES,
                        0, &detail, kHuOnDiscard, 0),
            1);
  EXPECT_EQ(MeldsOf(detail), (std::vector<MeldRow>{{kPair, 11, 11, 0, 0}, {kSeq, 31, 32, 33, 0}}));
}

// A plain test of four melds and a pair with wild tiles, written apart
// from the model: each counter lowest first, any meld a wild tile completes.
bool PlainWins(std::array<int32_t, 64>& c, int32_t wilds, bool pair) {
  int32_t i = 1;
  while (i < 64 && c[i] == 0) ++i;
  if (i == 64) return pair ? wilds % 3 == 0 : wilds >= 2 && (wilds - 2) % 3 == 0;
  bool ok = false;
  auto tryTake = [&](std::initializer_list<int32_t> used, int32_t w, bool makesPair) {
    if (ok || w > wilds || (makesPair && pair)) return;
    std::array<int32_t, 64> saved = c;
    bool fine = true;
    for (int32_t u : used) fine = fine && --c[u] >= 0;
    if (fine) ok = PlainWins(c, wilds - w, pair || makesPair);
    c = saved;
  };
  tryTake({i, i, i}, 0, false);
  tryTake({i, i}, 1, false);
  tryTake({i}, 2, false);
  tryTake({i, i}, 0, true);
  tryTake({i}, 1, true);
  if (i < 30) {
    const int32_t v = i % 10;
    if (v <= 7) tryTake({i, i + 1, i + 2}, 0, false);
    if (v <= 8) tryTake({i, i + 1}, 1, false);
    if (v <= 7) tryTake({i, i + 2}, 1, false);
  }
  return ok;
}

// Random hands of 14 tiles with 0 to 3 wild tiles: the search wins exactly
// when the plain test does, and dropping hopeless branches changes neither
// the answer nor the decomposition kept (honour-free hands searched with
// the honour-sequence bit, which turns the bound off, must agree).
TEST(WinSearch, AgreesWithAPlainTestAndKeepsItsOrderWhenPruning) {
  std::mt19937 rng(20261212);
  CQorvTableRule rule;
  int32_t wins = 0;
  for (int32_t round = 0; round < 4000; ++round) {
    const int32_t wildIndex = 5;
    const int32_t wilds = int32_t(rng() % 4);
    std::array<int32_t, 64> hand{};
    std::vector<int32_t> pool;
    const bool honours = round % 2 == 0;
    for (int32_t i = 1; i < (honours ? 38 : 30); ++i)
      if (i % 10 && i != wildIndex)
        for (int32_t k = 0; k < 4; ++k) pool.push_back(i);
    std::shuffle(pool.begin(), pool.end(), rng);
    // Half of the hands are made to be near a win: melds dealt on purpose.
    int32_t n = 0;
    if (round % 3 == 0) {
      for (int32_t m = 0; m < 4 && n < 12; ++m) {
        const int32_t start = 1 + int32_t(rng() % 7) + 10 * int32_t(rng() % 3);
        for (int32_t k = 0; k < 3; ++k) ++hand[size_t(start + k)], ++n;
      }
    }
    for (int32_t i = 0; n < 13 - wilds; ++i) {
      if (hand[size_t(pool[size_t(i)])] >= 4) continue;
      ++hand[size_t(pool[size_t(i)])];
      ++n;
    }
    hand[wildIndex] = wilds;
    const int32_t tile = pool.back();
    if (hand[size_t(tile)] >= 4) continue;
    for (int32_t kind : {kHuOnDiscard, kHuSelfDrawn}) {
      SCOPED_TRACE(round);
      CQorvTableRule::Counters counts = hand;
      MJHuDetail detail{};
      const int32_t result = rule.CanWin(counts.data(), IdOf(tile, 3), IdOf(wildIndex), -1, kQorvRuleFlags, 0,
                                         &detail, kind, 0);
      std::array<int32_t, 64> plain = hand;
      plain[size_t(tile)] += 1;
      plain[wildIndex] = 0;
      ASSERT_EQ(result > 0, PlainWins(plain, wilds, false));
      wins += result > 0;
      if (!honours) {
        MJHuDetail unpruned{};
        const int32_t same = rule.CanWin(counts.data(), IdOf(tile, 3), IdOf(wildIndex), -1,
                                         kQorvRuleFlags | MJ_RULE_HONOR_SEQUENCES, 0, &unpruned, kind, 0);
        ASSERT_EQ(same, result);
        ASSERT_EQ(MeldsOf(unpruned), MeldsOf(detail));
      }
    }
  }
  EXPECT_GT(wins, 100);
}

// A self-drawn win whose drawn tile is itself a wild tile, the model
// knowing its wild face as in play: the search looks first for the pair of
// that face (靠响), and what it may skip must change neither the answer nor
// the decomposition kept (honour-free hands searched with the
// honour-sequence bit, which turns the skipping off, must agree).
TEST(WinSearch, AWildDrawnTileKeepsItsAnswerAndDecompositionWhenPruning) {
  std::mt19937 rng(20261213);
  RuleProbe rule;
  int32_t wildPairs = 0;
  for (int32_t round = 0; round < 3000; ++round) {
    const int32_t wildIndex = 1 + int32_t(rng() % 9) + 10 * int32_t(rng() % 3);
    rule.SetWild(IdOf(wildIndex));
    const int32_t wilds = 1 + int32_t(rng() % 4);  // the drawn one among them
    std::array<int32_t, 64> hand{};
    int32_t n = 0;
    // Most hands are dealt near a win: melds, then a pair, then the rest.
    const int32_t melds = round % 4 == 0 ? 0 : int32_t(rng() % 5);
    for (int32_t m = 0; m < melds && n + 3 <= 14 - wilds; ++m) {
      const int32_t start = 1 + int32_t(rng() % 7) + 10 * int32_t(rng() % 3);
      const bool triplet = rng() % 3 == 0;
      for (int32_t k = 0; k < 3; ++k) {
        const int32_t index = triplet ? start : start + k;
        if (index == wildIndex || hand[size_t(index)] >= 4) continue;
        ++hand[size_t(index)], ++n;
      }
    }
    while (n < 14 - wilds) {
      const int32_t index = 1 + int32_t(rng() % 9) + 10 * int32_t(rng() % 3);
      if (index == wildIndex || hand[size_t(index)] >= 4) continue;
      ++hand[size_t(index)], ++n;
    }
    hand[size_t(wildIndex)] = wilds - 1;  // the hand without the drawn tile
    SCOPED_TRACE(round);
    MJHuDetail pruned{}, unpruned{};
    const int32_t result = rule.CanWin(hand.data(), IdOf(wildIndex, 3), IdOf(wildIndex), -1, kQorvRuleFlags, 0,
                                       &pruned, kHuSelfDrawn, 0);
    const int32_t same = rule.CanWin(hand.data(), IdOf(wildIndex, 3), IdOf(wildIndex), -1,
                                     kQorvRuleFlags | MJ_RULE_HONOR_SEQUENCES, 0, &unpruned, kHuSelfDrawn, 0);
    ASSERT_EQ(result, same);
    ASSERT_EQ(MeldsOf(pruned), MeldsOf(unpruned));
    wildPairs += result == 8;
  }
  EXPECT_GT(wildPairs, 100);
}

// The decomposition a win keeps and the answer, over thousands of
// generated hands (wins, near-misses, random deals; 0 to 3 wild tiles;
// self-drawn and on a discard; with and without the model's own wild
// face), folded into one digest. The rules' own checks read the kept
// decomposition, so a faster search must keep the same one: the digest is
// that of the plain search (a copy of the decomposition at every meld, no
// pruning but the wild-tile bound), taken before the search was sped up.
TEST(WinSearch, KeepsTheSameAnswerAndDecompositionOnGeneratedHands) {
  uint64_t digest = 1469598103934665603ull;
  auto fold = [&](const void* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      digest ^= static_cast<const uint8_t*>(bytes)[i];
      digest *= 1099511628211ull;
    }
  };
  mjdeal::Rng rng(37);
  int wins = 0;
  for (int modelWild = 0; modelWild < 2; ++modelWild)
    for (int cls = 0; cls < 3; ++cls)
      for (int wilds = 0; wilds <= 3; ++wilds)
        for (int k = 0; k < 120; ++k) {
          mjdeal::Deal d;
          do {
            d = cls == 0 ? mjdeal::ConstructedWin(rng, wilds)
                         : cls == 1 ? mjdeal::NearMiss(rng, wilds) : mjdeal::RandomDeal(rng, wilds);
          } while (mjdeal::Total(d) != 14);
          CQorvTableRule::Counters counts{};
          int32_t tile = 0;
          bool tileIsWild = false;
          mjdeal::SplitDeal(d, rng, counts.data(), &tile, &tileIsWild);
          RuleProbe rule;
          if (modelWild) rule.SetWild(mjdeal::JokerOf(d));
          for (int32_t kind : {kHuSelfDrawn, kHuOnDiscard}) {
            MJHuDetail detail{};
            const int32_t result = rule.CanWin(counts.data(), tile, mjdeal::JokerOf(d), -1, kQorvRuleFlags,
                                               kQorvHuCheckFlags, &detail, kind, 0);
            wins += result > 0;
            fold(&result, sizeof result);
            fold(&detail, sizeof detail);
          }
        }
  EXPECT_GT(wins, 1000);
  EXPECT_EQ(digest, 0x86f05c050be11576ull) << std::hex << digest;
}

}  // namespace
