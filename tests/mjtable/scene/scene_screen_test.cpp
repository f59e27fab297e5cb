// The engine-drawn table on the headless display with our own art: the
// full wall, the own hand, melds, discards, the pool of bindings, checked at
// computed rectangles at both screen sizes.
#include <gtest/gtest.h>
#include <png.h>


#include "mjtable/scene/tile_codes.h"
#include "tests/mjtable/support/art_scene.h"

namespace mj_test {
namespace {

class SceneScreen : public ArtSceneTest, public ::testing::WithParamInterface<SIZE> {
 protected:
  void SetUp() override { Open(GetParam()); }

  // A hand in play: the own fourteen tiles, a pong on the left seat, a few
  // discards on every seat and some tiles gone from the wall.
  void LayOutAHand() {
    MJTileRecord* own = scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
    const int32_t codes[14] = {33, 5, 40, 76, 2, 11, 129, 60, 61, 100, 115, 31, 70, 90};
    for (int i = 0; i < 14; ++i) {
      own[i].nCode = codes[i];
      own[i].bVisible = 1;
    }
    scene.SortHandRange(kMJViewOwn, 1, 13);
    for (int v = 0; v < 3; ++v)
      for (int i = 1; i < 14; ++i) scene.GetTileRecord(kAreaHandStanding, v, i)->bVisible = 1;
    MJMeldFields pong;
    pong.nMeldChair = 1;
    pong.nSourceChair = 2;
    pong.nClaimed = 45;
    pong.nHand[0] = 54;
    pong.nHand[1] = 63;
    scene.AddPengMeld(kMJViewLeft, pong);
    for (int v = 0; v < 4; ++v)
      for (int k = 0; k < 12; ++k) scene.AddDiscard(v, (v * 13 + k * 7) % 136);
    for (int p = 40; p < 53; ++p) scene.HideWallPosition(p);
    scene.RedrawPart(kRedrawAll);
  }

};

TEST_P(SceneScreen, FullWallAndEmptyTableAfterStart) {
  scene.RedrawPart(kRedrawAll);
  Frame();
  Save("wall_" + std::to_string(screen.cx) + ".png");
  // Every one of the 136 positions is drawn, from the fixed pool.
  EXPECT_EQ(scene.CountBindingsInUse(), 136);
  for (int v = 0; v < 4; ++v) {
    const RECT side = scene.GetWallSideRect(v);
    EXPECT_EQ(scene.GetSideStackCount(v), 17);
    const Rgb c = At((side.left + side.right) / 2, (side.top + side.bottom) / 2);
    const Rgb cloth = At(side.left - 40 + (v == kMJViewRight ? 80 : 0), (side.top + side.bottom) / 2 + 60);
    EXPECT_FALSE(c.r == cloth.r && c.g == cloth.g && c.b == cloth.b) << "side " << v;
  }
  // The label box in the centre holds no tile.
  const RECT label = scene.GetSeatLabelRect();
  EXPECT_LT(LightShare(label), 0.05);
}

TEST_P(SceneScreen, OwnHandMeldsAndDiscardsAtTheirRectangles) {
  LayOutAHand();
  Frame();
  Save("hand_" + std::to_string(screen.cx) + ".png");
  EXPECT_TRUE(scene.log.empty()) << scene.log.front();
  EXPECT_LE(scene.CountBindingsInUse(), CMJScene::kBindingCount - 1);
  EXPECT_EQ(scene.CountControlsInUse(), 14);

  const bool small = screen.cx <= 800;
  const int w = small ? 42 : 54, h = small ? 60 : 77;
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  // Fourteen faces side by side, the wild tiles at the left end.
  for (int i = 0; i < 14; ++i) {
    const MJTileRecord& r = *scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    const RECT tile{area.left + r.nX, area.top + r.nY, area.left + r.nX + w, area.top + r.nY + h};
    EXPECT_EQ(tile.right - tile.left, w);
    EXPECT_GT(LightShare(tile), 0.3) << "own tile " << i;
  }
  EXPECT_EQ(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 13)->nCode, 115);  // leftmost: wild
  EXPECT_EQ(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 12)->nCode, 129);
  int last = 1000;
  for (int i = 1; i <= 11; ++i) {
    const int index = mj_tiles::Index(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i)->nCode);
    EXPECT_LE(index, last) << i;
    last = index;
  }
  // The left seat's pong lies at the far end of its row, face up.
  const RECT left = scene.GetHandAreaRect(kMJViewLeft);
  const MJTileRecord& meld = *scene.GetTileRecord(kAreaHandStanding, kMJViewLeft, 17);
  const RECT meld_tile{left.left + meld.nX + 2, left.top + meld.nY + 2, left.left + meld.nX + 31,
                       left.top + meld.nY + 20};
  EXPECT_GT(LightShare(meld_tile), 0.3);
  // Discards: the first row of each seat shows faces.
  for (int v = 0; v < 4; ++v) {
    const RECT d = scene.GetDiscardAreaRect(v);
    const MJTileRecord& first = *scene.GetTileRecord(kAreaDiscards, v, 0);
    const RECT face{d.left + first.nX + 3, d.top + first.nY + 3, d.left + first.nX + 18, d.top + first.nY + 18};
    EXPECT_GT(LightShare(face), 0.3) << "discards of view " << v;
  }
  // Taken wall positions leave the cloth showing.
  const RECT gone = scene.GetWallTileRect(44);
  EXPECT_LT(LightShare(gone), 0.05);
}

TEST_P(SceneScreen, RedrawAfterChangesNeverExhaustsThePool) {
  LayOutAHand();
  for (int round = 0; round < 20; ++round) {
    // Every own tile changes face and every wall stack is hidden and shown.
    for (int i = 1; i < 14; ++i) scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i)->nCode = (round * 14 + i) % 136;
    scene.SetWallVisible(round % 2);
    scene.RedrawPart(kRedrawAll);
  }
  Frame();
  EXPECT_TRUE(scene.log.empty());
  EXPECT_EQ(scene.CountControlsInUse(), 14);
  scene.ResetTable();
  EXPECT_EQ(scene.CountBindingsInUse(), 0);
  EXPECT_EQ(scene.CountControlsInUse(), 0);
}

TEST_P(SceneScreen, ClockAndLabelBoxInTheCentre) {
  info.SetWord(14, int32_t(CMJGameInfo::kHandRunning | CMJGameInfo::kOwnTurnOpen));
  info.SetWord(13, 0);  // the own chair acts
  info.SetWord(18, 15);
  info.SetWord(10, 5);  // points stake
  LayOutAHand();
  scene.StartTurnClock();
  scene.RedrawPart(kRedrawAll);
  Frame();
  Save("centre_" + std::to_string(screen.cx) + ".png");
  const RECT clock_rect = scene.GetClockRect();
  const RECT label = scene.GetSeatLabelRect();
  EXPECT_EQ(clock_rect.left, label.left + 10);
  EXPECT_GT(LightShare(clock_rect), 0.5);
  // The stake's yellow text stands in the box beside the clock.
  const RECT box = scene.GetLabelAreaRect();
  EXPECT_EQ(box.left, clock_rect.right + 10);
  int yellow = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      const Rgb c = At(x, y);
      yellow += c.r > 180 && c.g > 180 && c.b < 90;
    }
  EXPECT_GT(yellow, 20);
  // East marks the dealer (the own seat here), south the seat after it.
  const POINT east = scene.GetSeatAnchor(kMJViewOwn);
  const Entity* mark = scene.Entities().GetEntity(scene.WindMarkEntity(0));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->GetX(), east.x);
  EXPECT_EQ(mark->GetY(), east.y);
  EXPECT_EQ(scene.Entities().GetEntity(scene.WindMarkEntity(1))->GetX(), scene.GetSeatAnchor(kMJViewRight).x);
}

INSTANTIATE_TEST_SUITE_P(Screens, SceneScreen, ::testing::Values(SIZE{1024, 768}, SIZE{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

}  // namespace
}  // namespace mj_test
