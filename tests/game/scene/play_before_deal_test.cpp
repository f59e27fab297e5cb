// A table that does not wait for the deal to be shown plays on while the
// dice still roll: the deal that follows shows the hands as that play left
// them, not as they were dealt, and an offer made meanwhile waits for the
// deal's end with the time its window has left.
#include <gtest/gtest.h>

#include "engine/core/control.h"
#include "engine/core/entity.h"
#include "tests/game/support/qorv_scene_fixture.h"
#include "tests/mjtable/support/hand_counts.h"

namespace qorv_test {
namespace {

constexpr int32_t kDealer = 1;
constexpr int32_t kThrown = 72;
constexpr int kDealtToOthers = 13;
constexpr uint32_t kPengBit = 0x1, kPassBit = 0x20;
constexpr int kButtons = 5;  // chows allowed
// The dice, the deal seat by seat and the flowers' turn: a little over 4 s.
constexpr uint32_t kWholeDealMs = 4500;

class PlayBeforeTheDeal : public QorvSceneTest {
 protected:
  void SetUp() override { Open({1024, 768}); }
  int StandingShown(int view) { return mj_test::StandingTiles(scene, view); }
  const Entity* ButtonEntity(int index) {
    Control* c = scene.Entities().GetControl(scene.OperationControlId(index));
    return c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
  }
  int ButtonsShown() {
    int shown = 0;
    for (int i = kOfferPeng; i <= kOfferPass; ++i) shown += ButtonEntity(i) && ButtonEntity(i)->IsVisible();
    return shown;
  }
};

TEST_F(PlayBeforeTheDeal, TheDealersThrowDuringTheDiceLeavesItThirteenTiles) {
  QorvHand hand;
  hand.dealer = kDealer;
  hand.current = kDealer;
  hand.own = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 108, 115};
  ASSERT_TRUE(info.SetHandData(hand.Record().bytes()));
  scene.OnNewHandData();
  Discard(kDealer, kThrown, 0);  // the dice have not stopped yet
  Frames(kDealMs);
  scene.HideDice();
  scene.RefreshAfterResume();
  Frames(kSortSweepMs);

  const int dealer = scene.ChairToViewPos(kDealer);
  EXPECT_FALSE(scene.GetTileRecord(kAreaHandStanding, dealer, 0)->bVisible) << "the thrown tile stands again";
  EXPECT_EQ(StandingShown(dealer), kDealtToOthers);
  EXPECT_EQ(scene.GetTileRecord(kAreaThrownMark, dealer, 0)->nCode, kThrown);
  for (int chair = 0; chair < 4; ++chair) {
    if (chair == kDealer) continue;
    EXPECT_EQ(StandingShown(scene.ChairToViewPos(chair)), kDealtToOthers) << chair;
  }
}

// The dealer's throw offers the own seat a pong while the dice still roll
// (the own seat plays next). No button stands while the deal is shown; at
// its end the set stands in its row above the own hand, with the seconds
// the window has left: the deal took four and more of them. A window whose
// time is over by then offers nothing.
TEST_F(PlayBeforeTheDeal, AnOfferDuringTheDiceWaitsForTheDealsEndWithTheTimeLeft) {
  struct Case {
    int32_t claim_seconds;
    int left;  // on the clock at the deal's end; 0: the offer is gone
  };
  const Case cases[] = {{8, 4}, {5, 1}, {4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.claim_seconds);
    QorvHand hand;
    hand.dealer = kDealer;
    hand.current = kDealer;
    hand.status = CMJGameInfo::kHandRunning;
    hand.claim_seconds = c.claim_seconds;
    hand.own = {0, 10, 20, 30, 40, 50, 60, 81, 90, 100, 108, 115, 120};
    ASSERT_TRUE(info.SetHandData(hand.Record().bytes()));
    scene.OnNewHandData();
    Discard(kDealer, kThrown, kPengBit | kPassBit);
    Frames(kDealMs);
    ASSERT_FALSE(scene.Clock().bVisible) << "the deal is over";
    EXPECT_TRUE(scene.IsOperationButtonOn(kOfferPass)) << "the offer is kept";
    EXPECT_EQ(ButtonsShown(), 0) << "a button stood while the deal was shown";
    Frames(kWholeDealMs - kDealMs);
    ASSERT_TRUE(scene.Clock().bVisible) << "the deal never ended";

    EXPECT_EQ(ButtonsShown(), c.left ? kButtons : 0);
    EXPECT_EQ(scene.IsOperationButtonOn(kOfferPass), c.left ? 1 : 0);
    if (!c.left) continue;
    EXPECT_EQ(scene.GetClockSeconds(), c.left);
    const RECT own = scene.GetHandAreaRect(kMJViewOwn);
    const int32_t row = ButtonEntity(kOfferPass)->GetY();
    for (int i = kOfferPeng; i <= kOfferPass; ++i) {
      const Entity& e = *ButtonEntity(i);
      EXPECT_EQ(e.GetY(), row) << i;
      EXPECT_LT(e.GetY() + CMJScene::kButtonCell / 2, own.top) << i;
      EXPECT_GT(e.GetX() - CMJScene::kButtonCell / 2, own.left) << i;
    }
    EXPECT_LT(ButtonEntity(kOfferPass)->GetX(), ButtonEntity(kOfferChi)->GetX());
  }
}

}  // namespace
}  // namespace qorv_test
