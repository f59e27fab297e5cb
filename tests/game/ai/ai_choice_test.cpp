// The tile choice of automatic play on plain arrays: which record a hand
// throws, and the values behind the choice where a rule decides it.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "game/scene/ai_choice.h"
#include "tests/game/ai/ai_tiles.h"

namespace ai_test {
namespace {

using qorv_ai::AiTable;
using qorv_ai::AiWeights;

// The expected value is an index into the table's hand, not a tile code, so reordering a hand
// changes it.
struct ChoiceCase {
  const char* what;
  AiTable table;
  int expected;
};

// In the wild North case, throwing 4p keeps two runs (200), the pair (100), two run starts (100)
// and suit counts 25 + 4 + 25, 454 in all. Throwing 2s keeps three runs but comes to 400 + 25 + 9
// + 16 = 450. The North adds the same to both.
TEST(AiChoice, ThrowsTheTileTheHandMissesLeast) {
  const AiTable complete = TableOf({M(1), M(2), M(3), P(4), P(5), P(6), S(7), S(8), S(9), M(5), M(5, 1), S(2), S(3), kEast});
  // North's face is wild: the lone North stays, a run loses its end instead.
  const AiTable wild_north = TableOf({M(1), M(2), M(3), P(4), P(5), P(6), S(7), S(8), S(9), M(5), M(5, 1), S(2), S(3), kNorth}, {kNorth});
  AiTable gaps;  // candidates need not be packed
  gaps.unseen.fill(4);
  gaps.hand[3] = M(1);
  gaps.hand[7] = kEast;
  gaps.hand[9] = M(2);
  AiTable only_wild;
  only_wild.hand[4] = M(7);
  only_wild.hand[6] = M(7, 1);
  only_wild.wild[4] = only_wild.wild[6] = true;
  // Code 200 has tile index 0 and adds nothing to a kept hand, yet its record can be thrown, which
  // here saves the pair of 1m.
  const std::vector<ChoiceCase> cases = {
      {"a lone honour goes first", complete, 13},
      {"a wild tile is kept, a run start given up", wild_north, 3},
      {"equal values: the lower record", TableOf({M(1), kSouth, M(2), M(3), kEast}), 1},
      {"records without a tile are skipped", gaps, 7},
      {"only wild tiles: the first of them", only_wild, 4},
      {"no candidate at all: record 0", AiTable{}, 0},
      {"a face the client does not know counts as no tile", TableOf({M(1), M(1, 1), 200}), 2},
  };
  for (const ChoiceCase& c : cases) EXPECT_EQ(qorv_ai::ChooseTile(AiWeights{}, c.table), c.expected) << c.what;
}

// Wild tiles match by face, not by code: the second 7m is code 15 and the wild code is 6, yet both
// get the fixed value.
TEST(AiChoice, WildCandidatesScoreMinusAThousand) {
  const AiTable t = TableOf({M(7), M(7, 1), M(8), M(9)}, {M(7)});
  EXPECT_EQ(Score(AiWeights{}, t, 0), qorv_ai::kWildScore);
  EXPECT_EQ(Score(AiWeights{}, t, 1), qorv_ai::kWildScore);
  EXPECT_GE(Score(AiWeights{}, t, 2), 0);
}

// The counts are indexed by suit: m, p, s, then honours. Without melds each kept tile earns the
// number of kept tiles in its suit, so 2m 5p 9s gives 1 + 1 + 1 = 3. With melds in one suit that
// suit alone earns it, and with two suits none does.
TEST(AiChoice, SuitBonusFollowsTheSuitsOfTheShownMelds) {
  struct Case {
    const char* what;
    qorv_ai::SuitCounts meldSuits;
    int thrown;
    int32_t value;
  };
  // Hand 1m 2m 5p 9s.
  const Case cases[] = {
      {"no melds: every kept tile earns its suit's count", {}, 0, 3},
      {"melds in the second suit only: its tiles alone", {0, 3, 0, 0, 0}, 0, 1},
      {"the melded suit's tile gone: only the run start", {0, 3, 0, 0, 0}, 2, 50},
      {"melds in two suits: no bonus", {3, 3, 0, 0, 0}, 0, 0},
      {"melds in two suits, the run start stays", {3, 0, 0, 3, 0}, 3, 50},
  };
  for (const Case& c : cases) {
    AiTable t = TableOf({M(1), M(2), P(5), S(9)});
    t.meldSuits = c.meldSuits;
    EXPECT_EQ(Score(AiWeights{}, t, c.thrown), c.value) << c.what;
  }
}

// The eyes are worth 100, and a second pair 105 while a copy of it is unseen, otherwise nothing.
// Were the live pair taken as the eyes in the middle case, its value would drop from 213 to 108.
TEST(AiChoice, APairWithNoCopyLeftIsTheEyesFirst) {
  struct Case {
    const char* what;
    int32_t unseen_1m, unseen_5p;
    int32_t value;
  };
  // Kept: 1m 1m 5p 5p (suit bonus 2 x 2 + 2 x 2 = 8).
  const Case cases[] = {
      {"two live pairs: one is the eyes, the other may grow", 2, 2, 100 + 105 + 8},
      {"one dead pair is the eyes, the live one adds", 0, 2, 100 + 105 + 8},
      {"two dead pairs: the eyes alone", 0, 0, 100 + 8},
  };
  for (const Case& c : cases) {
    AiTable t = TableOf({M(1), M(1, 1), P(5), P(5, 1), S(9)});
    t.unseen[1] = c.unseen_1m;
    t.unseen[15] = c.unseen_5p;
    EXPECT_EQ(Score(AiWeights{}, t, 4), c.value) << c.what;
  }
}

TEST(AiChoice, TripletsRunsAndFourOfAKind) {
  AiTable triplet = TableOf({M(5), M(5, 1), M(5, 2), S(9)});
  EXPECT_EQ(Score(AiWeights{}, triplet, 3), 200 + 5 + 9) << "a copy still unseen adds its use";
  triplet.unseen[5] = 0;
  EXPECT_EQ(Score(AiWeights{}, triplet, 3), 200 + 9);

  // Four of a kind is no pair and no triplet: one of them joins the run.
  const AiTable four = TableOf({M(5), M(5, 1), M(5, 2), M(5, 3), M(6), M(7), S(9)});
  // The run 5m 6m 7m gives 100, and six kept tiles of one suit give 6 x 6 = 36.
  EXPECT_EQ(Score(AiWeights{}, four, 6), 100 + 36);

  // Honours never run.
  const AiTable winds = TableOf({kEast, kSouth, kWest, M(1)});
  // The winds have neighbouring indexes 31, 32 and 33, so a run check by index alone would count
  // them; just the suit count 3 x 3 is left.
  EXPECT_EQ(Score(AiWeights{}, winds, 3), 9);
}

TEST(AiChoice, WeightsTheChoiceDoesNotUseChangeNothing) {
  AiWeights changed;
  changed.nWeightGang = -7000;
  changed.nWeight7dui = 99999;
  changed.nWeight258 = -1;
  changed.nWeight258Jiang = 12345;
  changed.nWeightFeng = -100000;
  const AiTable hands[] = {
      TableOf({M(1), M(2), M(3), P(4), P(5), P(6), S(7), S(8), S(9), M(5), M(5, 1), S(2), S(3), kEast}),
      TableOf({M(2), M(2, 1), M(5), M(8), P(2), P(5), P(5, 1), P(8), S(2), S(5), S(8), kEast, kEast, H(5)}),
      TableOf({M(1), M(9), P(1), P(9), S(1), S(9), kEast, kSouth, kWest, kNorth, H(5), H(6), H(7), H(7, 1)}),
  };
  for (const AiTable& t : hands) {
    EXPECT_EQ(qorv_ai::ChooseTile(changed, t), qorv_ai::ChooseTile(AiWeights{}, t));
    // Scores are compared as well, since a changed value need not change which tile is chosen.
    for (int i = 0; i < qorv_ai::kCandidates; ++i) EXPECT_EQ(Score(changed, t, i), Score(AiWeights{}, t, i)) << i;
  }
}

// Adding two such weights already leaves the range of int32_t, so the sum must be clamped at both
// ends instead of wrapping round.
TEST(AiChoice, HugeWeightsStopAtTheEndsOfTheRange) {
  AiWeights big;
  big.nWeightShape = big.nWeightShun = big.nWeightJiang = big.nWeightPnPn = big.nWeightUse = INT_MAX;
  AiWeights small;
  small.nWeightShape = small.nWeightShun = small.nWeightJiang = small.nWeightPnPn = small.nWeightUse = INT_MIN;
  const AiTable t = TableOf({M(1), M(1, 1), M(2), M(3), M(4), P(5), P(5, 1), P(5, 2), S(1), S(1, 1), S(2), S(3), kEast, kEast});
  EXPECT_EQ(Score(big, t, 12), INT_MAX);
  EXPECT_EQ(Score(small, t, 12), INT_MIN);
}

// The index is suit x 10 + value, with honours from 31, and 0 stands for no tile. It is used to
// subscript the unseen counts, so any code must give an index inside them.
TEST(AiChoice, TileIndexesStayInsideTheTables) {
  EXPECT_EQ(qorv_ai::TileIndexOf(M(1)), 1);
  EXPECT_EQ(qorv_ai::TileIndexOf(S(9, 3)), 29);
  EXPECT_EQ(qorv_ai::TileIndexOf(H(7, 3)), 37);
  for (int32_t bad : {-1, -200, 152, 200, 100000, INT_MIN, INT_MAX}) EXPECT_EQ(qorv_ai::TileIndexOf(bad), 0) << bad;
  // Codes past the honours (flowers in larger sets) never pass the last index.
  for (int32_t code = 136; code <= 151; ++code) {
    const int32_t index = qorv_ai::TileIndexOf(code);
    EXPECT_TRUE(index >= 0 && index < qorv_ai::kIndexCount) << code;
  }
}

}  // namespace
}  // namespace ai_test
