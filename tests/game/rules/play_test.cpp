// Play rules through scripted throws: the 飘 lock and the piao chair, the
// chi restriction, claim offers and ranks, kong replacements beside the
// wild indicator, and requests with values out of range.
#include <gtest/gtest.h>

#include "rule_fixture.h"

namespace {

// Banker 0, dice 3 + 4: break 48, the indicator (a 5: wild kind 5) at 20,
// draws from 101. Play passes 0 -> 3 -> 2 -> 1.
class PiaoRound : public ::testing::Test {
 protected:
  void SetUp() override {
    t_ = MakeRule();
    IdAllocator ids;
    hands_ = {ids.Hand({5, 4, 4, 4, 27, 27, 1, 2, 3, 11, 12, 13, 21, 22}),
              ids.Hand({24, 24, 6, 7, 17, 17, 18, 19, 28, 29, 34, 35, 37}),
              ids.Hand({6, 7, 9, 11, 12, 13, 14, 15, 16, 25, 26, 31, 32}),
              ids.Hand({2, 3, 4, 9, 14, 15, 16, 32, 32, 33, 34, 35, 36})};
    indicator_ = ids.Next(5);
    draws_ = {ids.Next(24), ids.Next(27), ids.Next(19), ids.Next(37)};
    DealRule(t_, {3, 4}, 0, hands_,
             {{20, indicator_}, {101, draws_[0]}, {102, draws_[1]}, {103, draws_[2]}, {104, draws_[3]}});
    ASSERT_EQ(t_->GetJokerId(), indicator_);
  }

  // The server's order: validate, throw, open claims, pass the turn.
  int32_t Throw(int32_t chair, int32_t id) {
    std::array<int32_t, 64> out{};
    if (!t_->ValidateThrow(chair, ThrowList(id), 0, 0, out)) return 0;
    EXPECT_EQ(t_->ThrowCards(chair, out), 1);
    t_->AfterThrowStatus();
    t_->PassTurn();
    EXPECT_TRUE(TilesConserved(*t_));
    return 1;
  }
  // Nobody claims: the window runs out and the next chair draws.
  int32_t Draw(int32_t chair) {
    t_.clock->Advance(9500);
    EXPECT_EQ(t_->CanProceedAfterThrow(chair), 1);
    const int32_t pos = t_->DrawTile(chair);
    t_->CloseClaims();
    return pos;
  }
  std::array<int32_t, 4> Options() {
    return {t_->GetClaimOptionsOf(0), t_->GetClaimOptionsOf(1), t_->GetClaimOptionsOf(2),
            t_->GetClaimOptionsOf(3)};
  }

  RuleUnderTest t_;
  std::array<std::vector<int32_t>, 4> hands_;
  int32_t indicator_ = -1;
  std::array<int32_t, 4> draws_{};
};

TEST_F(PiaoRound, TheLockForcesTheDrawnTileAndThePiaoChairAloneMayMeld) {
  const int32_t wild = hands_[0][0];
  ASSERT_TRUE(t_->IsJokerTile(wild));
  ASSERT_EQ(Throw(0, wild), 1);
  EXPECT_EQ(t_->GetPiaoLock(), 1);
  EXPECT_EQ(t_->GetPiaoChair(), 0);
  EXPECT_EQ(t_->GetPiaoRun(0), 1);
  EXPECT_EQ(Options(), (std::array<int32_t, 4>{}));

  // Chair 3 draws and must throw what it drew; anything else is refused,
  // logged, and changes nothing.
  EXPECT_EQ(Draw(3), 101);
  const TableSnapshotRecord before = t_->MakeSnapshot(3, 0);
  EXPECT_EQ(Throw(3, hands_[3][0]), 0);
  ASSERT_EQ(t_.log->size(), 1u);
  EXPECT_NE(t_.log->back().find("财顠抓张打张"), std::string::npos);
  EXPECT_NE(t_.log->back().find("chair 3"), std::string::npos);
  EXPECT_EQ(t_->MakeSnapshot(3, 0).bytes(), before.bytes());
  ASSERT_EQ(Throw(3, draws_[0]), 1);
  // Chair 1 holds two of the tile but no chair other than the piao chair
  // may meld while it is set; a peng it asks for anyway is refused.
  EXPECT_EQ(Options(), (std::array<int32_t, 4>{}));
  EXPECT_EQ(t_->ValidatePeng(Claim(1, 3, draws_[0], hands_[1][0], hands_[1][1])), 0);

  EXPECT_EQ(Draw(2), 102);
  ASSERT_EQ(Throw(2, draws_[1]), 1);
  // The piao chair itself is offered its peng.
  EXPECT_EQ(Options(), (std::array<int32_t, 4>{kClaimPeng, 0, 0, 0}));
  EXPECT_EQ(t_->PassClaim(Claim(0, 2, draws_[1])), 1);

  // Chair 1 plays just before the piao chair: still bound by the lock, and
  // its discard ends it.
  EXPECT_EQ(Draw(1), 103);
  EXPECT_EQ(Throw(1, hands_[1][2]), 0);
  ASSERT_EQ(Throw(1, draws_[2]), 1);
  EXPECT_EQ(t_->GetPiaoLock(), 0);
  EXPECT_EQ(t_->GetPiaoChair(), 0);

  // The piao chair throws a tile that is not wild: 飘 is over and claims
  // open again. The discarder itself is offered nothing on its own tile,
  // though it holds two more of it.
  EXPECT_EQ(Draw(0), 104);
  const int32_t four = hands_[0][1];
  ASSERT_EQ(Throw(0, four), 1);
  EXPECT_EQ(t_->GetPiaoChair(), -1);
  EXPECT_EQ(t_->GetPiaoRun(0), 0);
  EXPECT_EQ(Options(), (std::array<int32_t, 4>{0, 0, 0, kClaimChi}));
  EXPECT_EQ(t_->IsAnswered(0), 1);

  // Chair 3 chis 2-3 with the 4, and may not throw its own 4 next.
  const MJClaimRequest chi = Claim(3, 0, four, hands_[3][0], hands_[3][1]);
  ASSERT_EQ(t_->ValidateChi(chi), 1);
  EXPECT_EQ(t_->MustWaitChi(chi), 0);
  t_->OnChi(chi);
  EXPECT_EQ(t_->GetLastChowedTile(3), four);
  EXPECT_TRUE(TilesConserved(*t_));
  MJThrowRequest autoThrow;
  autoThrow.nChair = 3;
  t_->MakeAutoThrow(autoThrow);
  EXPECT_NE(MJ_CalcIndex(autoThrow.nIds[0], 0), 4);
  EXPECT_EQ(Throw(3, hands_[3][2]), 0);
  EXPECT_NE(t_.log->back().find("不能吃张打张"), std::string::npos);
  ASSERT_EQ(Throw(3, hands_[3][3]), 1);
  EXPECT_EQ(t_->GetLastChowedTile(3), -1);
}

TEST_F(PiaoRound, AutomaticThrowUnderTheLockIsTheDrawnTile) {
  ASSERT_EQ(Throw(0, hands_[0][0]), 1);
  EXPECT_EQ(Draw(3), 101);
  MJThrowRequest request;
  request.nChair = 3;
  EXPECT_EQ(t_->MakeAutoThrow(request), 1);
  EXPECT_EQ(request.nIds[0], draws_[0]);
  EXPECT_EQ(request.nIds[1], -1);
  EXPECT_EQ(request.nAuto, 1);
  EXPECT_EQ(request.nCount, 1);
}

TEST(ClaimRules, NoPengOnAKindSeenSinceTheChairsOwnLastDiscard) {
  RuleUnderTest t = MakeRule();
  IdAllocator ids;
  const std::array<std::vector<int32_t>, 4> hands = {
      ids.Hand({5, 4, 4, 4, 27, 27, 1, 2, 3, 11, 12, 13, 21, 22}),
      ids.Hand({24, 24, 6, 7, 17, 17, 18, 19, 28, 29, 34, 35, 37}),
      ids.Hand({6, 7, 9, 11, 12, 13, 14, 15, 16, 25, 26, 31, 32}),
      ids.Hand({2, 3, 4, 9, 14, 15, 16, 32, 32, 33, 34, 35, 36})};
  const int32_t indicator = ids.Next(5), first = ids.Next(24), second = ids.Next(24);
  DealRule(t, {3, 4}, 0, hands, {{20, indicator}, {101, first}, {102, second}});
  std::array<int32_t, 64> out{};
  auto throwTile = [&](int32_t chair, int32_t id) {
    ASSERT_EQ(t->ValidateThrow(chair, ThrowList(id), 0, 0, out), 1);
    ASSERT_EQ(t->ThrowCards(chair, out), 1);
    t->AfterThrowStatus();
    t->PassTurn();
  };
  auto drawNext = [&](int32_t chair) {
    t.clock->Advance(9500);
    ASSERT_GE(t->DrawTile(chair), 0);
    t->CloseClaims();
  };
  throwTile(0, hands[0][6]);
  drawNext(3);
  throwTile(3, first);
  EXPECT_EQ(t->GetClaimOptionsOf(1), kClaimPeng);  // chair 1 lets it pass
  t->PassClaim(Claim(1, 3, first));
  EXPECT_EQ(t->IsAnswered(1), 1);
  EXPECT_EQ(t->PassClaim(Claim(1, 3, first)), 0);  // answered once only
  drawNext(2);
  throwTile(2, second);
  // Chair 1 has seen a 24 go by since its own last discard.
  EXPECT_EQ(t->GetClaimOptionsOf(1), 0);
  EXPECT_EQ(t->ValidatePeng(Claim(1, 2, second, hands[1][0], hands[1][1])), 0);
}

TEST(ClaimRules, PriorityByOptionAndDistance) {
  CQorvTableRule rule;
  const struct { int32_t claimer, discarder, options, want; } cases[] = {
      {3, 0, kClaimHu, 399}, {2, 0, kClaimHu, 398}, {1, 0, kClaimHu, 397},
      {3, 0, kClaimGang | kClaimPeng, 299}, {1, 2, kClaimPeng, 199}, {2, 3, kClaimChi, 99},
      {0, 0, kClaimPeng, 200}, {1, 0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rule.ClaimPriority(c.claimer, c.discarder, c.options), c.want)
        << c.claimer << " " << c.discarder << " " << c.options;
  // Hu outranks peng whatever the seats.
  EXPECT_GT(rule.ClaimPriority(1, 0, kClaimHu), rule.ClaimPriority(3, 0, kClaimPeng));
}

TEST(ClaimRules, HuOnADiscardOnlyWithOneTileLeftOrOnTheBankersFirstDiscard) {
  RuleProbe rule;
  rule.SetWild(IdOf(5));
  rule.SetBankerChair(0);
  rule.SetHand(1, Counts({31}));
  EXPECT_EQ(rule.CanClaimHu(1, IdOf(31, 1)), 1);
  EXPECT_EQ(rule.CanClaimHu(1, IdOf(5, 1)), 0);  // never on a wild tile
  rule.SetHand(1, Counts({5}));
  EXPECT_EQ(rule.CanClaimHu(1, IdOf(31, 1)), 0);  // the one tile left is wild
  // A full hand that waits on 7: only on the banker's first discard.
  rule.SetHand(2, Counts({7, 11, 12, 13, 14, 15, 16, 21, 22, 23, 31, 31, 31}));
  EXPECT_EQ(rule.CanClaimHu(2, IdOf(7, 1)), 0);
  rule.AddDiscard(0, IdOf(7, 1));
  EXPECT_EQ(rule.CanClaimHu(2, IdOf(7, 1)), 1);
  rule.SetDraws(2, 1);
  EXPECT_EQ(rule.CanClaimHu(2, IdOf(7, 1)), 0);
  // Waiting with a wild tile, the win would be 靠响: no 地胡 claim.
  rule.SetDraws(2, 0);
  rule.SetHand(2, Counts({5, 11, 12, 13, 14, 15, 16, 21, 22, 23, 31, 31, 31}));
  EXPECT_EQ(rule.CanClaimHu(2, IdOf(7, 1)), 0);
}

TEST(KongReplacement, StepsOverTheIndicatorAndKeepsEveryTile) {
  // Dice 1 + 1: the indicator lies 8 before the break, where the seventh
  // replacement would be drawn.
  RuleUnderTest t = MakeRule();
  DealRule(t, {1, 1}, 1, {});
  const int32_t breakAt = t->GetBreakPosition();
  ASSERT_EQ(t->GetJokerPosition(), (breakAt + 128) % 136);
  t->SetReplacementCount(6);
  const int32_t indicatorId = t->GetJokerId();
  const int32_t expected = t->GetWall()[size_t((breakAt - 7 + 136) % 136)].nId;
  EXPECT_EQ(t->DrawGangTile(2), expected);
  EXPECT_EQ(t->GetLastDrawnTile(), expected);
  EXPECT_EQ(t->GetReplacementCount(), 8);
  EXPECT_EQ(t->GetTileState(indicatorId), kTileInWall);
  // The next replacement continues behind the indicator.
  const int32_t after = t->GetWall()[size_t((breakAt - 10 + 136) % 136)].nId;
  EXPECT_EQ(t->DrawGangTile(2), after);
  EXPECT_EQ(t->CountHandTiles(2), 15);
  EXPECT_TRUE(TilesConserved(*t));
}

TEST(HostileRequests, ValuesOutOfRangeAreRefusedAndChangeNothing) {
  RuleUnderTest t = MakeRule();
  DealRule(t, {3, 4}, 0, {});
  const TableSnapshotRecord before = t->MakeSnapshot(0, 0);
  const int32_t held = t->GetFirstHandTile(0);
  const int32_t other = t->GetFirstHandTile(1);
  std::array<int32_t, 64> out{};
  const struct { int32_t chair; std::vector<int32_t> ids; } throws[] = {
      {-1, {held}}, {4, {held}}, {99999, {held}}, {0, {-5}}, {0, {136}}, {0, {1 << 30}},
      {0, {other}}, {0, {held, held}}, {0, {}},
  };
  for (const auto& th : throws) {
    std::vector<int32_t> ids = th.ids;
    ids.resize(64, -1);
    if (th.ids.empty()) ids.clear();
    EXPECT_EQ(t->ValidateThrow(th.chair, ids, 0, 0, out), 0) << th.chair;
    EXPECT_EQ(t->ThrowCards(th.chair, ids), 0);
  }
  for (const MJClaimRequest& r :
       {Claim(-1, 0, held, 1, 2), Claim(1, 9, held, 1, 2), Claim(1, 0, 500, 1, 2), Claim(1, 0, held, -7, 2),
        Claim(1, 0, held, 1, 1000), Claim(7, 7, -1)}) {
    EXPECT_EQ(t->ValidatePeng(r), 0);
    EXPECT_EQ(t->ValidateChi(r), 0);
    EXPECT_EQ(t->ValidateMnGang(r), 0);
    EXPECT_EQ(t->ValidatePnGang(r), 0);
    EXPECT_EQ(t->MustWaitPeng(r), 0);
    EXPECT_EQ(t->MustWaitPnGang(r), 0);
    MJClaimRequest hu = r;
    for (int32_t kind : {1, 2, 4, 0, -1}) {
      hu.nIds[0] = kind;
      hu.nIds[1] = 1;
      EXPECT_EQ(t->ValidateHu(hu), 0);
    }
    std::array<int32_t, 8> robbers{};
    EXPECT_EQ(t->CollectRobGang(r, robbers), 0);
  }
  EXPECT_EQ(t->PassClaim(Claim(9, 0, held)), 0);
  EXPECT_EQ(t->DrawTile(-3), -1);
  EXPECT_EQ(t->DrawGangTile(12), -1);
  EXPECT_EQ(t->CanClaimHu(0, 7777), 0);
  EXPECT_EQ(t->ClaimPriority(-9, 99, kClaimHu), 400);
  MJThrowRequest request;
  request.nChair = 55;
  EXPECT_EQ(t->MakeAutoThrow(request), 1);
  EXPECT_EQ(request.nIds[0], -1);
  EXPECT_EQ(t->MakeSnapshot(0, 0).bytes(), before.bytes());
  EXPECT_TRUE(TilesConserved(*t));
}

}  // namespace
