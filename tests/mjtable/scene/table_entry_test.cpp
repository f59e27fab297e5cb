// Coming to the table: a player back in a running hand sees it rebuilt, a
// fresh one gets the start control (and a robot presses it and plays by
// itself), and after a hand the table is cleared for the next.
#include <gtest/gtest.h>

#include "engine/core/control.h"
#include "tests/mjtable/support/art_scene.h"
#include "tests/mjtable/support/hand_counts.h"

namespace mj_test {
namespace {

class TableEntry : public ArtSceneTest {
 protected:
  // A hand running, the own chair's thirteen tiles known to the game info.
  void RunningHand() {
    info.SetWord(14, int32_t(CMJGameInfo::kHandRunning));
    info.SetWord(11, 1);
    info.SetWord(13, 2);
    info.SetWord(18, 15);
    info.SetWord(32, 40);
    info.SetWord(38, 40 + 53 + 6);
    info.chair_values[0] = 13;
    for (size_t i = 0; i < 13; ++i) info.own_tiles[i] = int32_t(4 * i);
    for (size_t i = 13; i < info.own_tiles.size(); ++i) info.own_tiles[i] = -1;
  }
  bool StartShown() {
    const Control* c = scene.Entities().GetControl(scene.StartControlId());
    const Entity* e = c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
    return e && e->IsVisible();
  }
  int OwnStanding() { return mj_test::StandingTiles(scene, kMJViewOwn); }
};

TEST_F(TableEntry, APlayerBackInARunningHandSeesItRebuilt) {
  RunningHand();
  app.CGameApp::SetRejoined(1);
  Open({1024, 768});
  EXPECT_EQ(OwnStanding(), 13);
  // Sorted, the highest index first (record 1 is the rightmost): the nine of the second suit.
  EXPECT_EQ(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 1)->nCode, 44);
  EXPECT_FALSE(scene.GetTileRecord(kAreaWall, 0, 40 + 53)->bVisible);
  EXPECT_TRUE(scene.GetTileRecord(kAreaWall, 0, 40 + 59)->bVisible);
  EXPECT_EQ(scene.Clock().bVisible, 1);
  EXPECT_EQ(scene.ZQ_GetPointTo(), 2 * kMJViewTop);
  EXPECT_FALSE(StartShown());
  EXPECT_EQ(scene.IsHandRunningHere(), 1);
}

TEST_F(TableEntry, AFreshPlayerGetsTheStartControlAndARobotPlaysByItself) {
  Open({1024, 768});
  EXPECT_TRUE(StartShown());
  EXPECT_EQ(OwnStanding(), 0);
  EXPECT_EQ(scene.IsAutoPlayOn(), 0);

  ArtScene robot;
  enginetest::HeadlessHost robot_host;
  robot.ini_path = folder.Write("robot.ini", "[AI]\r\nbn_Robot=1\r\n");
  robot.SetApp(&app);
  ASSERT_EQ(robot_host.Attach(robot), 1);
  robot_host.InitScreen(1024, 768);
  robot_host.Start();
  EXPECT_EQ(robot.IsRobot(), 1);
  EXPECT_EQ(robot.IsAutoPlayOn(), 1);
}

TEST_F(TableEntry, AfterAHandTheTableIsClearedForTheNext) {
  RunningHand();
  app.CGameApp::SetRejoined(1);
  Open({1024, 768});
  ASSERT_EQ(OwnStanding(), 13);
  // Nothing while the hand still runs here, or while the clock's timer runs.
  scene.EnterTable();
  EXPECT_EQ(OwnStanding(), 13);
  scene.ClearHandRunning();
  app.frame.View().tick_id = 10000;
  scene.EnterTable();
  EXPECT_EQ(OwnStanding(), 13);
  app.frame.View().tick_id = 0;
  info.SetWord(14, 0);  // what the hand result leaves in the hand data
  scene.EnterTable();
  EXPECT_EQ(OwnStanding(), 0);
  EXPECT_EQ(scene.Clock().bVisible, 0);
  EXPECT_FALSE(scene.Entities().GetEntity(scene.ClockFaceEntity())->IsVisible());
  EXPECT_FALSE(scene.Entities().GetEntity(scene.LabelPlaneEntity())->IsVisible());
  EXPECT_TRUE(StartShown());
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace mj_test
