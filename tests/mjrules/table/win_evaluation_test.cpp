// Win tests on a chair's hand, the win-type checks the game's flags choose,
// and the settlement hooks.
#include <gtest/gtest.h>

#include "table_fixtures.h"

namespace {

// Chair 3 waits on the 5 of the third suit, and draws it first.
const std::array<std::vector<int32_t>, 4> kSelfDrawHands = {
    {{},
     {},
     {},
     {Suit(0, 1, 1), Suit(0, 2, 1), Suit(0, 3, 1), Suit(0, 4, 1), Suit(0, 5, 1), Suit(0, 6, 1),
      Suit(1, 1, 1), Suit(1, 2, 1), Suit(1, 3, 1), Honour(2), Honour(2, 1), Honour(2, 2), Suit(2, 5)}}};

// Plays up to the moment before chair 3 draws: banker 0 has thrown its first tile and the turn has
// passed. Wall position 101 is pinned to id 85, which is Suit(2, 5, 1) = 2 * 36 + 9 + 5 - 1, the
// tile that completes chair 3's pair.
template <class Table>
TableUnderTest<Table> SelfDrawTable() {
  auto t = MakeGameTable<Table>();
  DealHands(t, 0, kSelfDrawHands, {{34, Honour(7, 3)}, {101, Suit(2, 5, 1)}});
  ThrowTile(*t.table, 0, t.table->GetFirstHandTile(0));
  return t;
}

// The same tile is tested from both sides of the draw. On the discard test it is still outside
// chair 3's thirteen tiles; after the draw it is already among them, so counting it once more
// would make fifteen and spoil the result.
TEST(WinEvaluation, SelfDrawnTestOnTheCountedHandEqualsTheDiscardTestBeforeIt) {
  auto t = SelfDrawTable<CMJTableEx>();
  CMJTableEx& table = *t.table;
  MJHuDetail before{}, after{};
  const int32_t onDiscard = table.CheckHu(3, Suit(2, 5, 1), &before, kHuOnDiscard);
  // DrawTile returns the wall position of the drawn tile, not its id.
  EXPECT_EQ(table.DrawTile(3), 101);
  EXPECT_EQ(table.CheckHu(3, Suit(2, 5, 1), &after, kHuSelfDrawn), onDiscard);
  EXPECT_EQ(onDiscard, kClaimHu);
  EXPECT_EQ(table.CanHuQuick(3, Suit(2, 5, 1)), kClaimHu);
  EXPECT_EQ(table.CanHuQuick(3, -1), 0);
}

// The hand is complete, yet without a ScoreHuTypes override the evaluation is worth 0. The detail
// keeps the flag of the mode it was asked with, but receives no melds.
TEST(WinEvaluation, PlainModelNeverScoresAWin) {
  auto t = SelfDrawTable<CMJTableEx>();
  t.table->DrawTile(3);
  MJHuDetail detail{};
  EXPECT_EQ(t.table->EvaluateHu(3, Suit(2, 5, 1), &detail, kHuSelfDrawn), 0);
  EXPECT_EQ(detail.dwFlags[0], DWORD(kHuSelfDrawn));
  EXPECT_EQ(detail.nMeldCount, 0);
}

TEST(WinEvaluation, GameFlagsMarkOnlyAllTripletsAndOneSuit) {
  auto t = SelfDrawTable<ScoredTable>();
  t.table->DrawTile(3);
  t.table->CloseClaims();
  MJHuDetail detail{};
  ASSERT_EQ(t.table->EvaluateHu(3, Suit(2, 5, 1), &detail, kHuSelfDrawn), 1);
  // Outside the low three bits only 0x1000 and 0x2000 may appear. The next check then requires the
  // low bits to be exactly the self-drawn one.
  EXPECT_EQ(detail.dwFlags[0] & ~DWORD(0x3000 | 0x7), 0u);
  EXPECT_EQ(detail.dwFlags[0] & 0x7, DWORD(kHuSelfDrawn));
  EXPECT_GT(detail.nMeldCount, 0);
}

TEST(WinEvaluation, AllTripletsHandIsMarked) {
  auto t = MakeGameTable<ScoredTable>();
  // Banker 0 holds fourteen tiles: four triplets, one Honour(6) and a spare Suit(0, 8). Throwing
  // the spare leaves a single wait, and Honour(6, 1) completes the pair.
  DealHands(t, 0,
            {{{Suit(0, 1), Suit(0, 1, 1), Suit(0, 1, 2), Suit(1, 5), Suit(1, 5, 1), Suit(1, 5, 2),
               Suit(2, 9), Suit(2, 9, 1), Suit(2, 9, 2), Honour(3), Honour(3, 1), Honour(3, 2), Honour(6),
               Suit(0, 8)},
              {},
              {},
              {}}},
            {{34, Honour(7, 3)}});
  ThrowTile(*t.table, 0, Suit(0, 8));
  MJHuDetail detail{};
  ASSERT_EQ(t.table->EvaluateHu(0, Honour(6, 1), &detail, kHuOnDiscard), 1);
  EXPECT_EQ(detail.dwFlags[0] & 0x1000, 0x1000u);
  // The triplets span three suits and honours, so the one-suit mark must stay off.
  EXPECT_EQ(detail.dwFlags[0] & 0x2000, 0u);
}

// Gives the settlement tests the claim counts and winner they need.
class ContractTable : public CMJTableEx {
 public:
  using CMJTableEx::CMJTableEx;
  // Each call records one meld of the given kind that claimer took from source, without playing it
  // out.
  void Feed(MeldKind kind, int32_t source, int32_t claimer) { ++nClaimCounts[kind][source][claimer]; }
  void Win(int32_t chair, int32_t value) {
    nWinner = chair;
    nHuValues[chair] = value;
  }
};

// One peng, one chi and one gang from chair 1 to chair 2 add up to three across kinds. Chair 1
// then takes over the other losses, 2 + 3 + 1 = 6, while the winner's 6 is unchanged. The record
// names the payer by user id: SeatFour gives chair 1 the id 1002.
TEST(WinEvaluation, ContractMakesTheFeederPayForAll) {
  auto t = MakeGameTable<ContractTable>(kGameRuleFlags | 0x80000);
  SeatFour(*t.table);
  t.table->Win(2, 5);
  std::vector<int32_t> record(kTableExEndWords, 0);
  std::array<int32_t, 4> scores{-2, -3, 6, -1};
  EXPECT_EQ(t.table->TransferContract(record, 0, 0, scores), -1);  // nobody fed three
  t.table->Feed(CMJTableEx::kPengs, 1, 2);
  t.table->Feed(CMJTableEx::kChis, 1, 2);
  t.table->Feed(CMJTableEx::kMnGangs, 1, 2);
  EXPECT_EQ(t.table->TransferContract(record, 0, 0, scores), 1);
  EXPECT_EQ(scores, (std::array<int32_t, 4>{0, -6, 6, 0}));
  EXPECT_EQ(record[EndWord::kContractUser], 1002);
  EXPECT_EQ(t.table->GetEndCode(2), 10100);
  t.table->Win(2, -1000);
  EXPECT_EQ(t.table->GetEndCode(2), 229100);
  // A chair outside the table gets the same code as the ordinary win above.
  EXPECT_EQ(t.table->GetEndCode(9), 10100);
}

TEST(WinEvaluation, MeldMaskNamesOneShapeOr258Melds) {
  auto t = MakeGameTable();
  DealHands(t, 0, {{{Suit(0, 2)}, {}, {Suit(0, 2, 1), Suit(0, 2, 2)}, {}}});
  CMJTableEx& table = *t.table;
  EXPECT_EQ(table.MeldMask(2), 0u);
  // The throw has to come first, since the peng claims chair 0's discard with the two copies chair
  // 2 holds.
  ThrowTile(table, 0, Suit(0, 2));
  table.OnPeng(Claim(2, 0, Suit(0, 2), Suit(0, 2, 1), Suit(0, 2, 2)));
  EXPECT_EQ(table.MeldMask(2), 0x3u);
  EXPECT_EQ(table.AllMelds258(2), 1);
}

}  // namespace

// Hu-check flags 2 with its bits 1 and 2 (the values 1 and 2) both set
// turns on the joker-throw check; other bits do not.
class JokerThrowTable : public CMJTableEx {
 public:
  using CMJTableEx::CMJTableEx;
  // Chair and count are the same for every case, so the outcome depends on the flags word alone.
  void Track(int32_t chair, uint32_t huCheckFlags2) {
    nTrackedChair = chair;
    nTrackedCount = 1;
    dwHuCheckFlags2 = huCheckFlags2;
  }
};

TEST(WinEvaluation, JokerThrowCheckRunsWithHuCheckFlags2BitsOneAndTwo) {
  const struct {
    uint32_t flags2;
    bool checked;
  } cases[] = {{0x3, true}, {0x7, true}, {0x6, false}, {0x1, false}, {0x2, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags2);
    auto t = MakeGameTable<JokerThrowTable>(kGameRuleFlags | 0x20000);
    t.table->Track(2, c.flags2);
    MJHuDetail detail{};
    // Bit 0x1 is set by hand before scoring; bit 0x2 of the same word then shows whether the check
    // ran.
    detail.dwFlags[1] = 0x1;
    t.table->ScoreHuTypes(2, Suit(0, 1), &detail, kHuOnDiscard);
    EXPECT_EQ((detail.dwFlags[1] & 0x2) != 0, c.checked);
  }
}
