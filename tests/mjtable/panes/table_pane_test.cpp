// The table pane hosts the engine-drawn scene and runs the turn clock's
// one-second tick (timer 10000): started with the clock, restarted by a
// thrown tile, stopped by the hand result, after which the table is entered
// again.
#include <gtest/gtest.h>

#include <vector>

#include "mjtable/msg_router.h"
#include "tests/mjtable/panes/frame_fixture.h"

namespace mj_test {
namespace {

class TablePane : public FrameScreen {
 protected:
  static constexpr size_t kHandResultBytes = 3224;
  static constexpr size_t kThrownBytes = 88;

  void SetUp() override {
    FrameScreen::SetUp();
    OpenTest();
    router.SetMJApp(&app);
    view = TableView();
    ASSERT_NE(view, nullptr);
  }
  // The own chair's turn with `seconds` to throw.
  void OwnTurn(int seconds) {
    info.SetWord(13, app.chair);
    info.SetWord(14, int32_t(CMJGameInfo::kHandRunning | CMJGameInfo::kOwnTurnOpen));
    info.SetWord(18, seconds);
  }

  CMJMsgRouter router;
  CMJGameTableView2* view = nullptr;
};

TEST_F(TablePane, HostsTheSceneAndStartsItWithTheTable) {
  EXPECT_EQ(view->GetGame(), &scene);
  EXPECT_EQ(static_cast<GameBase*>(&scene), view->CQVGameTableView::GetGame());
  EXPECT_FALSE(view->IsStarted());
  frame->SendMessage(WM_GAME_READY);
  EXPECT_TRUE(view->IsStarted());
  EXPECT_TRUE(scene.IsScreenReady());
}

TEST_F(TablePane, TicksFromTheTurnClockToTheHandResult) {
  frame->SendMessage(WM_GAME_READY);
  OwnTurn(10);
  EXPECT_EQ(view->GetTickTimerId(), 0u);
  scene.StartTurnClock();
  EXPECT_EQ(view->GetTickTimerId(), CMJGameTableView2::kTickTimerId);
  EXPECT_EQ(app.IsGamePlaying(), CMJGameTableView2::kTickTimerId);

  // The window timer reaches the scene's clock once a second.
  ASSERT_TRUE(PumpMessagesUntil([&] { return scene.ticks >= 2; }, 5000));
  EXPECT_EQ(scene.GetClockSeconds(), 10 - scene.ticks);

  // A thrown tile starts the second afresh; the tick goes on.
  std::vector<uint8_t> thrown(kThrownBytes, 0);
  router.Dispatch(mj_message::kTileThrown, thrown);
  EXPECT_EQ(view->GetTickTimerId(), CMJGameTableView2::kTickTimerId);

  // The hand's result stops the tick before the scene hears of it, and the
  // table is entered again after.
  std::vector<uint8_t> result(kHandResultBytes, 0);
  router.Dispatch(mj_message::kHandResult, result);
  EXPECT_EQ(view->GetTickTimerId(), 0u);
  EXPECT_EQ(app.IsGamePlaying(), 0u);
  EXPECT_EQ(scene.entries, 1);
  const int ticks = scene.ticks;
  // A timer message already queued may still come; no new one is made.
  EXPECT_FALSE(::KillTimer(view->m_hWnd, CMJGameTableView2::kTickTimerId));
  afx_test::Pump();
  EXPECT_LE(scene.ticks, ticks + 1);
}

TEST_F(TablePane, RecordsCutShortNeverReachThePanes) {
  frame->SendMessage(WM_GAME_READY);
  view->StartTickTimer();
  for (size_t size : {size_t(0), size_t(3), size_t(11), size_t(kHandResultBytes - 1)}) {
    std::vector<uint8_t> body(size, 0xFF);
    router.Dispatch(mj_message::kHandResult, body);
    EXPECT_EQ(view->GetTickTimerId(), CMJGameTableView2::kTickTimerId) << size;
  }
  EXPECT_EQ(scene.entries, 0);
}

TEST_F(TablePane, RestartNeedsARunningTickAndGameOverStopsItOnce) {
  view->RestartTickTimer();
  EXPECT_EQ(view->GetTickTimerId(), 0u);
  EXPECT_FALSE(::KillTimer(view->m_hWnd, CMJGameTableView2::kTickTimerId));

  view->StartTickTimer();
  view->StartTickTimer();  // the old one goes first
  EXPECT_EQ(view->GetTickTimerId(), CMJGameTableView2::kTickTimerId);
  view->RestartTickTimer();
  EXPECT_EQ(view->GetTickTimerId(), CMJGameTableView2::kTickTimerId);

  view->OnGameOver();
  EXPECT_EQ(view->GetTickTimerId(), 0u);
  view->OnGameOver();
  EXPECT_EQ(view->GetTickTimerId(), 0u);
  EXPECT_FALSE(::KillTimer(view->m_hWnd, CMJGameTableView2::kTickTimerId));
}

TEST_F(TablePane, TheFrameStandsForThePanesTheRouterAndSceneReach) {
  EXPECT_EQ(app.GetPanes(), static_cast<CMJPanesLink*>(frame));
  EXPECT_EQ(app.GetMainFrame()->GetTableView(), static_cast<CGameTableViewLink*>(view));
  frame->StartTickTimer();
  EXPECT_EQ(view->GetTickTimerId(), CMJGameTableView2::kTickTimerId);
  frame->StopTickTimer();
  EXPECT_EQ(view->GetTickTimerId(), 0u);
  frame->EnterTable();
  EXPECT_EQ(scene.entries, 1);
}

}  // namespace
}  // namespace mj_test
