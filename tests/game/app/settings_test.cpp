// The game's four player settings in the [GAMESET] section of its ini file:
// defaults on a first start, written back at exit, read again next time.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/profile.h"
#include "tests/game/support/qorv_test_app.h"

namespace {

using qorv_test::QorvTestApp;

TEST(GameSettings, AFirstStartPlaysWithQuickCatchAndWritesAllFourKeys) {
  QorvTestApp app;
  app.LoadGameSettings();
  EXPECT_EQ(app.GetSettings().quickCatch, 1);
  EXPECT_EQ(app.GetSettings().silence, 0);
  EXPECT_EQ(app.GetSettings().rejectKanPaiAsk, 0);
  EXPECT_EQ(app.GetSettings().soundType, 0);
  EXPECT_EQ(app.IsQuickCatch(), 1);
  app.SaveGameSettings();
  const CString ini = app.GetGameIniPath();
  // A missing key yields the default passed in, here -7, so any other value proves that the key
  // was written.
  for (const char* key : {"Silence", "RejectKanPaiAsk", "QuickCatch", "SoundType"})
    EXPECT_NE(GetPrivateProfileInt("GAMESET", key, -7, ini), UINT(-7)) << key;
}

TEST(GameSettings, SavedSettingsComeBackAndSteerTheGetters) {
  QorvTestApp app;
  // In order these are silence, rejectKanPaiAsk, quickCatch and soundType. Each differs from its
  // first-start default (0, 0, 1, 0), so a load that fell back to defaults would fail in every
  // field.
  app.SetSettings({3, 1, 0, 1});
  app.SaveGameSettings();
  const CString ini = app.GetGameIniPath();
  char text[16] = {};
  GetPrivateProfileString("GAMESET", "Silence", "", text, sizeof text, ini);
  EXPECT_STREQ(text, "3");

  // Overwrites the settings in memory, so the values checked below must have come from the ini
  // file.
  app.SetSettings({});
  app.LoadGameSettings();
  EXPECT_EQ(app.GetSettings().silence, 3);
  EXPECT_EQ(app.GetSettings().rejectKanPaiAsk, 1);
  EXPECT_EQ(app.GetSettings().quickCatch, 0);
  EXPECT_EQ(app.GetSettings().soundType, 1);
  EXPECT_EQ(app.IsSilent(), 3);
  EXPECT_TRUE(app.IsRejectingSeeHand());
  EXPECT_EQ(app.IsQuickCatch(), 0);
}

// Kind 0 maps to folder 00 and kind 1 to 10. Kind 7 adds no name, which leaves the set's path with
// a doubled backslash. Only sound type 1 selects soundPy; 0 and 2 both give soundPt.
TEST(GameSettings, EachSeatHearsTheSetOfItsVoiceKindInTheChosenSoundType) {
  QorvTestApp app;
  app.SetPlayerCount(4);
  const uint32_t kinds[] = {0, 1, 7, 1};  // 7: no set of its own
  for (int chair = 0; chair < 4; ++chair)
    StoreLe32(app.GetTableState().Player(chair).bytes().data() + CMJSeatPainter::kVoiceKindOffset, kinds[chair]);
  auto* painter = app.GetPlayerTable();
  const std::string exe = app.GetExeDir().str();
  for (int32_t sound_type : {0, 1, 2}) {
    SCOPED_TRACE(sound_type);
    app.ApplySettings({.silence = 0, .rejectKanPaiAsk = 0, .quickCatch = 1, .soundType = sound_type});
    painter->LoadSeatData();
    const std::string set = exe + (sound_type == 1 ? "sound\\soundPy\\" : "sound\\soundPt\\");
    const std::string want[] = {set + "00\\", set + "10\\", set + "\\", set + "10\\"};
    // Seat blocks are indexed by view position, so each chair is converted before its folder is
    // compared.
    for (int chair = 0; chair < 4; ++chair)
      EXPECT_EQ(painter->Block(painter->ChairToViewPos(chair)).strVoiceFolder, want[chair]) << chair;
  }
}

TEST(GameSettings, TheComponentsAreTheApplicationsOwn) {
  QorvTestApp app;
  EXPECT_EQ(app.GetGameScene(), static_cast<CMJSceneLink*>(&app.Scene()));
  EXPECT_EQ(app.GetGameInfo(), static_cast<CMJGameInfo*>(&app.Info()));
  EXPECT_EQ(app.GetNotifySink(), static_cast<CGameNotifySink*>(&app.Router()));
  // Equal data pointers show that the start record is a view of the info object's own storage and
  // not a copy.
  EXPECT_EQ(app.GetStartRecord().data(), app.Info().SnapshotStorage().data());
  EXPECT_EQ(app.GetStartRecord().size(), 5072u);
  EXPECT_EQ(app.GetChannel(), static_cast<CGameChannel*>(app.GetConnection()));
  EXPECT_EQ(app.GetGameCode(), CString("Qorv"));
  EXPECT_EQ(app.Info().GetApp(), &app);
  EXPECT_EQ(app.Scene().GetApp(), &app);
}

TEST(GameSettings, ExitAndDrawRequestsWaitTenSeconds) {
  CQorvConnection connection;
  EXPECT_EQ(connection.GetRequestTimeout(221080), 10u);
  EXPECT_EQ(connection.GetRequestTimeout(229000), 10u);
  // A request outside the ten-second pair, for contrast: this one waits 30 seconds.
  EXPECT_EQ(connection.GetRequestTimeout(200110), 30u);
}

}  // namespace

namespace {

class SeatScene : public CQorvTableScene {
 public:
  void RedrawSeat(int chair) override { chairs.push_back(chair); }
  std::vector<int> chairs;
};

TEST(GameRouter, AStartedChairGetsItsReadyMarkOnTheTable) {
  QorvTestApp app;
  SeatScene scene;
  app.scene = &scene;
  std::vector<uint8_t> body(16, 0);
  // The chair number sits in the last four bytes of the 16-byte body. The 15-byte message cuts
  // into it, and the expected list holding just one 3 shows that it caused no redraw.
  StoreLe32(body.data() + 12, 3);
  app.Router().Dispatch(201160, body);
  app.Router().Dispatch(201160, std::vector<uint8_t>(15, 0));  // short: refused
  EXPECT_EQ(scene.chairs, std::vector<int>{3});
  // The scene is declared after the app and so is destroyed first; clearing the pointer keeps the
  // app from holding a dead scene during its own destruction.
  app.scene = nullptr;
}

}  // namespace
