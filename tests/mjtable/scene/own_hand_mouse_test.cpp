// The own hand under injected mouse input: hover lift, choice clicks and
// dragging a tile into a new order.
#include <gtest/gtest.h>

#include "tests/mjtable/support/art_scene.h"

namespace mj_test {
namespace {

constexpr uint32_t kRightButton = 0x2;

class OwnHandMouse : public ArtSceneTest {
 protected:
  void SetUp() override {
    Open({1024, 768});
    info.SetWord(34, -1);  // no wild tiles: the order is the plain one
    own = scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
    for (int i = 1; i < 14; ++i) {
      own[i].nCode = 9 * 4 - 4 * i;  // descending codes from record 1
      own[i].bVisible = 1;
    }
    info.SetWord(13, 0);  // the clock points at the own seat
    scene.StartTurnClock();
    scene.RedrawPart(kRedrawAll);
    host.Frame(clock);
  }
  POINT CentreOf(int index) {
    const RECT area = scene.GetHandAreaRect(kMJViewOwn);
    return {area.left + own[index].nX + 27, area.top + own[index].nY + 38};
  }
  const Entity* EntityOf(int index) {
    return scene.Entities().GetEntity(scene.TileEntityId(own[index].nObject));
  }
  void Move(POINT p, uint32_t flags = 0) {
    scene.OnMouseMove(flags, p.x, p.y);
    host.Frame(clock, 30);
  }
  std::vector<int32_t> Codes() {
    std::vector<int32_t> codes;
    for (int i = 1; i < 14; ++i) codes.push_back(own[i].nCode);
    return codes;
  }

  MJTileRecord* own = nullptr;
};

TEST_F(OwnHandMouse, HoverLiftsATileAndLeavingLowersIt) {
  const int resting = scene.GetRestingTileY();
  ASSERT_EQ(EntityOf(5)->GetY(), resting);
  Move(CentreOf(5));
  EXPECT_EQ(EntityOf(5)->GetY(), scene.GetRaisedTileY());
  Move({CentreOf(5).x, 300});
  EXPECT_EQ(EntityOf(5)->GetY(), resting);
}

TEST_F(OwnHandMouse, RightDragMovesATileToANewPlace) {
  const std::vector<int32_t> before = Codes();
  POINT p = CentreOf(2);
  Move(p);
  scene.OnRButtonDown(kRightButton, p.x, p.y);
  host.Frame(clock, 30);
  ASSERT_EQ(scene.DragState().bDragging, 1);
  // Leftward in small steps, to the column of record 9.
  const POINT target = CentreOf(9);
  while (p.x > target.x) {
    p.x = std::max(p.x - 20, target.x);
    Move(p, kRightButton);
  }
  scene.OnRButtonUp(0, p.x, p.y);
  host.Frame(clock, 30);
  Save("dragged.png");
  EXPECT_EQ(scene.DragState().bDragging, 0);
  std::vector<int32_t> want = before;
  const int32_t moved = want[1];
  want.erase(want.begin() + 1);
  want.insert(want.begin() + 8, moved);
  EXPECT_EQ(Codes(), want);
  // Every own tile rests at its place again, the moved one included.
  for (int i = 1; i < 14; ++i) EXPECT_EQ(EntityOf(i)->GetX(), CentreOf(i).x) << i;
}

TEST_F(OwnHandMouse, ChowChoiceRaisesTwoTilesAndSendsThem) {
  scene.SetOperationState(3);
  for (int index : {4, 6}) {
    const POINT p = CentreOf(index);
    Move(p);
    scene.OnLButtonDown(1, p.x, p.y);
    scene.OnLButtonUp(0, p.x, p.y);
    host.Frame(clock, 30);
  }
  ASSERT_EQ(scene.chows.size(), 1u);
  EXPECT_EQ(scene.chows[0], (std::vector<int32_t>{own[4].nCode, own[6].nCode}));
  // A selected tile stays up when the mouse leaves it.
  Move({CentreOf(4).x, 300});
  EXPECT_EQ(EntityOf(4)->GetY(), scene.GetRaisedTileY());
}

}  // namespace
}  // namespace mj_test
