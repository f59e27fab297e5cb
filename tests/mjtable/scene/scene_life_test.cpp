// The scene's life: the skin and settings it starts with, redraw by area,
// a view change, and the settings it leaves behind at shutdown.
#include <gtest/gtest.h>

#include "platform/core/profile.h"
#include "tests/mjtable/support/art_scene.h"

namespace mj_test {
namespace {

class SceneLife : public ArtSceneTest {
 protected:
  void StartWith(const std::string& ini_text) {
    scene.ini_path = folder.Write("Qorv.ini", ini_text);
    Open({1024, 768});
  }
  int IniInt(const char* section, const char* key) {
    return int(GetPrivateProfileInt(section, key, -1, scene.ini_path.c_str()));
  }
};

TEST_F(SceneLife, StartsWithTheChosenSkinAndLeavesTheSettingsAtShutdown) {
  StartWith("[SKIN]\r\nStyle0=Classic\r\nStyle1=Jade\r\nStyle2=Night\r\nDefault=2\r\n[GAMESET]\r\nMusic=1\r\n");
  EXPECT_EQ(scene.GetSkinName(), "Night");
  EXPECT_EQ(scene.IsMusicOn(), 1);
  EXPECT_NE(scene.GetImageId(kImageLarge), 0u);
  scene.SetSkinIndex(1);
  scene.SetMusic(0);
  scene.OnShutdown();
  EXPECT_EQ(IniInt("SKIN", "Default"), 1);
  EXPECT_EQ(IniInt("GAMESET", "Music"), 0);
}

TEST_F(SceneLife, WithoutSettingsOrWithBadOnesTheClassicSkinIsUsed) {
  StartWith("[SKIN]\r\nStyle0=..\\..\\etc\r\nDefault=7\r\n");
  EXPECT_EQ(scene.GetSkinName(), "Classic");
  EXPECT_EQ(scene.GetSkinIndex(), 0);
  EXPECT_EQ(scene.IsMusicOn(), 0);
  EXPECT_EQ(scene.IsRobot(), 0);
  EXPECT_FALSE(scene.log.empty());
}

TEST_F(SceneLife, RedrawByAreaDrawsOnlyThatArea) {
  StartWith("");
  EXPECT_EQ(scene.CountBindingsInUse(), 136);  // the start drew the full wall
  scene.ResetTable();
  EXPECT_EQ(scene.CountBindingsInUse(), 0);
  scene.RedrawPart(kAreaWall);
  EXPECT_EQ(scene.CountBindingsInUse(), 136);
  for (int i = 1; i < 14; ++i) scene.GetTileRecord(kAreaHandStanding, kMJViewTop, i)->bVisible = 1;
  scene.RedrawPart(3);  // no area of its own: nothing new is drawn
  EXPECT_EQ(scene.CountBindingsInUse(), 136);
  scene.RedrawPart(kAreaHandStanding);
  EXPECT_EQ(scene.CountBindingsInUse(), 136 + 13);
  // With two players only chairs 0 and 1 are drawn: the own and left seats.
  scene.SetPlayerCount(2);
  scene.GetTileRecord(kAreaDiscards, kMJViewTop, 0)->bVisible = 1;
  scene.GetTileRecord(kAreaDiscards, kMJViewLeft, 0)->bVisible = 1;
  scene.RedrawPart(kAreaDiscards);
  EXPECT_EQ(scene.CountBindingsInUse(), 136 + 13 + 1);
}

TEST_F(SceneLife, AViewChangeDrawsEverythingAfreshFromThePool) {
  StartWith("");
  for (int i = 1; i < 14; ++i) scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i)->bVisible = 1;
  scene.RedrawPart(kRedrawAll);
  const int drawn = scene.CountBindingsInUse();
  scene.OnViewChanged();
  EXPECT_EQ(scene.CountBindingsInUse(), drawn);
  EXPECT_EQ(scene.CountControlsInUse(), 13);
  EXPECT_TRUE(scene.log.empty());
}

}  // namespace
}  // namespace mj_test
