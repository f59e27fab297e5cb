// A table that does not wait for the deal to be shown plays on while the
// dice still roll: the deal that follows shows the hands as that play left
// them, not as they were dealt.
#include <gtest/gtest.h>

#include "tests/game/support/qorv_scene_fixture.h"
#include "tests/mjtable/support/hand_counts.h"

namespace qorv_test {
namespace {

constexpr int32_t kDealer = 1;
constexpr int32_t kThrown = 72;
constexpr int kDealtToOthers = 13;

class PlayBeforeTheDeal : public QorvSceneTest {
 protected:
  void SetUp() override { Open({1024, 768}); }
  int StandingShown(int view) { return mj_test::StandingTiles(scene, view); }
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

}  // namespace
}  // namespace qorv_test
