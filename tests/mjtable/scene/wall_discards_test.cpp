/*
 * Checks the geometry and bookkeeping of the discards and the wall through tile records and
 * rectangles, without drawing a frame. Discard tests throw tiles or rebuild the rows from values
 * in the game info, then read positions, codes and the last used index. Wall tests write the
 * break, indicator and draw counts into the info, apply them, and compare which positions went
 * hidden. Bad input shows in the scene's log, which grows through a test, so its expected sizes
 * are running totals.
 */
#include <gtest/gtest.h>

#include "tests/mjtable/support/record_scene.h"

namespace mj_test {
namespace {

using V = std::vector<int32_t>;

TEST_F(RecordSceneTest, DiscardRowsOfTheOwnSeat) {
  const V want_x = {0, 0, 13, 26};
  const V want_y = {0, 25, 8, 0};
  const V want_layer = {100, 110, 200, 300};
  const int index[] = {0, 10, 20, 29};
  for (int k = 0; k < 4; ++k) {
    const MJTileRecord& r = scene.D(kMJViewOwn, index[k]);
    EXPECT_EQ(r.nX, want_x[size_t(k)]) << index[k];
    EXPECT_EQ(r.nY, want_y[size_t(k)]) << index[k];
    EXPECT_EQ(r.nLayer, want_layer[size_t(k)]) << index[k];
    EXPECT_EQ(r.nFace, kFaceUp);
    EXPECT_FALSE(r.bVisible);
  }
  // Tiles step by 26: index 9 lies at 9 * 26 = 234, and index 35, six steps after index 29 at x
  // 26, at 26 + 6 * 26 = 182.
  EXPECT_EQ(scene.D(kMJViewOwn, 9).nX, 234);
  EXPECT_EQ(scene.D(kMJViewOwn, 35).nX, 182);
}

// Hiding record 1 of three makes a hole that the next throw fills before record 3 is used. Of the
// 40 further throws only 33 find room, in records 3 to 35.
TEST_F(RecordSceneTest, DiscardsFillTheFirstHoleAndStopAtThirtySix) {
  for (int i = 0; i < 3; ++i) scene.AddDiscard(kMJViewTop, 10 + i);
  scene.D(kMJViewTop, 1).bVisible = 0;
  scene.AddDiscard(kMJViewTop, 50);
  EXPECT_EQ(scene.D(kMJViewTop, 1).nCode, 50);
  for (int i = 0; i < 40; ++i) scene.AddDiscard(kMJViewTop, 60);
  EXPECT_EQ(scene.GetLastDiscardIndex(kMJViewTop), 35);
  scene.AddDiscard(4, 1);  // no such seat
}

TEST_F(RecordSceneTest, DiscardAreaKeepsItsGapFromTheWall) {
  const RECT wall = scene.GetWallSideRect(kMJViewLeft);
  EXPECT_EQ(scene.GetDiscardAreaRect(kMJViewLeft).top, wall.top + 30);
  EXPECT_EQ(scene.GetDiscardAreaRect(kMJViewLeft).right, wall.left - 10);
  UseScreen(800, 600);
  // The wall moves with the screen size, so its rectangle is fetched again.
  const RECT small_wall = scene.GetWallSideRect(kMJViewLeft);
  EXPECT_EQ(scene.GetDiscardAreaRect(kMJViewLeft).top, small_wall.top + 22);
  EXPECT_EQ(scene.GetDiscardAreaRect(kMJViewLeft).right, small_wall.left - 2);
}

// Offsets step by 4 per tile and 144 per chair, which gives each chair 36 tiles. The counts follow
// the four lists, at 3440 + 4 * 144 = 4016.
TEST_F(RecordSceneTest, RebuiltDiscardsStopAtTheListEndAndClampTheCount) {
  // Chair 1 sits at view 0, chair 2 at view 1.
  info.SetEx(3440 + 144 * 1 + 0, 5);
  info.SetEx(3440 + 144 * 1 + 4, 6);
  // The -1 ends the list although the count says 3, so only records 0 and 1 are filled.
  info.SetEx(3440 + 144 * 1 + 8, -1);
  info.SetEx(4016 + 4 * 1, 3);
  info.SetEx(3440 + 144 * 2 + 0, 400);  // not a tile
  info.SetEx(4016 + 4 * 2, 1000);
  scene.RebuildDiscardsFromInfo();
  EXPECT_EQ(scene.GetLastDiscardIndex(kMJViewLeft), 1);
  EXPECT_EQ(scene.D(kMJViewLeft, 1).nCode, 6);
  EXPECT_EQ(scene.GetLastDiscardIndex(kMJViewTop), -1);
  EXPECT_EQ(scene.log.size(), 2u);
}

TEST_F(RecordSceneTest, ThrownMarkStandsBetweenHandAndCentre) {
  const RECT hand = scene.GetHandAreaRect(kMJViewOwn);
  const RECT mark = scene.GetThrownMarkRect(kMJViewOwn);
  EXPECT_EQ(mark.bottom, hand.top - 24);
  EXPECT_EQ(mark.bottom - mark.top, 77);
  EXPECT_EQ(mark.left, hand.left + (768 - 54) / 2);
}

class Wall : public RecordSceneTest {
 protected:
  void SetUp() override {
    RecordSceneTest::SetUp();
    scene.tile_count = 136;
    Reset();
  }
  // Positions hidden by applying the game info, in position order.
  V Hidden() {
    // The whole wall is laid out and shown again first, so a test can apply several infos without
    // counting tiles hidden by an earlier one.
    scene.LayoutWall();
    scene.SetWallVisible(1);
    scene.ComputeWallStart();
    V gone;
    for (int p = 0; p < 136; ++p)
      if (!scene.W(p).bVisible) gone.push_back(p);
    return gone;
  }
  // The front draws run from brk up to but not including next, so next equal to brk means none
  // were made.
  void Info(int brk, int indicator, int back, int next) {
    info.SetWord(32, brk);
    info.SetWord(33, indicator);
    info.SetWord(37, back);
    info.SetWord(38, next);
  }
};

TEST_F(Wall, FourSidesOfSeventeenStacksAroundTheOwnChair) {
  int counts[4];
  scene.GetWallStacksPerSide(counts);
  EXPECT_EQ((V(counts, counts + 4)), (V{17, 17, 17, 17}));
  EXPECT_EQ(scene.GetSideFirstIndex(kMJViewOwn), 102);
  EXPECT_EQ(scene.W(102).nView, kMJViewOwn);
  EXPECT_EQ(scene.W(135).nView, kMJViewOwn);
  app.chair = 2;
  EXPECT_EQ(scene.GetSideFirstIndex(kMJViewLeft), 68);  // side 2
  EXPECT_EQ(scene.GetSideFirstIndex(kMJViewOwn), 34);   // side 1
  // 138 tiles make 69 stacks, 4 * 17 + 1, and the odd stack goes to side 0.
  scene.tile_count = 138;
  scene.GetWallStacksPerSide(counts);
  EXPECT_EQ((V(counts, counts + 4)), (V{18, 17, 17, 17}));
}

TEST_F(Wall, StackTilesLieInTheirSideRectangle) {
  for (int p : {0, 1, 33, 34, 70, 101, 102, 135}) {
    const RECT side = scene.GetWallSideRect(scene.W(p).nView);
    const RECT t = scene.GetWallTileRect(p);
    EXPECT_GE(t.left, side.left) << p;
    EXPECT_GE(t.top, side.top) << p;
    EXPECT_LE(t.right, side.right) << p;
    EXPECT_LE(t.bottom, side.bottom) << p;
  }
  EXPECT_EQ(scene.W(0).nLayer, 1400);
  EXPECT_EQ(scene.W(1).nLayer, 1200);  // 200 under its upper tile
  const RECT own = scene.GetWallSideRect(kMJViewOwn);
  EXPECT_EQ(own.right - own.left, 17 * 17);
}

TEST_F(Wall, BackDrawsTakeTheStacksBehindTheBreakAndStepOverTheIndicator) {
  // Back draws move away from the break stack by stack, upper tile first: 38, 39, then 36.
  Info(40, 100, 3, 40);
  EXPECT_EQ(Hidden(), (V{36, 38, 39}));
  // The indicator at 38 stays but uses up one of the three counts, leaving 39 and 36.
  Info(40, 38, 3, 40);
  EXPECT_EQ(Hidden(), (V{36, 39}));
  Info(40, 38, 0, 44);  // front draws up to the next position
  EXPECT_EQ(Hidden(), (V{40, 41, 42, 43}));
  Info(40, 38, 0, 40);
  EXPECT_TRUE(Hidden().empty());
}

TEST_F(Wall, ABackDrawCountASkipJumpsOverStillEnds) {
  // The skip at the indicator advances the count by two: 1 is never met.
  Info(40, 38, 1, 40);
  // Passing 38 and taking 39 spends two counts where only one was given.
  EXPECT_EQ(Hidden(), (V{39}));
  Info(40, 38, 100000, 40);  // far past the wall: clamped and logged
  EXPECT_EQ(Hidden().size(), 135u);  // all but the indicator
  EXPECT_FALSE(scene.log.empty());
}

TEST_F(Wall, BadPositionsFromTheInfoAreLoggedNotUsed) {
  Info(500, 38, 3, 40);
  EXPECT_TRUE(Hidden().empty());
  Info(40, 38, 0, -7);
  EXPECT_TRUE(Hidden().empty());
  EXPECT_EQ(scene.log.size(), 2u);
  scene.HideWallPosition(136);
  EXPECT_EQ(scene.log.size(), 3u);
}

TEST_F(Wall, TheIndicatorTurnsFaceUpAndGetsALargeFrame) {
  Info(40, 38, 0, 40);
  info.SetWord(36, 77);
  // Called only for its effect: applying the info turns the indicator and sets its code.
  Hidden();
  EXPECT_EQ(scene.W(38).nFace, kFaceUp);
  EXPECT_EQ(scene.W(38).nCode, 77);
  const RECT t = scene.GetIndicatorTileRect();
  const RECT big = scene.GetIndicatorLargeRect();
  EXPECT_EQ(big.right - big.left, 54);
  // The edge sums are twice the centres, so a difference of 1 allows half a pixel of rounding.
  EXPECT_LE(std::abs((big.left + big.right) - (t.left + t.right)), 1);
  EXPECT_LE(std::abs((big.top + big.bottom) - (t.top + t.bottom)), 1);
  scene.HideWallPosition(38);
  EXPECT_EQ(scene.GetIndicatorTileRect().right, 0);
  info.SetWord(36, -1);
  Hidden();
  EXPECT_EQ(scene.W(38).nFace, kFaceDown);
}

}  // namespace
}  // namespace mj_test
