// The application's forwarding, sound effects and recovery after a failed
// game request.
#include <gtest/gtest.h>

#include <deque>

#include "framework/game_channel.h"
#include "mjtable/game_info.h"
#include "mjtable/seat_painter.h"
#include "mjtable/support/fake_mj_app.h"
#include "support/temp_folder.h"

namespace {

using Names = std::vector<std::string>;

// A channel whose state fetches succeed or fail as scripted.
class ScriptedFetch : public CGameChannel {
 public:
  ScriptedFetch() : CGameChannel(kGameChannelKey, kGameChannelKeyBits, kGameChannelCipher, 0) {}
  // Each call takes one result from the front of the script. An empty script means failure, so a
  // test that sets no results gets a fetch that fails every time.
  BOOL FetchStartRecord() override {
    ++fetches;
    const bool ok = !results.empty() && results.front();
    if (!results.empty()) results.pop_front();
    return ok;
  }
  std::deque<bool> results;
  int fetches = 0;
};

class MJGameAppTest : public ::testing::Test {
 protected:
  // The links run both ways: the app forwards to the painter, the game info and the channel, while
  // the painter and the info ask the app. Both directions must stand before a test calls anything.
  void SetUp() override {
    app.painter = &painter;
    app.info = &info;
    app.channel = &channel;
    painter.SetApp(&app);
    info.SetApp(&app);
  }
  mj_test::FakeMJApp app;
  CMJSeatPainter painter;
  CMJGameInfo info;
  ScriptedFetch channel;
};

TEST_F(MJGameAppTest, TableShapeReachesPainterSceneAndGameInfo) {
  app.SetPlayerCount(3);
  app.SetTableMode(2);
  EXPECT_EQ(painter.GetPlayerCount(), 3);
  EXPECT_EQ(info.GetPlayerCount(), 3);
  EXPECT_EQ(info.GetTableMode(), 2);
  // Only the scene's calls are read from the log; the painter and the info are real objects and
  // are asked directly above.
  EXPECT_EQ(app.log.Names(), (Names{"SetPlayerCount", "SetTableMode"}));
  {
    // The framework's start-up follows; without a launch record it offers
    // the hall and ends. Its log goes to a folder of the test's own.
    TempFolder folder;
    setenv("MJ_MODULE_DIR", folder.path().c_str(), 1);
    EXPECT_FALSE(app.InitInstance());
    // Unset before the block ends, because the folder is removed there and the variable would name
    // a path that is gone.
    unsetenv("MJ_MODULE_DIR");
  }
  ASSERT_EQ(app.box_texts.size(), 1u);
  EXPECT_EQ(app.box_texts[0], "该程序必须从游戏大厅中启动,是否启动游戏大厅？");
  // The view type has reached the app, the painter and the info even though InitInstance returned
  // FALSE.
  EXPECT_EQ(app.GetTableViewType(), kTableViewEngine);
  EXPECT_EQ(painter.GetTableViewType(), kTableViewEngine);
  EXPECT_EQ(info.GetTableViewType(), kTableViewEngine);
}

TEST_F(MJGameAppTest, SoundEffectsPlayFromMemoryUnlessSilent) {
  app.PlaySoundEffect(kSoundThrow, 1);
  ASSERT_EQ(app.log.calls.size(), 1u);
  // The log packs a sound as its number times 100 plus its flags. The caller passed 1 and 7
  // arrives, so the bits 2 and 4 were added on the way.
  EXPECT_EQ(app.log.calls[0].value, long(kSoundThrow) * 100 + 7);
  app.silent = 1;
  app.PlaySoundEffect(kSoundDraw, 0x11);
  EXPECT_EQ(app.log.calls.size(), 1u);
}

TEST_F(MJGameAppTest, AFetchThatSucceedsOnTheSecondTryRebuildsAfterOnePause) {
  app.SetTableViewType(kTableViewEngine);
  // The first fetch fails and costs one pause of 3000; the second succeeds, and only then is the
  // table taken down and rebuilt.
  channel.results = {false, true};
  app.OnNetworkFailure();
  EXPECT_EQ(app.log.Names(), (Names{"Pause", "OnGameOver", "ResetTable", "RebuildTable", "RedrawPart"}));
  EXPECT_EQ(app.log.calls[0].value, 3000);
  EXPECT_TRUE(app.box_texts.empty());
}

TEST_F(MJGameAppTest, TheGdiTableIsRebuiltWithItsSeatsAndRepainted) {
  app.SetTableViewType(kTableViewGdi);
  // With success at the first try there is no pause. This view type ends in RepaintTable, without
  // the ResetTable and RedrawPart of the engine's table.
  channel.results = {true};
  app.OnNetworkFailure();
  EXPECT_EQ(app.log.Names(), (Names{"OnGameOver", "RebuildTable", "RepaintTable"}));
  EXPECT_EQ(painter.Block(0).bStarted, 1);  // the seats were refreshed
}

TEST_F(MJGameAppTest, ThreeFailedFetchesAskAndCloseTheMainWindowWhateverTheAnswer) {
  // The script is empty, so every fetch fails. Each of the three tries is followed by a pause, and
  // nothing is rebuilt.
  app.OnNetworkFailure();
  EXPECT_EQ(channel.fetches, 3);
  EXPECT_EQ(app.log.Names(), (Names{"Pause", "Pause", "Pause", "Countdown", "CloseConnection", "PostClose"}));
  // Entry 3 is the countdown, after the pauses at 0 to 2.
  EXPECT_EQ(app.log.calls[3].value, 10 * 1000 + 0x41);

  app.log.calls.clear();
  // Without a frame the same failures still reach the countdown, but no connection is closed and
  // no close is posted.
  app.has_frame = false;
  app.OnNetworkFailure();
  EXPECT_EQ(app.log.Names(), (Names{"Pause", "Pause", "Pause", "Countdown"}));
}

}  // namespace
