// The scene's life: the skin and settings it starts with, redraw by area,
// a view change, and the settings it leaves behind at shutdown.
#include <gtest/gtest.h>

#include "engine/render/render_surface.h"
#include "mjtable/scene/tile_codes.h"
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

// Last a redraw commits the entities of the area's bindings, those numbered
// below the tile count (each update commits what it binds itself): a
// change made to an entity and not committed waits for that pass.
TEST_F(SceneLife, RedrawByAreaCommitsTheAreasEntitiesBelowTheTileCount) {
  StartWith("");
  for (int i = 1; i < 14; ++i) scene.GetTileRecord(kAreaHandStanding, kMJViewTop, i)->bVisible = 1;
  scene.RedrawPart(kAreaHandStanding);
  // The wall took the first 136 bindings, the top seat's hand the next ones.
  const int wall_binding = scene.GetTileRecord(kAreaWall, 0, 0)->nObject;
  const int hand_binding = scene.GetTileRecord(kAreaHandStanding, kMJViewTop, 1)->nObject;
  ASSERT_GT(wall_binding, 0);
  ASSERT_LT(wall_binding, scene.GetTileCount());
  ASSERT_GE(hand_binding, scene.GetTileCount());
  Entity* wall = scene.Entities().GetEntity(scene.TileEntityId(wall_binding));
  Entity* hand = scene.Entities().GetEntity(scene.TileEntityId(hand_binding));
  ASSERT_NE(wall, nullptr);
  ASSERT_NE(hand, nullptr);
  wall->SetPosition(wall->GetX() + 1, wall->GetY());
  hand->SetPosition(hand->GetX() + 1, hand->GetY());
  scene.RedrawPart(3);  // no binding of that kind: nothing is committed
  EXPECT_TRUE(wall->IsDirty());
  EXPECT_TRUE(hand->IsDirty());
  scene.RedrawPart(kAreaWall);
  EXPECT_FALSE(wall->IsDirty());
  scene.RedrawPart(kAreaHandStanding);
  EXPECT_TRUE(hand->IsDirty()) << "binding " << hand_binding << " is past the tile count";
  scene.RedrawPart(kRedrawAll);
  EXPECT_TRUE(hand->IsDirty());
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

// The cloth is the table's ground from the moment the screen is ready, the
// game not yet entered; the start draws only what changed, even after a
// console asked for whole frames.
TEST_F(SceneLife, TheClothLiesFromTheScreensReadinessAndTheStartRedrawsOnlyWhatChanged) {
  scene.ini_path = folder.Write("Qorv.ini", "");
  ASSERT_NO_FATAL_FAILURE(ReadySeatedScene(scene, app, info, host, SIZE{1024, 768}));
  const std::vector<uint32_t> ground = scene.Surface()->BackgroundPixels();
  ASSERT_EQ(ground.size(), size_t(1024) * 768);
  // The Classic cloth's ground and its dots, in the middle of the table.
  const uint32_t middle = ground[size_t(384) * 1024 + 512] & 0xFFFFFF;
  EXPECT_TRUE(middle == 0x12603A || middle == 0x187044) << std::hex << middle;
  scene.SetInvalidateMode(1);
  host.Start();
  EXPECT_EQ(scene.Surface()->GetFullScreenMode(), 0);
}

TEST_F(SceneLife, RebuildTableShowsARunningHandFromTheGameInfo) {
  StartWith("");
  info.SetWord(14, int32_t(CMJGameInfo::kHandRunning | CMJGameInfo::kOwnTurnOpen));
  info.SetWord(13, 0);  // the own turn, with a drawn tile
  info.SetWord(18, 20);
  info.SetWord(32, 40);
  info.SetWord(33, 30);
  info.SetWord(38, 93);
  for (int i = 0; i < 32; ++i) info.own_tiles[size_t(i)] = i < 14 ? 14 * 2 - 2 * i : -1;
  info.chair_values[0] = 14;
  info.SetEx(3440 + 144 * 2, 50);  // chair 2 (top) threw one tile
  info.SetEx(4016 + 4 * 2, 1);
  scene.RebuildTable();
  host.Frame(clock);
  Save("rebuilt.png");
  EXPECT_EQ(scene.IsHandRunningHere(), 1);
  EXPECT_EQ(scene.ZQ_GetPointTo(), 6);
  EXPECT_EQ(scene.GetClockSeconds(), 20);
  EXPECT_EQ(scene.GetTileRecord(kAreaDiscards, kMJViewTop, 0)->nCode, 50);
  EXPECT_TRUE(scene.HasDrawnTile(kMJViewOwn));
  // Sorted from the drawn-tile slot on: the highest index at record 0.
  for (int i = 1; i < 14; ++i)
    EXPECT_GE(mj_tiles::Index(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i - 1)->nCode),
              mj_tiles::Index(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i)->nCode));
  for (int v = 0; v < 3; ++v) EXPECT_EQ(scene.CountHandRecords(v), 13) << v;
  EXPECT_TRUE(scene.log.empty());
  const Entity* label = scene.Entities().GetEntity(scene.LabelPlaneEntity());
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->IsVisible());
}

TEST_F(SceneLife, AnExhaustedPoolLogsEachRecordLeftOutAndCatchesUpLater) {
  StartWith("");
  // 136 wall tiles, 4 x 18 hand records and 4 x 36 discards: 16 too many.
  for (int v = 0; v < 4; ++v) {
    for (int i = 0; i < 18; ++i) {
      MJTileRecord& r = *scene.GetTileRecord(kAreaHandStanding, v, i);
      r.bVisible = 1;
      r.bStanding = i < 14;
      r.nFace = i < 14 && v != kMJViewOwn ? kFaceSide : kFaceUp;
      r.nDirection = (v + 2) % 4;
    }
    for (int i = 0; i < 36; ++i) scene.AddDiscard(v, i);
  }
  scene.log.clear();
  scene.RedrawPart(kRedrawAll);
  EXPECT_EQ(scene.CountBindingsInUse(), CMJScene::kBindingCount - 1);
  ASSERT_EQ(scene.log.size(), 16u);
  EXPECT_EQ(scene.log[0], "实体请求错误，已无空闲实体!");
  // Discards taken away free their bindings; the next redraw binds the rest.
  for (int i = 20; i < 36; ++i) scene.GetTileRecord(kAreaDiscards, kMJViewTop, i)->bVisible = 0;
  scene.log.clear();
  scene.RedrawPart(kRedrawAll);
  EXPECT_TRUE(scene.log.empty());
  EXPECT_EQ(scene.CountBindingsInUse(), CMJScene::kBindingCount - 1);
}

TEST_F(SceneLife, AnOtherSeatsStandingTileFaceDownStopsItsHandWithALogLine) {
  StartWith("");
  scene.ResetTable();
  for (int i = 1; i < 14; ++i) scene.GetTileRecord(kAreaHandStanding, kMJViewTop, i)->bVisible = 1;
  scene.GetTileRecord(kAreaHandStanding, kMJViewTop, 5)->nFace = kFaceDown;
  scene.UpdateHand(kMJViewTop);
  ASSERT_EQ(scene.log.size(), 1u);
  EXPECT_EQ(scene.log[0], "错误的游戏数据，1号位手上的麻将nFace不能为0");
  EXPECT_GT(scene.GetTileRecord(kAreaHandStanding, kMJViewTop, 4)->nObject, 0);
  EXPECT_EQ(scene.GetTileRecord(kAreaHandStanding, kMJViewTop, 6)->nObject, 0);
}

}  // namespace
}  // namespace mj_test
