// The base table: chairs and turns, the round start and its refusals, and
// hostile chair numbers.
#include <gtest/gtest.h>

#include "table_fixtures.h"

namespace {

// A four-chair table is wired to a clock and a random source that the tests control, and then
// driven through its public calls. The table owns both objects, while the fixture keeps plain
// pointers to them, so a test can move time after handing them over. Most tests seat users, make
// one call that should be accepted or refused, and then read the state back to see that a refusal
// changed nothing. A round can start only when the four chairs are filled and silver and scores
// are within limits, so seating comes before StartRound.
struct BaseTable {
  // The 4 is the number of chairs, and the final 3 is how many requests a chair may make before
  // CountRequest refuses.
  BaseTable() : table(7, 1, 1, 4, 0, 0, 3) {
    auto c = std::make_unique<ManualTableClock>();
    auto r = std::make_unique<ScriptedRandom>();
    // The pointers are taken before the moves, which leave c and r empty; they stay usable as long
    // as the table keeps the objects.
    clock = c.get();
    random = r.get();
    table.SetClock(std::move(c));
    table.SetRandom(std::move(r));
  }
  CGameTable table;
  ManualTableClock* clock;
  ScriptedRandom* random;
};

TEST(GameTable, ChairOrderRunsDownwards) {
  CGameTable table(1, 1, 1, 4, 0, 0, 3);
  // Next is chair + 3 and previous is chair + 1, both modulo 4, so chair 0 is followed by 3.
  const struct { int32_t chair, next, prev; } cases[] = {{0, 3, 1}, {1, 0, 2}, {2, 1, 3}, {3, 2, 0}};
  for (auto c : cases) {
    EXPECT_EQ(table.GetNextChair(c.chair), c.next) << c.chair;
    EXPECT_EQ(table.GetPrevChair(c.chair), c.prev) << c.chair;
  }
}

TEST(GameTable, ChairCountIsKeptWithinTheArrays) {
  CGameTable none(1, 1, 1, 0, 0, 0, 3);
  EXPECT_EQ(none.GetNextChair(0), 0);  // no division by zero
  // A request for 40 chairs is cut to 8, which makes 7 the last valid chair.
  CGameTable many(1, 1, 1, 40, 0, 0, 3);
  EXPECT_EQ(many.IsValidChair(7), 1);
  EXPECT_EQ(many.IsValidChair(8), 0);
}

TEST(GameTable, TurnTimeAccruesOnlyWhenTheChairChanges) {
  BaseTable t;
  t.clock->Set(1000);
  t.table.SetCurrentChair(2);
  t.clock->Advance(4000);
  t.table.SetCurrentChair(2);  // unchanged: no stamp moves
  std::vector<int32_t> info(111);
  t.table.FillTableInfo(info, 0, 0);
  EXPECT_EQ(info[106], 4000);  // the turn still runs from 1000
  // The change at 5000 books the 4000 since 1000 to chair 2, which is leaving the turn. Slot 47
  // plus the chair holds that total, and slot 46 the current chair.
  t.table.SetCurrentChair(1);
  t.table.FillTableInfo(info, 0, 0);
  EXPECT_EQ(info[47 + 2], 4000);
  EXPECT_EQ(info[46], 1);
}

TEST(GameTable, StartRoundRefusalsNameTheChairAndDoNotCountTheRound) {
  struct Case {
    const char* name;
    int32_t emptyChair, lowSilverChair, scoreChair, score;
    int32_t code, bad;
  };
  // Each case breaks one condition and leaves the others met, with -1 meaning that no chair is
  // affected, so the code and the chair can have only one cause. The scores -5000 and 5000 lie
  // outside the -1000 to 1000 passed to StartRound.
  const Case cases[] = {
      {"empty chair", 2, -1, -1, 0, kStartEmptyChair, 2},
      {"too little silver", -1, 1, -1, 0, kStartTooLittleSilver, 1},
      {"score too low", -1, -1, 3, -5000, kStartScoreTooLow, 3},
      {"score too high", -1, -1, 0, 5000, kStartScoreTooHigh, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseTable t;
    for (int32_t chair = 0; chair < 4; ++chair) {
      if (chair == c.emptyChair) continue;
      auto user = std::make_unique<TableUser>();
      user->dwUserId = 10 + chair;
      user->nSilver = chair == c.lowSilverChair ? 50 : 1000;
      user->nScore = chair == c.scoreChair ? c.score : 0;
      t.table.SeatUser(std::move(user), chair);
      t.table.SetChairFlags(chair, 0x4, 0, 0);
    }
    // Starting from -1, which is no chair, shows that the call really wrote the 0 expected in the
    // last case.
    int32_t bad = -1;
    EXPECT_EQ(t.table.StartRound(&bad, 1, 100, 0, 0, 0, 0, 0, 0, 0, 0, 10, -1000, 1000), c.code);
    EXPECT_EQ(bad, c.bad);
    EXPECT_EQ(t.table.GetRoundCount(), 0);
    EXPECT_EQ(t.table.IsPlaying(0, 0), 0);
  }
}

TEST(GameTable, FirstStartedRoundIsTheFirstRoundEvenAfterARefusal) {
  BaseTable t;
  SeatFour(t.table, 0, 1000);
  t.table.GetChairUser(2)->nScore = 9999;
  int32_t bad = -1;
  EXPECT_EQ(t.table.StartRound(&bad, 1, 100, 0, 0, 0, 0, 0, 0, 0, 0, 10, -1000, 1000), kStartScoreTooHigh);
  // Only the score is put right; the second call repeats the same arguments, so the first refusal
  // must have left nothing behind that blocks it.
  t.table.GetChairUser(2)->nScore = 0;
  EXPECT_EQ(t.table.StartRound(&bad, 1, 100, 0, 0, 0, 0, 0, 0, 0, 0, 10, -1000, 1000), kStartOk);
  EXPECT_EQ(t.table.GetRoundCount(), 1);
  // This would fail if the refused attempt had been counted as a round.
  EXPECT_EQ(t.table.CheckFirstRound(), 1);
  EXPECT_EQ(t.table.IsPlaying(0, 0), 1);
  EXPECT_EQ(t.table.GetCurrentChair(), t.table.GetBanker());
}

TEST(GameTable, BankerStaysOnlyByTheRoundEnd) {
  BaseTable t;
  SeatFour(t.table);
  StartPlainRound(t.table);  // banker 0, groups one per chair
  t.table.SetRoundDraw(0);
  EXPECT_EQ(t.table.IsBankerStay({}, 0, 0), 0);
  // After the same round end the answer turns on the third argument alone: 1 keeps the banker and
  // 0 does not.
  t.table.SetRoundEnd(0, 1);
  EXPECT_EQ(t.table.IsBankerStay({}, 0, 1), 1);  // another group
  EXPECT_EQ(t.table.IsBankerStay({}, 0, 0), 0);
}

TEST(GameTable, HostileChairsWriteNothing) {
  BaseTable t;
  // The values lie just below the range, just past this table's four chairs, just past the largest
  // table and far outside. MarkChair hands the bad number back, while the other calls answer 0 or
  // null.
  for (int32_t chair : {-1, 4, 8, 1000}) {
    EXPECT_EQ(t.table.MarkChair(chair), chair);
    EXPECT_EQ(t.table.CountRequest(chair), 0);
    EXPECT_EQ(t.table.SetChairFlags(chair, 1, 1, 1), 0);
    EXPECT_EQ(t.table.SeatUser(std::make_unique<TableUser>(), chair), 0);
    EXPECT_EQ(t.table.GetChairUser(chair), nullptr);
    EXPECT_EQ(t.table.RemoveUserFromChair(1, chair), 0);
  }
  // Ten slots are too few for the record, and the 7s show whether anything was written before the
  // refusal.
  std::vector<int32_t> small(10, 7);
  EXPECT_EQ(t.table.FillTableInfo(small, 0, 0), 0);
  EXPECT_EQ(small[9], 7);
}

TEST(GameTable, RequestsAreCountedUpToTheLimit) {
  BaseTable t;
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(t.table.CountRequest(1), 1);
  EXPECT_EQ(t.table.CountRequest(1), 0);
}

TEST(GameTable, RemovedUserLeavesNoChairPointingAtIt) {
  BaseTable t;
  SeatFour(t.table);
  EXPECT_EQ(t.table.RemoveUserFromChair(1002, 1), 1);
  EXPECT_EQ(t.table.GetChairUser(1), nullptr);
  EXPECT_EQ(t.table.IsPlayer(1002), 0);
  int32_t bad = -1;
  // The start fails on the emptied chair, so the removal reached the round check as well as the
  // lookups.
  EXPECT_EQ(StartPlainRound(t.table, &bad), kStartEmptyChair);
  EXPECT_EQ(bad, 1);
  // User 1003 sits in chair 2, and the call finds and empties that chair from the user id.
  EXPECT_EQ(t.table.RemoveUser(1003, 1), 1);
  EXPECT_EQ(t.table.GetChairUser(2), nullptr);
}

TEST(GameTable, UsersAreFoundByRole) {
  BaseTable t;
  SeatFour(t.table);
  auto looker = std::make_unique<TableUser>();
  looker->dwUserId = 77;
  looker->nLooker = 1;
  looker->nValue = 5;
  ASSERT_EQ(t.table.SeatUser(std::move(looker), 0), 1);
  EXPECT_EQ(t.table.GetChairUser(0)->dwUserId, 1001u);  // a looker takes no seat
  EXPECT_NE(t.table.FindLooker(77), nullptr);
  EXPECT_EQ(t.table.FindPlayer(77), nullptr);
  EXPECT_EQ(t.table.GetUserValue(77), 5);
  // The copy carries id 77, which is already at the table, so it is refused although another chair
  // is named.
  EXPECT_EQ(t.table.SeatUser(std::make_unique<TableUser>(*t.table.FindLooker(77)), 1), 0);
}

TEST(GameTable, TurnTimeOutAnswersTheCurrentChairOnceTheTimeIsUp) {
  BaseTable t;
  t.clock->Set(500);
  t.table.SetCurrentChair(2);
  EXPECT_EQ(t.table.CheckTurnTimeout(1, 10), 1);
  // The limit of 10 is in seconds and the clock in milliseconds, so 10001 is just past it. Before
  // that chair 1 gets its own number back; afterwards it gets 2, the chair whose turn ran out.
  t.clock->Advance(10001);
  EXPECT_EQ(t.table.CheckTurnTimeout(1, 10), 2);
  EXPECT_EQ(t.table.CheckTurnTimeout(2, 10), 2);
}

}  // namespace
