// Settlement and the hand-result record, byte by byte, for a self-drawn
// win, a win on a discard and a drawn hand; the breakdown's bonus items;
// the dice history across hands.
#include <gtest/gtest.h>

#include "rule_fixture.h"

namespace {

int32_t At(const auto& record, size_t offset) {
  return int32_t(game_wire::LoadLe32(record.bytes().data() + offset));
}

MJHuDetail Items(std::initializer_list<std::pair<int32_t, int32_t>> items, DWORD kind) {
  MJHuDetail d{};
  d.dwFlags[0] = kind;
  for (auto [item, value] : items) d.nValues[item] = value;
  return d;
}

// The breakdown area of the record holds exactly these triples of `chair`.
void ExpectBreakdown(const HandResultRecord& r, int32_t chair,
                     std::vector<std::array<int32_t, 3>> triples) {
  std::vector<int32_t> want(145, 0);
  for (const auto& t : triples)
    for (int32_t k = 0; k < 3; ++k) want[size_t(36 * chair + 3 * t[0] + k)] = t[size_t(k)];
  for (size_t w = 0; w < 144; ++w) EXPECT_EQ(At(r, 1620 + 4 * w), want[w]) << "breakdown word " << w;
}

class Settlement : public ::testing::Test {
 protected:
  void Deal(std::pair<int32_t, int32_t> dice) {
    t_ = MakeRule();
    DealRule(t_, dice, 0, {});
  }
  RuleUnderTest t_;
};

TEST_F(Settlement, SelfDrawnWinWithBonusesIsTheWorkedExample) {
  Deal({3, 5});  // sum 8: 双头子
  t_->SetRunsForTest(1, 1, 0);  // one kong since chair 1's last discard: 杠开
  const int32_t tile = t_->GetFirstHandTile(1);
  t_->SetWinner(1, -1, HandResultRecord::kSelfDrawn,
                Items({{kItemBasic, 1}, {kItemJokerPair, 2}}, kHuSelfDrawn), tile);
  t_->SetStatusBits(kStatusRoundOver);
  const HandResultRecord r = t_->SettleHand(1);

  EXPECT_EQ(At(r, 0), 0x2000000);
  EXPECT_EQ(At(r, 8), 4);
  EXPECT_EQ(At(r, 16), 0);  // banker
  EXPECT_EQ(At(r, 52), 0);  // the banker did not win: the deal moves on
  // M = 1 x 2 x 2 x 2 = 8: the three others pay 8, the winner gains 24.
  const int32_t scores[4] = {-8, 24, -8, -8};
  int32_t sum = 0;
  for (int32_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(At(r, 56 + 4 * c), scores[c]);
    EXPECT_EQ(At(r, 288 + 4 * c), scores[c] * 10);  // points per score unit 10
    EXPECT_EQ(At(r, 320 + 4 * c), scores[c] * t_->GetSilverStake());
    EXPECT_EQ(At(r, 644 + 4 * c), c == 1 ? 3 : 0);  // hu values
    EXPECT_EQ(At(r, 660 + 4 * c), c == 1 ? 1 : 0);
    EXPECT_EQ(At(r, 832 + 4 * c), t_->CountHandTiles(c));
    sum += scores[c];
  }
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(At(r, 676), -1);    // no discarder
  EXPECT_EQ(At(r, 680), 1);     // first winner
  EXPECT_EQ(At(r, 684), tile);
  EXPECT_EQ(At(r, 692), 3);     // next banker: the chair after the banker
  EXPECT_EQ(At(r, 696), 0);     // no contract chair in this game
  EXPECT_EQ(At(r, 700), 1);
  for (size_t off = 704; off < 832; off += 4) EXPECT_EQ(At(r, off), 0) << off;
  std::array<int32_t, 64> held{};
  const int32_t n = t_->CollectHandIds(2, held);
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(At(r, 848 + 128 * 2 + 4 * i), i < n ? held[i] : -1);
  for (size_t off = 1360; off < 1620; off += 4) EXPECT_EQ(At(r, off), 0) << off;
  ExpectBreakdown(r, 1, {{0, 1, 1}, {2, 1, 2}, {8, 1, 2}, {10, 1, 2}});
  EXPECT_EQ(At(r, 2196), 0);
  // The winner's melds block: no melds, its hand and the winning tile.
  for (size_t kind = 0; kind < 5; ++kind) EXPECT_EQ(At(r, 2200 + 172 * kind + 168), 0);
  const int32_t m = t_->CollectHandIds(1, held);
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(At(r, 3060 + 4 * i), i < m ? held[i] : -1);
  EXPECT_EQ(At(r, 3188), tile);
  for (size_t off = 3192; off < 3224; off += 4) EXPECT_EQ(At(r, off), 0) << off;
  EXPECT_EQ(t_->MultiplierProduct(1), 8);
}

TEST_F(Settlement, WinOnADiscardCostsTheDiscarderAlone) {
  Deal({2, 3});
  t_->SetWinner(2, 0, HandResultRecord::kWonOnDiscard, Items({{kItemBasic, 1}}, kHuOnDiscard),
                t_->GetFirstHandTile(0));
  t_->SetStatusBits(kStatusRoundOver);
  const HandResultRecord r = t_->SettleHand(2);
  const int32_t scores[4] = {-3, 0, 3, 0};
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(r.HandScore(c), scores[c]) << c;
  EXPECT_EQ(r.RoundFlags(), 0x1000000);
  EXPECT_EQ(r.Discarder(), 0);
  EXPECT_EQ(r.FirstWinner(), 2);
  EXPECT_EQ(r.NextBanker(), 3);
  ExpectBreakdown(r, 2, {{0, 1, 1}});
}

TEST_F(Settlement, DrawnHandSettlesNothingAndKeepsTheBanker) {
  Deal({2, 3});
  t_->SetRoundDraw(0);
  t_->SetStatusBits(kStatusRoundOver);
  const HandResultRecord r = t_->SettleHand(0);
  EXPECT_EQ(At(r, 0), 2);
  EXPECT_EQ(At(r, 2196), -1);
  for (size_t off = 1620; off < 2196; off += 4) EXPECT_EQ(At(r, off), 0) << off;
  for (size_t off = 2200; off < 3224; off += 4) EXPECT_EQ(At(r, off), 0) << off;
  for (int32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(At(r, 56 + 4 * c), 0);
    EXPECT_EQ(At(r, 288 + 4 * c), 0);
  }
  EXPECT_EQ(At(r, 52), 1);   // the banker keeps the deal
  EXPECT_EQ(At(r, 692), 0);  // and stays banker
  EXPECT_EQ(At(r, 680), -1);
  EXPECT_EQ(At(r, 676), -1);
}

TEST_F(Settlement, ADrawnHandMarksTheChairsOneTileFromAWin) {
  t_ = MakeRule();
  // Chair 1 waits on the third suit's 1; the others hold lone tiles.
  const std::vector<int32_t> lone = Ids({1, 4, 7, 12, 15, 18, 23, 26, 29, 31, 33, 35, 37});
  std::vector<int32_t> banker = Ids({1, 4, 7, 12, 15, 18, 23, 26, 29, 31, 33, 35, 37}, 1);
  banker.push_back(IdOf(32));
  DealRule(t_, {2, 3}, 0, {banker, Ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 21}, 2), lone,
                           Ids({1, 4, 7, 12, 15, 18, 23, 26, 29, 31, 33, 35, 37}, 3)});
  ASSERT_FALSE(t_->IsJokerTile(IdOf(21))) << "the wait must not be the wild tile";
  t_->SetRoundDraw(0);
  t_->SetStatusBits(kStatusRoundOver);
  const HandResultRecord r = t_->SettleHand(0);
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(r.ReadyFlag(c), c == 1 ? 1 : 0) << "chair " << c;
}

TEST_F(Settlement, BonusItemsFromDiceHistoryAndRuns) {
  const struct {
    const char* name;
    std::pair<int32_t, int32_t> dice;
    std::array<int32_t, 4> history;
    int32_t previousDrawn, gangRun, piaoRun;
    std::vector<std::array<int32_t, 3>> triples;
    int32_t product;
  } cases[] = {
      {"a double this hand", {4, 4}, {-1, -1, -1, -1}, 0, 0, 0, {{0, 1, 1}, {8, 1, 2}}, 2},
      {"two bonus throws before", {2, 3}, {6, 6, 1, 1}, 0, 0, 0, {{0, 1, 1}, {8, 1, 2}}, 2},
      {"one bonus throw before is not enough", {2, 3}, {6, 6, 2, 3}, 0, 0, 0, {{0, 1, 1}}, 1},
      {"a drawn hand before with a bonus throw", {2, 3}, {5, 4, -1, -1}, 1, 0, 0,
       {{0, 1, 1}, {8, 1, 2}, {9, 1, 2}}, 4},
      {"never-thrown dice are no double", {2, 3}, {0, 0, 0, 0}, 0, 0, 0, {{0, 1, 1}}, 1},
      {"kong run 2 and piao run 1", {2, 3}, {-1, -1, -1, -1}, 0, 2, 1,
       {{0, 1, 1}, {10, 2, 4}, {11, 1, 2}}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Deal(c.dice);
    t_->SetDiceHistoryForTest(c.history, c.previousDrawn);
    t_->SetRunsForTest(3, c.gangRun, c.piaoRun);
    t_->SetWinner(3, 1, HandResultRecord::kWonOnDiscard, Items({{kItemBasic, 1}}, kHuOnDiscard));
    t_->SetStatusBits(kStatusRoundOver);
    const HandResultRecord r = t_->SettleHand(3);
    ExpectBreakdown(r, 3, c.triples);
    EXPECT_EQ(r.HandScore(3), 3 * c.product);
    EXPECT_EQ(r.HandScore(1), -3 * c.product);
  }
}

TEST_F(Settlement, ScoresThatDoNotSumToZeroAreLoggedAndCleared) {
  Deal({2, 3});
  std::vector<int32_t> record(806, 0);
  std::array<int32_t, 8> scores{1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(t_->SettleScores(record, 0, 0, scores), 0);
  EXPECT_EQ(scores, (std::array<int32_t, 8>{}));
  ASSERT_EQ(t_.log->size(), 1u);
  EXPECT_EQ(t_.log->back(), "错误的记分错误，记分总和不为0!");
}

TEST(DiceHistory, ABonusNeedsTwoRealThrowsAcrossHands) {
  RuleUnderTest t = MakeRule();
  DealRule(t, {6, 6}, 0, {});
  // Before the first hand there are no dice and no result to carry.
  EXPECT_EQ(t->GetDiceHistory(), (std::array<int32_t, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(t->GetPointTotal(1), 0);
  t->SetWinner(1, -1, HandResultRecord::kSelfDrawn, Items({{kItemBasic, 1}}, kHuSelfDrawn));
  t->SetStatusBits(kStatusRoundOver);
  const HandResultRecord first = t->SettleHand(1);
  ASSERT_EQ(first.HandScore(1), 3 * 2);  // 6 + 6 is a double this hand

  t.random->dice = {{2, 3}};
  ASSERT_EQ(t->InitRoundState(first.Words()), 1);
  EXPECT_EQ(t->GetDiceHistory(), (std::array<int32_t, 4>{6, 6, -1, -1}));
  EXPECT_EQ(t->GetPreviousRoundDrawn(), 0);
  for (int32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(t->GetPointTotal(c), first.Points(c));
    EXPECT_EQ(t->GetSilverTotal(c), first.Silver(c));
  }
  ASSERT_EQ(StartPlainRound(*t), kStartOk);
  t->SetWinner(2, 0, HandResultRecord::kWonOnDiscard, Items({{kItemBasic, 1}}, kHuOnDiscard));
  t->SetStatusBits(kStatusRoundOver);
  const HandResultRecord second = t->SettleHand(2);
  // One earlier double is not two: no 双头子.
  EXPECT_EQ(second.Triple(2, kItemDice).item, 0);
  EXPECT_EQ(second.HandScore(2), 3);
  // The snapshot carries the totals.
  const TableSnapshotRecord snap = t->MakeSnapshot(0, 0);
  EXPECT_EQ(snap.PointTotal(1), first.Points(1));
}

}  // namespace
