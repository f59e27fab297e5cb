// The own hand as the mouse meets it on the game's table: a chow choice
// that outlives its claim window is given up with the window, and a click
// made after the hand was laid out again, without a move, throws the tile
// under the pointer.
#include <gtest/gtest.h>

#include "engine/core/control.h"
#include "engine/input/pointer_input.h"
#include "engine/render/render_surface.h"
#include "tests/game/support/qorv_scene_fixture.h"
#include "tests/mjtable/support/action_table.h"

namespace qorv_test {
namespace {

using namespace mj_request;

constexpr uint32_t kChiBit = 0x4, kPassBit = 0x20;
constexpr int kOwnClock = 2 * kMJViewOwn;

class OwnHandClicks : public QorvSceneTest {
 protected:
  void SetUp() override {
    Open({1024, 768});
    ConnectServer();
  }
  int RecordOf(int32_t code) {
    for (int i = 0; i < scene.GetHandCapacity(); ++i)
      if (Own(i).bVisible && Own(i).bStanding && Own(i).nCode == code) return i;
    return -1;
  }
  POINT TileCentre(int record) {
    const RECT area = scene.GetHandAreaRect(kMJViewOwn);
    return {area.left + Own(record).nX + scene.Metrics().nOwnWidth / 2,
            area.top + Own(record).nY + scene.Metrics().nOwnHeight / 2};
  }
  POINT ButtonCentre(int index) {
    Control* c = scene.Entities().GetControl(scene.OperationControlId(index));
    Entity* e = c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
    return e ? POINT{e->GetX(), e->GetY()} : POINT{-1, -1};
  }
  void MoveTo(POINT p) {
    scene.OnMouseMove(0, p.x, p.y);
    Frames(50);
  }
  // A press and release where the pointer rests.
  void ClickHere() {
    scene.OnLButtonDown(1, 0, 0);
    Frames(50);
    scene.OnLButtonUp(0, 0, 0);
    Frames(100);
  }
  void Click(POINT p) {
    MoveTo(p);
    ClickHere();
  }
  const Entity* EntityOf(int record) { return scene.Entities().GetEntity(scene.TileEntityId(Own(record).nObject)); }
  int32_t OwnThrown() {
    return scene.IsThrownMarkVisible(kMJViewOwn) ? scene.GetTileRecord(kAreaThrownMark, kMJViewOwn, 0)->nCode : -1;
  }
};

TEST_F(OwnHandClicks, AChowChoiceEndsWithItsClaimWindowAndTheHandIsWholeAgain) {
  // 4m 5m 7m make a chow on the 6m three ways: the choice needs two picks.
  StartSecondChairDeals({3, 4, 6, 20, 40, 50, 60, 70, 80, 90, 100, 44, 108});
  // Chair 1 throws the 6m, offered to the own chow; the clock turns to the own seat.
  Discard(1, 5, kChiBit | kPassBit);
  ASSERT_EQ(scene.ZQ_GetPointTo(), kOwnClock);
  Frames(200);
  Click(ButtonCentre(kOfferChi));
  ASSERT_EQ(scene.GetOperationState(), 3);
  Click(TileCentre(RecordOf(3)));
  ASSERT_TRUE(Own(RecordOf(3)).bSelected);
  MoveTo({TileCentre(0).x, 300});  // off the hand, where no hover lifts a tile

  // The own clock runs out first: the draw it asks for is refused while
  // the table still waits out its grace.
  Reply(kDrawTile, 229101);
  scene.SetClockSeconds(1);
  scene.OnTimer(CMJScene::kTickTimer);
  Frames(500);
  EXPECT_EQ(scene.GetOperationState(), 0);
  EXPECT_FALSE(Own(RecordOf(3)).bSelected);
  EXPECT_EQ(EntityOf(RecordOf(3))->GetY(), scene.GetRestingTileY()) << "the first pick stays raised";
  // The second pick comes late: it chooses nothing any more.
  Click(TileCentre(RecordOf(4)));
  EXPECT_FALSE(Own(RecordOf(4)).bSelected);
  MoveTo({TileCentre(0).x, 300});
  // Then the table says the own draw is due.
  Reply(kDrawTile, kReplyOk, mj_test::TileAnswer(30, 61, 0));
  scene.OnActionTimeout({});
  Frames(1000);
  EXPECT_EQ(scene.GetOperationState(), 0);
  EXPECT_EQ(scene.GetOperationButtonFrame(kOfferChi), CMJScene::kFrameChi) << "the chow button still says 消";
  ASSERT_TRUE(scene.HasDrawnTile(kMJViewOwn));
  const int32_t resting = scene.GetRestingTileY();
  int standing = 0;
  for (int i = 0; i < scene.GetHandSize(); ++i) {
    if (!Own(i).bVisible || !Own(i).bStanding) continue;
    ++standing;
    EXPECT_FALSE(Own(i).bSelected || Own(i).bLocked) << "record " << i;
    const Entity* e = EntityOf(i);
    ASSERT_TRUE(e && e->IsVisible()) << "record " << i << " is not drawn";
    EXPECT_EQ(e->GetY(), resting) << "record " << i << " stays raised";
  }
  EXPECT_EQ(standing, 14);

  // The second pick of the old choice is now a plain throw of that tile.
  Reply(kThrowTile, kReplyOk);
  Click(TileCentre(RecordOf(4)));
  EXPECT_EQ(OwnThrown(), 4);
}

TEST_F(OwnHandClicks, AClickAfterTheHandWasLaidOutAgainThrowsTheTileUnderThePointer) {
  StartSecondChairDeals({3, 4, 6, 20, 40, 50, 60, 70, 80, 90, 100, 44, 108});
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), kOwnClock);
  // The pointer comes to rest on a tile; the own draw comes, a tile right
  // of the pointer is thrown and the next draw comes: the tiles under the
  // resting pointer change twice, and the press comes without a move.
  const POINT rest = TileCentre(RecordOf(70));
  MoveTo(rest);
  Reply(kDrawTile, kReplyOk, mj_test::TileAnswer(1, 61, 0));
  ASSERT_EQ(scene.ExecuteDraw(), 1);
  Frames(1000);
  Reply(kThrowTile, kReplyOk);
  ASSERT_EQ(scene.ExecuteThrow(RecordOf(80)), 1);
  Frames(1000);
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), kOwnClock);
  Reply(kDrawTile, kReplyOk, mj_test::TileAnswer(2, 62, 0));
  ASSERT_EQ(scene.ExecuteDraw(), 1);
  Frames(1000);
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  int under = -1;
  for (int i = 0; i < scene.GetHandSize(); ++i)
    if (Own(i).bVisible && Own(i).bStanding && rest.x >= area.left + Own(i).nX &&
        rest.x < area.left + Own(i).nX + scene.Metrics().nOwnWidth)
      under = i;
  ASSERT_GE(under, 0);
  const int32_t expected = Own(under).nCode;
  ASSERT_NE(expected, 70) << "the hand did not move under the pointer";
  EXPECT_EQ(uint32_t(scene.GetRootEntityInfo().words[input_word::kHovered]),
            scene.Entities().GetRenderSurface()->HitTest(rest.x, rest.y))
      << "the hovered entity is not the one under the pointer";
  ClickHere();
  EXPECT_EQ(OwnThrown(), expected);
}

}  // namespace
}  // namespace qorv_test
