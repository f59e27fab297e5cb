// Claim requests against thrown tiles: who may peng, chi and gang, the
// melds they leave, and requests that must be refused.
#include <gtest/gtest.h>

#include "table_fixtures.h"

namespace {

const int32_t kX = Suit(0, 5);

// Banker 0 holds the 5 of the first suit; chair 3 (next) holds 4 and 6,
// chair 2 holds two more 5s and chair 1 a 4 and a 6 as well.
template <class Table = CMJTableEx>
TableUnderTest<Table> ClaimTable(DWORD rules = kGameRuleFlags) {
  auto t = MakeGameTable<Table>(rules);
  DealHands(t, 0,
            {{{kX, Suit(2, 9, 3)},
              {Suit(0, 4, 2), Suit(0, 6, 2)},
              {Suit(0, 5, 1), Suit(0, 5, 2), Suit(0, 5, 3)},
              {Suit(0, 4), Suit(0, 6)}}});
  return t;
}

TEST(Claims, ThrowOffersPengToAnyChairAndChiOnlyToTheNext) {
  auto t = ClaimTable();
  ThrowTile(*t.table, 0, kX);
  EXPECT_EQ(t.table->GetClaimOptionsOf(3), kClaimChi);
  EXPECT_EQ(t.table->GetClaimOptionsOf(2), kClaimPeng | kClaimGang);
  EXPECT_EQ(t.table->GetClaimOptionsOf(1), 0);  // 4 and 6 but not next
  EXPECT_EQ(t.table->GetClaimOptionsOf(0), 0);  // never on one's own throw
  EXPECT_EQ(t.table->GetClaimFlagsOf(2) & kClaimAlone, 0);
}

TEST(Claims, ChiOnlyFromTheNextChairWhoseTurnItIs) {
  auto t = ClaimTable();
  CMJTableEx& table = *t.table;
  std::vector<int32_t> ids = ThrowList(kX);
  table.ThrowCards(0, ids);
  table.AfterThrowStatus();
  const MJClaimRequest chi3 = Claim(3, 0, kX, Suit(0, 4), Suit(0, 6));
  EXPECT_EQ(table.ValidateChi(chi3), 0);  // the turn has not passed yet
  table.PassTurn();
  EXPECT_EQ(table.ValidateChi(chi3), 1);
  EXPECT_EQ(table.ValidateChi(Claim(1, 0, kX, Suit(0, 4, 2), Suit(0, 6, 2))), 0);
  EXPECT_EQ(table.ValidateChi(Claim(3, 0, kX, Suit(0, 4), Suit(0, 4))), 0);  // one tile twice
}

TEST(Claims, PengIsAcceptedOnceAndLeavesItsMeld) {
  auto t = ClaimTable();
  CMJTableEx& table = *t.table;
  ThrowTile(table, 0, kX);
  const MJClaimRequest peng = Claim(2, 0, kX, Suit(0, 5, 1), Suit(0, 5, 2));
  ASSERT_EQ(table.ValidatePeng(peng), 1);
  EXPECT_EQ(table.ValidatePeng(Claim(2, 0, kX, Suit(0, 5, 1), Suit(0, 6))), 0);  // not held
  EXPECT_EQ(table.ValidatePeng(Claim(2, 1, kX, Suit(0, 5, 1), Suit(0, 5, 2))), 0);  // wrong source
  table.OnPeng(peng);
  EXPECT_EQ(table.ValidatePeng(peng), 0);  // the tile is no longer thrown
  EXPECT_EQ(table.GetMelds(2, CMJTableEx::kPengs)[0].nIds[2], kX);
  EXPECT_EQ(table.CountHandTiles(2), 11);
  EXPECT_EQ(table.GetCurrentChair(), 2);
  EXPECT_TRUE(table.GetStatus() & kStatusOwnTurn);
  EXPECT_FALSE(table.GetStatus() & kStatusClaimsOpen);
  EXPECT_EQ(table.GetClaimOptionsOf(3), 0);

  // The fourth 5 makes it an added gang; others may rob it meanwhile.
  EXPECT_EQ(table.CanGang(2, Suit(0, 5, 3), 6), kClaimGang);
  MJClaimRequest added = Claim(2, 2, Suit(0, 5, 3), Suit(0, 5, 1), Suit(0, 5, 2), kX, 2);
  ASSERT_EQ(table.ValidatePnGang(added), 1);
  table.SetSpecialOption(added);
  EXPECT_TRUE(table.GetStatus() & kStatusRobPnGang);
  table.OnPnGang(added);
  EXPECT_EQ(table.GetTileState(Suit(0, 5, 1)), kTileGang);
  EXPECT_EQ(table.GetTileState(kX), kTileClaimedGang);
  EXPECT_EQ(table.GetMelds(2, CMJTableEx::kPnGangs).size(), 1u);
  EXPECT_EQ(table.GetMelds(2, CMJTableEx::kPengs).size(), 1u);  // the peng stays listed
  EXPECT_EQ(table.CountHandTiles(2), 10);
  EXPECT_EQ(table.GetCurrentChair(), 2);
  EXPECT_NE(table.DrawGangTile(2), -1);
  EXPECT_EQ(table.CountHandTiles(2), 11);
}

TEST(Claims, ConcealedGangOnTheOwnTurn) {
  auto t = MakeGameTable();
  DealHands(t, 0, {{{Suit(1, 1), Suit(1, 1, 1), Suit(1, 1, 2), Suit(1, 1, 3)}, {}, {}, {}}});
  CMJTableEx& table = *t.table;
  const MJClaimRequest gang = Claim(0, 0, Suit(1, 1, 3), Suit(1, 1), Suit(1, 1, 1), Suit(1, 1, 2));
  EXPECT_EQ(table.ValidateAnGang(Claim(0, 0, Suit(1, 1, 3), Suit(1, 1), Suit(1, 1), Suit(1, 1, 2))), 0);
  ASSERT_EQ(table.ValidateAnGang(gang), 1);
  table.OnAnGang(gang);
  EXPECT_EQ(table.CountHandTiles(0), 10);
  EXPECT_EQ(table.GetMelds(0, CMJTableEx::kAnGangs).size(), 1u);
  EXPECT_EQ(table.GetCurrentChair(), 0);
  EXPECT_EQ(table.ValidateAnGang(gang), 0);
}

TEST(Claims, JokerThrowLockRefusesMeldsUntilTheThrowerThrowsAnotherTile) {
  const int32_t joker = Honour(7);
  for (DWORD rules : {kGameRuleFlags, kGameRuleFlags | 0x20000}) {
    SCOPED_TRACE(rules);
    auto t = MakeGameTable(rules);
    std::map<int32_t, int32_t> layout = {{34, Honour(7, 3)}};  // the third dragon is wild
    DealHands(t, 0,
              {{{joker}, {}, {Suit(2, 2, 1), Suit(2, 2, 2)}, {Suit(2, 2)}}}, layout);
    CMJTableEx& table = *t.table;
    ThrowTile(table, 0, joker);
    ThrowTile(table, 3, Suit(2, 2));  // the table does not insist on a draw first
    const MJClaimRequest peng = Claim(2, 3, Suit(2, 2), Suit(2, 2, 1), Suit(2, 2, 2));
    const bool locked = rules & 0x20000;
    EXPECT_EQ(table.ValidatePeng(peng), locked ? 0 : 1);
    table.OnThrowOther(0, Suit(0, 1));
    EXPECT_EQ(table.ValidatePeng(peng), 1);
  }
}

TEST(Claims, HostileRequestsAreRefusedWithoutWriting) {
  auto t = ClaimTable();
  CMJTableEx& table = *t.table;
  ThrowTile(table, 0, kX);
  const MJClaimRequest bad[] = {
      Claim(7, 0, kX, Suit(0, 5, 1), Suit(0, 5, 2)),   Claim(-1, 0, kX, Suit(0, 5, 1), Suit(0, 5, 2)),
      Claim(2, 9, kX, Suit(0, 5, 1), Suit(0, 5, 2)),   Claim(2, 0, 999, Suit(0, 5, 1), Suit(0, 5, 2)),
      Claim(2, 0, kX, 500, -7),                        Claim(2, 0, kX, -1, -1),
      Claim(2, 2, kX, Suit(0, 5, 1), Suit(0, 5, 2))};
  for (const MJClaimRequest& r : bad) {
    EXPECT_EQ(table.ValidatePeng(r), 0);
    EXPECT_EQ(table.ValidateChi(r), 0);
    EXPECT_EQ(table.ValidateMnGang(r), 0);
    EXPECT_EQ(table.ValidateAnGang(r), 0);
    EXPECT_EQ(table.ValidatePnGang(r), 0);
    EXPECT_EQ(table.ValidateHua(r), 0);
  }
  // Executing an impossible claim directly changes nothing.
  EXPECT_EQ(table.OnPeng(Claim(9, 0, kX, 1, 2)), 0);
  EXPECT_EQ(table.OnMnGang(Claim(2, -4, kX, 1, 2, 3)), 0);
  EXPECT_EQ(table.OnHua(Claim(12, 140, -1)), 0);
  for (int32_t c = 0; c < 4; ++c) EXPECT_TRUE(table.GetMelds(c, CMJTableEx::kPengs).empty());
  // Throws of tiles the chair does not hold, or by a chair out of range.
  const int32_t before = table.CountHandTiles(1);
  EXPECT_EQ(table.ThrowCards(1, ThrowList(Suit(0, 5, 1))), 0);
  EXPECT_EQ(table.ThrowCards(6, ThrowList(Suit(0, 5, 1))), 0);
  EXPECT_EQ(table.ThrowCards(1, std::vector<int32_t>{}), 0);
  EXPECT_EQ(table.CountHandTiles(1), before);
  EXPECT_EQ(table.GetTileState(Suit(0, 5, 1)), kTileHeld);
  EXPECT_EQ(table.DrawTile(4), -1);
  EXPECT_EQ(table.DrawGangTile(-1), -1);
  EXPECT_EQ(table.GetClaimOptions(8, kX, nullptr, 0xF), 0);
  std::vector<int32_t> small(kChairMeldsWords - 1);
  EXPECT_EQ(table.FillChairMelds(small), 0);
}

// Lets a test fill a chair's lists past what one round can hold.
class CrowdedTable : public CMJTableEx {
 public:
  using CMJTableEx::CMJTableEx;
  void Crowd(int32_t chair) {
    for (int32_t i = 0; i < 50; ++i) thrown_[chair].push_back(i);
    for (int32_t i = 0; i < 9; ++i) melds_[chair][kPengs].push_back(MJMeld{{i, i, i, -1}, 0, 0, 0});
  }
};

TEST(Claims, ChairMeldsRecordKeepsEachChairInItsSlots) {
  auto t = MakeGameTable<CrowdedTable>();
  t.table->Crowd(1);
  std::vector<int32_t> record(kChairMeldsWords, 123);
  ASSERT_EQ(t.table->FillChairMelds(record), 1);
  const int32_t pengBlock = kMJChairs * kMeldsPerKind * kMeldWords;
  EXPECT_EQ(record[pengBlock + 1], kMeldsPerKind);            // chair 1's peng count, capped
  EXPECT_EQ(record[2 * kMeldsPerKind * kMeldWords], -1);      // chair 2's first peng slot untouched
  const int32_t thrownStart = 5 * (pengBlock + kMJChairs);
  EXPECT_EQ(record[thrownStart + kThrownPerChair + 35], 35);  // chair 1's last thrown slot
  EXPECT_EQ(record[thrownStart + 2 * kThrownPerChair], -1);   // chair 2's first thrown slot
  EXPECT_EQ(record[thrownStart + kMJChairs * kThrownPerChair + 1], kThrownPerChair);
}

}  // namespace
