// Stakes, deposits, fees and the end-of-round record of the base table.
#include <gtest/gtest.h>

#include <cstring>

#include "table_fixtures.h"

namespace {

// Exposes the round arguments the fee and deposit rules read.
class SettlingTable : public CGameTable {
 public:
  SettlingTable(DWORD rules) : CGameTable(5, 1, 1, 4, rules, 0, 3) {}
  void SetArgs(int32_t feePerHundred, int32_t feeMode) {
    nRoundArgs[2] = feePerHundred;  // p4
    nRoundArgs[6] = feeMode;        // p8
  }
  // Units are the round's result per chair before any stake is applied. The tests set them after
  // StartPlainRound and before SettleRound, which multiplies them by the level amount and the
  // silver stake.
  void SetUnits(std::array<int32_t, 4> units) { std::copy(units.begin(), units.end(), nChairUnits.begin()); }
};

// In the first row the loss of 300 is cut to the smallest deposit, 100. The winners keep the same
// 100/300 of their gains, rounded down: 100 becomes 33 and 200 becomes 66, so the scores no longer
// add up to exactly zero. With rule bit 0x4000000 the loser's own deposit is the limit, and 500
// covers the loss.
TEST(Settlement, DepositsCapALoserAndTakeTheShortfallBackFromTheWinners) {
  const struct {
    const char* name;
    DWORD rules;
    std::array<int32_t, 4> deposits, scores, expected;
  } cases[] = {
      {"smallest deposit caps", 0, {100, 500, 500, 500}, {-300, 100, 200, 0}, {-100, 33, 66, 0}},
      {"own deposit caps", 0x4000000, {500, 500, 500, 500}, {-300, 100, 200, 0}, {-300, 100, 200, 0}},
      {"no winner to take from", 0, {100, 500, 500, 500}, {-300, 0, 0, 0}, {-100, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettlingTable table(c.rules);
    auto scores = c.scores;
    table.SettleDeposits(c.deposits, scores);
    EXPECT_EQ(scores, c.expected);
  }
}

TEST(Settlement, FeeModeSixChargesPerHundredWithItsCaps) {
  // The charge grows faster than the win. 5000 pays the plain 1 per hundred, 50; 50000 pays three
  // times its 500, and 200000 five times its 2000. A loser pays nothing.
  const struct { int32_t win, fee; } cases[] = {
      {100, 0}, {5000, 50}, {50000, 1500}, {200000, 5 * 2000}, {-300, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.win);
    SettlingTable table(0);
    table.SetArgs(1, 6);
    std::array<int32_t, 4> deltas{c.win, 0, 0, 0}, fees{};
    EXPECT_EQ(table.CollectFees(deltas, fees), c.fee);
    EXPECT_EQ(fees[0], c.fee);
    // CollectFees changes the deltas in place, so they are net amounts after the call.
    EXPECT_EQ(deltas[0], c.win - c.fee);
  }
}

TEST(Settlement, FeeCapLimitsAHighRate) {
  SettlingTable table(0);
  table.SetArgs(3, 6);  // 3 per hundred would exceed the cap of 5 per hundred at x5
  std::array<int32_t, 4> deltas{50000, 0, 0, 0}, fees{};
  // 2500 is 5 per hundred of the 50000 won.
  EXPECT_EQ(table.CollectFees(deltas, fees), 2500);
}

TEST(Settlement, DiscardedRoundLeavesEveryUserAsTheyWere) {
  SettlingTable table(0);
  auto clock = std::make_unique<ManualTableClock>();
  table.SetClock(std::move(clock));
  SeatFour(table, 500, 1000);
  ASSERT_EQ(StartPlainRound(table), kStartOk);
  table.SetUnits({3, -1, -1, -1});
  std::vector<int32_t> record(size_t(table.GetEndInfoSize() / 4), 0);
  // The fourth argument set to 1 discards the round: deltas are written as zero and no user is
  // changed, while the score won still reads 3 units * 10 = 30.
  ASSERT_EQ(table.SettleRound(record, 0, 0, 1, {}), 1);
  for (int32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(record[EndWord::kScoreDelta + c], 0);
    EXPECT_EQ(table.GetChairUser(c)->nScore, 500);
    EXPECT_EQ(table.GetChairUser(c)->nSilver, 1000);
  }
  EXPECT_EQ(record[EndWord::kScoreWon], 30);  // what would have been won stays visible
}

TEST(Settlement, AppliedRoundMovesScoreSilverAndLevel) {
  SettlingTable table(0);
  SeatFour(table, 500, 1000);
  ASSERT_EQ(StartPlainRound(table), kStartOk);  // level amount 10, silver stake 8
  // Three units against one each from the others: 3 * 10 and 3 * 8 give the winner 530 points and
  // 1024 silver, and each loser drops by 10 and 8.
  table.SetUnits({3, -1, -1, -1});
  std::vector<int32_t> record(size_t(table.GetEndInfoSize() / 4), 0);
  const LevelTitleMap titles = {{6, "Expert"}, {5, "Adept"}};
  ASSERT_EQ(table.SettleRound(record, 0, 0, 0, titles), 1);
  EXPECT_EQ(table.GetChairUser(0)->nScore, 530);
  EXPECT_EQ(table.GetChairUser(1)->nScore, 490);
  EXPECT_EQ(table.GetChairUser(0)->nSilver, 1024);
  EXPECT_EQ(table.GetChairUser(3)->nSilver, 992);
  EXPECT_EQ(table.GetChairUser(0)->nLevel, 6);  // 530 reaches the threshold 400
  EXPECT_STREQ(reinterpret_cast<const char*>(&record[EndWord::kTitles]), "Expert");
  EXPECT_EQ(record[EndWord::kBaseStake], 8);
}

TEST(Settlement, LongTitlesAreCutWithoutSplittingACharacter) {
  SettlingTable table(0);
  SeatFour(table, 500, 1000);
  ASSERT_EQ(StartPlainRound(table), kStartOk);
  std::vector<int32_t> record(size_t(table.GetEndInfoSize() / 4), 0);
  // Seven two-byte characters then more: 15 bytes would split the eighth.
  const std::string title = "麻将大师级别高手称号";
  ASSERT_EQ(table.SettleRound(record, 0, 0, 0, {{6, title}}), 1);
  const char* field = reinterpret_cast<const char*>(&record[EndWord::kTitles]);
  // The expected length relies on the literal being compiled with two bytes per character; another
  // execution character set would change it.
  EXPECT_EQ(std::strlen(field), 14u);
  EXPECT_EQ(std::string(field), title.substr(0, 14));
}

TEST(Settlement, ResultRecordsCarryElapsedTimeAndDeltas) {
  SettlingTable table(0);
  auto clock = std::make_unique<ManualTableClock>();
  // The table takes ownership of the clock, so this plain pointer is kept to move time on, and it
  // is valid only as long as the table keeps that clock.
  ManualTableClock* time = clock.get();
  table.SetClock(std::move(clock));
  SeatFour(table, 500, 1000);
  time->Set(10000);
  ASSERT_EQ(StartPlainRound(table), kStartOk);
  table.SetUnits({3, -1, -1, -1});
  std::vector<int32_t> record(size_t(table.GetEndInfoSize() / 4), 0);
  table.SettleRound(record, 0, 0, 0, {});
  // Time moves on after settlement, so the duration is measured when FillResultHead runs: 125000
  // ms are 125 seconds, or 2 whole minutes.
  time->Advance(125000);
  std::vector<int32_t> head(5), chairs(4 * kChairResultWords);
  ASSERT_EQ(table.FillResultHead(record, 0, 0, 42, head, chairs), 1);
  EXPECT_EQ(head[0], 4);
  EXPECT_EQ(head[2], 42);
  EXPECT_EQ(head[4], 0);  // every chair plays for silver
  EXPECT_EQ(chairs[0], 1001);
  EXPECT_EQ(chairs[9], 2);     // minutes
  EXPECT_EQ(chairs[10], 125);  // seconds
  EXPECT_EQ(chairs[13], 1);
  EXPECT_EQ(chairs[kChairResultWords + 14], 1);
  EXPECT_EQ(chairs[kChairResultWords + 16], -10);
  // Room for three chairs is not enough for a table of four, so the call is refused.
  std::vector<int32_t> shortList(3 * kChairResultWords);
  EXPECT_EQ(table.FillResultHead(record, 0, 0, 42, head, shortList), 0);
  table.AddPlayTime(chairs);
  EXPECT_EQ(table.GetChairUser(0)->nPlayMinutes, 2);
}

TEST(Settlement, StartListOnlyWhenEveryChairIsReady) {
  SettlingTable table(0);
  SeatFour(table);
  // The buffer has room for all four chairs, so the refusal comes from users who are seated but
  // not ready.
  std::vector<int32_t> out(kStartListHead + 4 * kStartListChairWords);
  EXPECT_EQ(table.FillStartChairs(out, {}), 0);
}

TEST(Settlement, DepositLossAndSplitShares) {
  SettlingTable table(0);
  SeatFour(table, 500, 1000);
  ASSERT_EQ(StartPlainRound(table), kStartOk);  // silver stake 8
  int32_t share = -1;
  // Ten units at silver stake 8 make 80, which the chair's 1000 silver covers. The negative result
  // further down marks a chair that cannot pay in full.
  EXPECT_EQ(table.CalcDepositLoss(0, 10, &share), 80);
  EXPECT_EQ(share, 0);
  table.GetChairUser(1)->nSilver = 30;
  EXPECT_EQ(table.CalcDepositLoss(1, 10, &share), -30);  // all the chair holds, negated
  EXPECT_EQ(table.CalcDepositLoss(9, 10, nullptr), 80);
  // 10 split over the three chairs outside chair 0's group: the first after it gets the rest.
  EXPECT_EQ(table.SplitAmount(3, 0, 10), 4);
  // 10 / 3 is 3 with 1 left over, and chair 3, first after chair 0 in turn order, takes it: 4 + 3
  // + 3 = 10. Chair 0 itself and a chair that does not exist get 0.
  EXPECT_EQ(table.SplitAmount(2, 0, 10), 3);
  EXPECT_EQ(table.SplitAmount(0, 0, 10), 0);
  EXPECT_EQ(table.SplitAmount(7, 0, 10), 0);
}

}  // namespace
