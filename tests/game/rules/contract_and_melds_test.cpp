// What the model offers beyond this game's settlement (the contract
// transfer and kong payments) and its meld helpers.
#include <gtest/gtest.h>

#include "rule_fixture.h"

namespace {

// Drives the rule object through claims, melds and settlement, and checks scores and counters
// after each stage. Every peng or exposed kong records who fed it, and a transfer later reads that
// list for the winner set last. The two payment calls work on a caller's score array, while the
// hand's full settlement returns a record of its own and is shown to use neither. The remaining
// tests cover the helpers that compare, sort, count and export melds.
TEST(Contract, TheWinnersThirdFeederPaysForEveryLoser) {
  RuleUnderTest t = MakeRule();
  DealRule(t, {2, 3}, 0, {});
  // Chair 3's feeder slots become 1, 2, 1. A chair may appear twice, and the third slot, index 2,
  // names the one who pays.
  for (int32_t source : {1, 2, 1}) t->AfterPeng(Claim(3, source, 0));
  t->AfterMnGang(Claim(3, 0, 0));  // a fourth feeder fills the last slot
  t->AfterPeng(Claim(3, 2, 0));    // a fifth changes nothing
  EXPECT_EQ(t->GetFeeder(3, 0), 1);
  EXPECT_EQ(t->GetFeeder(3, 2), 1);
  EXPECT_EQ(t->GetFeeder(3, 3), 0);
  MJHuDetail detail{};
  detail.nValues[kItemBasic] = 1;
  t->SetWinner(3, -1, HandResultRecord::kSelfDrawn, detail);
  std::vector<int32_t> record(806, 0);
  std::array<int32_t, 8> scores{-2, -2, -2, 6, 0, 0, 0, 0};
  EXPECT_EQ(t->TransferContract(record, 0, 0, scores), 1);
  // Chair 1 takes over the 2 each that chairs 0 and 2 owed, 2 + 2 + 2 = 6, and the winner's 6 is
  // unchanged.
  EXPECT_EQ(scores, (std::array<int32_t, 8>{0, -6, 0, 6, 0, 0, 0, 0}));
  EXPECT_EQ(record[174], int32_t(t->GetChairUser(1)->dwUserId));
  // Fewer than three feeders: no contract chair.
  EXPECT_EQ(t->GetFeeder(2, 0), -1);
  t->SetWinner(2, -1, HandResultRecord::kSelfDrawn, detail);
  EXPECT_EQ(t->TransferContract(record, 0, 0, scores), -1);
}

TEST(Contract, ThisGamesSettlementAppliesNoTransferAndNoKongPayments) {
  RuleUnderTest t = MakeRule();
  DealRule(t, {2, 3}, 0, {});
  for (int32_t source : {1, 2, 1}) t->AfterPeng(Claim(3, source, 0));
  // With feeders 1, 2, 1 and a concealed kong the chair would qualify for both payments. A
  // transfer would give 0, -3, 0, 3, so the even split below shows that it was not applied.
  t->AddMeld(3, CMJTableEx::kAnGangs, {IdOf(9), IdOf(9, 1), IdOf(9, 2), IdOf(9, 3)}, 3);
  MJHuDetail detail{};
  detail.nValues[kItemBasic] = 1;
  t->SetWinner(3, -1, HandResultRecord::kSelfDrawn, detail);
  t->SetStatusBits(kStatusRoundOver);
  const HandResultRecord r = t->SettleHand(3);
  const int32_t scores[4] = {-1, -1, -1, 3};
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(r.HandScore(c), scores[c]);
  EXPECT_EQ(r.ContractUser(), 0);
}

TEST(KongPayments, ConcealedExposedAndAddedKongs) {
  RuleProbe rule;
  rule.AddMeld(0, CMJTableEx::kAnGangs, {IdOf(9), IdOf(9, 1), IdOf(9, 2), IdOf(9, 3)}, 0);
  rule.AddMeld(1, CMJTableEx::kMnGangs, {IdOf(31), IdOf(31, 1), IdOf(31, 2), IdOf(31, 3)}, 2);
  rule.AddMeld(2, CMJTableEx::kPengs, {IdOf(15), IdOf(15, 1), IdOf(15, 2), -1}, 3);
  // The added kong names its own chair as source, so the payer has to be found through the peng of
  // the same tile.
  rule.AddMeld(2, CMJTableEx::kPnGangs, {IdOf(15), IdOf(15, 1), IdOf(15, 2), IdOf(15, 3)}, 2);
  std::vector<int32_t> record(806, 0);
  std::array<int32_t, 8> scores{};
  EXPECT_EQ(rule.SettleGangScores(record, 0, 0, scores), 1);
  // Chair 0: +8 and every chair -2; chair 1 +1 from chair 2; chair 2 +1
  // from chair 3, who fed the peng.
  EXPECT_EQ(scores, (std::array<int32_t, 8>{6, -1, -2, -3, 0, 0, 0, 0}));
  // The concealed kong weighs 2. Chair 2's peng and the kong made from it together weigh 1.
  EXPECT_EQ(rule.CountWeighted(0), 2);
  EXPECT_EQ(rule.CountWeighted(2), 1);
}

TEST(MeldHelpers, SameMeldSortAndKongCount) {
  // Kind 1 compares the tiles in any order, kind 2 goes by the first tile alone, so 5, -5, 0 still
  // matches. Kinds 3 and 9 do not match even with equal tiles.
  const struct { int32_t kindA, a[3], kindB, b[3], want; } cases[] = {
      {1, {13, 11, 12}, 1, {11, 12, 13}, 1}, {1, {11, 12, 13}, 1, {11, 12, 14}, 0},
      {2, {5, 5, 5}, 2, {5, -5, 0}, 1},      {2, {5, 5, 5}, 4, {5, 5, 0}, 0},
      {3, {5, 5, 5}, 3, {5, 5, 5}, 0},       {9, {1, 1, 1}, 9, {1, 1, 1}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CQorvTableRule::IsSameMeld(c.kindA, c.a[0], c.a[1], c.a[2], 0, 0, 0, c.kindB, c.b[0], c.b[1],
                                         c.b[2], 0, 0, 0),
              c.want);
  MJHuDetail d{};
  MJHuDetail::PushMeld(&d, MJ_MELD_GANG, 1, 1, 1, 1);
  MJHuDetail::PushMeld(&d, MJ_MELD_PAIR, 2, 2, 0, 0);
  MJHuDetail::PushMeld(&d, MJ_MELD_GANG, 3, 3, 3, 3);
  // The pair between the two kongs is passed over.
  EXPECT_EQ(CQorvTableRule::CountMeldsKind8(&d), 2);
  int32_t values[5] = {3, -1, 7, 0, 2};
  CQorvTableRule::SortAscending(values, 5);
  EXPECT_EQ(std::vector<int32_t>(values, values + 5), (std::vector<int32_t>{-1, 0, 2, 3, 7}));
}

TEST(MeldHelpers, HandAndMeldCountersAndMeldsIntoADetail) {
  RuleUnderTest t = MakeRule();
  IdAllocator ids;
  // The allocator gives every copy of a tile its own id. Chair 0 has 14 tiles and throws the last
  // one, a 31; chair 1 holds the two 31s that claim it.
  const auto hands = std::array<std::vector<int32_t>, 4>{
      ids.Hand({1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 31}), ids.Hand({31, 31, 14, 16, 22, 23, 24, 25, 26, 27, 28, 29, 33}),
      ids.Hand({21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 32, 32}), ids.Hand({11, 12, 13, 14, 15, 16, 17, 18, 19, 34, 34, 35, 35})};
  DealRule(t, {3, 4}, 0, hands, {{20, ids.Next(37)}});
  std::array<int32_t, 64> out{};
  // Chair 0 throws its 31; chair 1 pengs it.
  ASSERT_EQ(t->ValidateThrow(0, ThrowList(hands[0][13]), 0, 0, out), 1);
  ASSERT_EQ(t->ThrowCards(0, out), 1);
  t->AfterThrowStatus();
  t->PassTurn();
  const MJClaimRequest peng = Claim(1, 0, hands[0][13], hands[1][0], hands[1][1]);
  ASSERT_EQ(t->ValidatePeng(peng), 1);
  t->OnPeng(peng);
  EXPECT_EQ(t->GetFeeder(1, 0), 0);
  std::array<int32_t, 64> counters{};
  // The three 31s come from the meld and the 14 from the hand. The next call, with 4, leaves 31 at
  // 0, so the counters are written anew and not added to.
  t->CountHandAndMeldTiles(1, counters, 1);
  EXPECT_EQ(counters[31], 3);
  EXPECT_EQ(counters[14], 1);
  t->CountHandAndMeldTiles(1, counters, 4);
  EXPECT_EQ(counters[31], 0);
  MJHuDetail d{};
  EXPECT_EQ(t->AppendMelds(1, &d, 7), 1);
  EXPECT_EQ(MeldsOf(d), (std::vector<MeldRow>{{MJ_MELD_TRIPLET, 31, 31, 31, 0}}));
  // The summary of a win for the claim record.
  MJHuDetail win{};
  win.dwFlags[0] = 2;
  win.nValues[kItemBasic] = 1;
  win.nValues[kItemJokerPair] = 2;
  std::array<int32_t, 43> summary{};
  EXPECT_EQ(t->FillClaimRecord(1, summary, &win), 0);
  EXPECT_EQ(summary[0], 1);
  EXPECT_EQ(summary[1], 2);
  EXPECT_EQ(summary[3], 1);
  EXPECT_EQ(summary[5], 2);
  // Slots 3 and 5 match the two item values set above, and slot 35 holds their sum, 1 + 2 = 3.
  EXPECT_EQ(summary[35], 3);
}

TEST(ScoreBonus, ByDiscardsOnTheTable) {
  RuleProbe rule;
  EXPECT_EQ(rule.GetScoreBonus(1, 1, 0), -50);
  EXPECT_EQ(rule.GetScoreBonus(2, 1, 0), 0);
  // The 30 discards are spread over all four chairs, none having more than 8, and both results
  // change.
  for (int32_t i = 0; i < 30; ++i) rule.AddDiscard(i % 4, i);
  EXPECT_EQ(rule.GetScoreBonus(1, 1, 0), -100);
  EXPECT_EQ(rule.GetScoreBonus(2, 1, 0), 20);
}

}  // namespace
