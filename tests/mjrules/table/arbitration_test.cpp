// Claim windows against a hand-moved clock, and the choice of winners.
#include <gtest/gtest.h>

#include "table_fixtures.h"

namespace {

// Each test deals fixed hands, throws one tile and asks the table which claims are open, which
// must wait and who wins. Time stands still unless a test moves the clock, so one claim can be
// asked about again at chosen moments. The steps build on each other: the throw opens the claims,
// a claim is validated before it is carried out, and a gang is announced with SetSpecialOption
// before anyone may rob it. Turns run downwards, so chair 0 follows chair 1 and chair 3 follows
// chair 0. kX is the first copy of the tile most tests fight over; Suit's third argument picks the
// others.
const int32_t kX = Suit(0, 5);

TEST(Arbitration, ChiWaitsForAPengUntilTheClaimWindowCloses) {
  auto t = MakeGameTable();
  // Chair 1 throws; chair 0 (next) can chi, chair 3 can peng.
  DealHands(t, 1, {{{Suit(0, 4), Suit(0, 6)}, {kX}, {}, {Suit(0, 5, 1), Suit(0, 5, 2)}}});
  CMJTableEx& table = *t.table;
  // The clock is set before the throw because the claim window is measured from that moment.
  t.clock->Set(50000);
  ThrowTile(table, 1, kX);
  EXPECT_EQ(table.GetClaimOptionsOf(0), kClaimChi);
  EXPECT_EQ(table.GetClaimOptionsOf(3), kClaimPeng);
  const MJClaimRequest chi = Claim(0, 1, kX, Suit(0, 4), Suit(0, 6));
  const MJClaimRequest peng = Claim(3, 1, kX, Suit(0, 5, 1), Suit(0, 5, 2));
  ASSERT_EQ(table.ValidateChi(chi), 1);
  ASSERT_EQ(table.ValidatePeng(peng), 1);
  // The steps sit on both sides of two limits: the chi stops waiting at 9000, but the table
  // proceeds without the claims only at 9500, which leaves a gap of 500 in which neither holds.
  const struct { uint32_t after; int32_t chiWaits, proceed; } steps[] = {
      {0, 1, 0}, {8999, 1, 0}, {9000, 0, 0}, {9499, 0, 0}, {9500, 0, 1}};
  for (auto s : steps) {
    SCOPED_TRACE(s.after);
    t.clock->Set(50000 + s.after);
    EXPECT_EQ(table.MustWaitChi(chi), s.chiWaits);
    EXPECT_EQ(table.MustWaitPeng(peng), 0);  // nobody can win on it
    EXPECT_EQ(table.CanProceedAfterThrow(0), s.proceed);
  }
  // Two chairs have options on this tile, so neither may act without regard to the other.
  EXPECT_EQ(table.GetClaimFlagsOf(0) & kClaimAlone, 0);
  EXPECT_EQ(table.GetClaimFlagsOf(3) & kClaimAlone, 0);
}

TEST(Arbitration, ClockWrapDoesNotReopenTheWindow) {
  auto t = MakeGameTable();
  DealHands(t, 1, {{{Suit(0, 4), Suit(0, 6)}, {kX}, {}, {Suit(0, 5, 1), Suit(0, 5, 2)}}});
  t.clock->Set(0xFFFFF000u);
  ThrowTile(*t.table, 1, kX);
  // The sum wraps to 4904, which is smaller than the start. Unsigned subtraction still gives 9000
  // elapsed, while comparing the two times directly would keep the chi waiting.
  t.clock->Set(0xFFFFF000u + 9000u);  // wraps past zero
  EXPECT_EQ(t.table->MustWaitChi(Claim(0, 1, kX, Suit(0, 4), Suit(0, 6))), 0);
}

TEST(Arbitration, LoneChiByTheNextChairMayClaimAlone) {
  auto t = MakeGameTable();
  DealHands(t, 1, {{{Suit(0, 4), Suit(0, 6)}, {kX}, {}, {}}});
  ThrowTile(*t.table, 1, kX);
  EXPECT_EQ(t.table->GetClaimFlagsOf(0) & kClaimAlone, kClaimAlone);
  // The clock has not moved since the throw, so this does not come from the window running out.
  EXPECT_EQ(t.table->CanProceedAfterThrow(0), 1);  // only the next chair has options
}

// Chairs 0 and 2 both wait for the 1 of the third suit, which banker 3 throws.
std::array<std::vector<int32_t>, 4> TwoWinners() {
  // Both hands have 13 tiles: three runs, an honour triplet and a single 1 that needs its pair.
  // Chair 2 uses other copies and another honour, so no tile is dealt twice, and the thrown copy 2
  // is in neither hand.
  return {{{Suit(0, 1), Suit(0, 2), Suit(0, 3), Suit(1, 4), Suit(1, 5), Suit(1, 6), Suit(2, 7),
            Suit(2, 8), Suit(2, 9), Honour(1), Honour(1, 1), Honour(1, 2), Suit(2, 1)},
           {},
           {Suit(0, 1, 1), Suit(0, 2, 1), Suit(0, 3, 1), Suit(1, 4, 1), Suit(1, 5, 1), Suit(1, 6, 1),
            Suit(2, 7, 1), Suit(2, 8, 1), Suit(2, 9, 1), Honour(2), Honour(2, 1), Honour(2, 2),
            Suit(2, 1, 1)},
           {Suit(2, 1, 2)}}};
}

// Chair 0 files the claim in both cases. Without 0x40000 the win still goes to chair 2 alone, the
// next chair after thrower 3; with it both chairs win and GetWinner names chair 0.
TEST(Arbitration, SeveralWinnersOnOneTile) {
  const struct {
    DWORD rules;
    int32_t count, winner;
    std::array<int32_t, 4> values;
  } cases[] = {{kGameRuleFlags, 1, 2, {0, 0, 1, 0}},
               {kGameRuleFlags | 0x40000, 2, 0, {1, 0, 1, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rules);
    auto t = MakeGameTable<ScoredTable>(c.rules);
    // The layout entry makes the face of Honour(7) wild, which keeps wild tiles out of both
    // waiting hands.
    DealHands(t, 3, TwoWinners(), {{34, Honour(7, 3)}});
    ThrowTile(*t.table, 3, Suit(2, 1, 2));
    EXPECT_EQ(t.table->GetClaimOptionsOf(0), kClaimHu);
    EXPECT_EQ(t.table->GetClaimOptionsOf(2), kClaimHu);
    // A peng on the same tile would wait for the winners.
    EXPECT_EQ(t.table->MustWaitPeng(Claim(1, 3, Suit(2, 1, 2))), 1);
    MJClaimRequest hu = Claim(0, 3, Suit(2, 1, 2));
    // In a win claim the first id slot holds the kind of win, not a tile.
    hu.nIds[0] = kHuOnDiscard;
    ASSERT_EQ(t.table->ValidateHu(hu), 1);
    EXPECT_EQ(t.table->ResolveHuClaim(hu), c.count);
    EXPECT_EQ(t.table->GetWinnerCount(), c.count);
    EXPECT_EQ(t.table->GetWinner(), c.winner);
    for (int32_t chair = 0; chair < 4; ++chair) EXPECT_EQ(t.table->GetHuValue(chair), c.values[chair]);
    // This bit follows the number of winners: clear for one, set for two.
    EXPECT_EQ(t.table->ComputeWinFlags() & 0x10000000, c.count > 1 ? 0x10000000 : 0);
    EXPECT_EQ(t.table->GetClaimOptionsOf(0), 0);  // cleared by the win
  }
}

TEST(Arbitration, ExposedGangWaitsWhileAnotherChairCouldRobIt) {
  auto t = MakeGameTable<ScoredTable>();
  // Chair 0 waits on the 5 in a closed wait (4 and 6); chair 2 holds three 5s.
  DealHands(t, 3,
            {{{Suit(0, 4), Suit(0, 6), Suit(1, 1), Suit(1, 2), Suit(1, 3), Suit(2, 4), Suit(2, 5),
               Suit(2, 6), Honour(1), Honour(1, 1), Honour(1, 2), Honour(3), Honour(3, 1)},
              {},
              {Suit(0, 5, 1), Suit(0, 5, 2), Suit(0, 5, 3)},
              {kX}}},
            {{34, Honour(7, 3)}});
  CMJTableEx& table = *t.table;
  t.clock->Set(1000);
  ThrowTile(table, 3, kX);
  const MJClaimRequest gang = Claim(2, 3, kX, Suit(0, 5, 1), Suit(0, 5, 2), Suit(0, 5, 3), 1);
  ASSERT_EQ(table.ValidateMnGang(gang), 1);
  // The gang must be announced before the wait and the robbers are asked for, since chair 0 robs
  // the announced gang and not the throw.
  table.SetSpecialOption(gang);
  EXPECT_EQ(table.MustWaitMnGang(gang), 1);
  std::vector<int32_t> robbers(8, 0);
  EXPECT_EQ(table.CollectRobGang(gang, robbers), 1);
  // The answer for a chair is stored at 4 plus its number, here slot 4 for chair 0.
  EXPECT_EQ(robbers[4 + 0], kClaimHu);
  MJClaimRequest rob = Claim(0, 3, kX);
  rob.nIds[0] = kHuRobGang;
  // The second slot names the kind of gang being robbed and matches the last argument of the
  // gang's own claim: 1 here, 2 for an added gang.
  rob.nIds[1] = 1;
  EXPECT_EQ(table.ValidateHu(rob), 1);
  t.clock->Advance(9000);
  EXPECT_EQ(table.MustWaitMnGang(gang), 0);
  // The end of the wait frees the gang but does not cancel the robbery, which was validated
  // earlier and still resolves.
  EXPECT_EQ(table.ResolveHuClaim(rob), 1);
  EXPECT_EQ(table.GetWinner(), 0);
  // The whole word is compared, so a robbed gang must set this flag and no other.
  EXPECT_EQ(table.ComputeWinFlags(), 0x4000000);
}

TEST(Arbitration, AddedGangMayBeRobbedWhileItsWindowIsOpen) {
  auto t = MakeGameTable<ScoredTable>();
  // Chair 2 pengs the 5 and adds the fourth; chair 3 waits on the 5 (4 and 6).
  DealHands(t, 0,
            {{{kX},
              {},
              {Suit(0, 5, 1), Suit(0, 5, 2), Suit(0, 5, 3)},
              {Suit(0, 4), Suit(0, 6), Suit(1, 1), Suit(1, 2), Suit(1, 3), Suit(2, 4), Suit(2, 5),
               Suit(2, 6), Honour(1), Honour(1, 1), Honour(1, 2), Honour(3), Honour(3, 1)}}},
            {{34, Honour(7, 3)}});
  CMJTableEx& table = *t.table;
  ThrowTile(table, 0, kX);
  // Chair 3 could win on the throw itself; its claim passes, chair 2 pengs.
  table.OnPeng(Claim(2, 0, kX, Suit(0, 5, 1), Suit(0, 5, 2)));
  // The clock moves on before the gang is announced, so the robbing window is counted from 20000
  // and not from the earlier throw.
  t.clock->Set(20000);
  // Chair 2 is its own source because it adds a tile from its hand; the last tile, kX, is the one
  // it took with the peng.
  const MJClaimRequest added = Claim(2, 2, Suit(0, 5, 3), Suit(0, 5, 1), Suit(0, 5, 2), kX, 2);
  ASSERT_EQ(table.ValidatePnGang(added), 1);
  table.SetSpecialOption(added);
  EXPECT_EQ(table.MustWaitPnGang(added), 1);
  MJClaimRequest rob = Claim(3, 2, Suit(0, 5, 3));
  rob.nIds[0] = kHuRobGang;
  rob.nIds[1] = 2;
  EXPECT_EQ(table.ValidateHu(rob), 1);
  // Only the chair differs from the accepted claim, so the refusal can come from nothing else.
  MJClaimRequest own = rob;
  own.nChair = 2;  // the declaring chair cannot rob itself
  EXPECT_EQ(table.ValidateHu(own), 0);
  t.clock->Advance(9000);
  EXPECT_EQ(table.MustWaitPnGang(added), 0);
  EXPECT_EQ(table.ResolveHuClaim(rob), 1);
  EXPECT_EQ(table.GetWinner(), 3);
  // The chair that added the fourth tile counts as the discarder, not chair 0, which threw the
  // first 5.
  EXPECT_EQ(table.GetDiscarder(), 2);
  EXPECT_FALSE(table.GetStatus() & kStatusRobPnGang);
}

}  // namespace
