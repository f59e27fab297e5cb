// The table scene's toolbar in the real table pane: the view's own timers
// (7 the see-hand lock, 10 and 11 the automatic requests) reach the scene
// and are killed after one firing; the system bar stands at the bottom
// left and its auto-play button, clicked with the mouse, switches the
// indicator on; any click on the table switches it off.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/control.h"
#include "engine/widgets/button_frame.h"
#include "platform/core/le_bytes.h"
#include "tests/mjtable/panes/frame_fixture.h"

namespace mj_test {
namespace {

class TableToolbar : public FrameScreen {
 protected:
  void SetUp() override {
    FrameScreen::SetUp();
    OpenTest();
    view = TableView();
    ASSERT_NE(view, nullptr);
    frame->SendMessage(WM_GAME_READY);
    ASSERT_TRUE(view->IsStarted());
    scene.timer_ms = 30;
  }
  // A point of the scene as the screen has it.
  POINT ScreenPoint(int32_t x, int32_t y) {
    POINT p{x, y};
    ::ClientToScreen(view->m_hWnd, &p);
    return p;
  }
  bool TimerAlive(UINT_PTR id) {
    // Killing answers whether it ran; it is started again when it did.
    if (!::KillTimer(view->m_hWnd, id)) return false;
    ::SetTimer(view->m_hWnd, id, 30, nullptr);
    return true;
  }
  size_t Fired(uint32_t id) const {
    return size_t(std::count(scene.timer_ids.begin(), scene.timer_ids.end(), id));
  }
  // An entity's rectangle on the saved frame, shrunk by `inset`.
  RECT OnShot(const Entity* e, int inset) {
    const RECT pane = PaneRect(view);
    return {pane.left + e->GetX() - e->GetWidth() / 2 + inset, pane.top + e->GetY() - e->GetHeight() / 2 + inset,
            pane.left + e->GetX() + e->GetWidth() / 2 - inset, pane.top + e->GetY() + e->GetHeight() / 2 - inset};
  }
  // Share of a rectangle that is not the table cloth's green.
  static double NotCloth(const Shot& shot, const RECT& r) {
    return shot.Share(r, [](Rgb c) { return !(c.g > c.r + 40 && c.g > c.b + 20); });
  }
  Entity* EntityOfControl(uint32_t control) {
    Control* c = scene.Entities().GetControl(control);
    return c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
  }

  CMJGameTableView2* view = nullptr;
};

TEST_F(TableToolbar, SeeHandAskLocksTheControlUntilTheViewsTimerFires) {
  app.watching = 1;
  info.SetWord(14, int32_t(CMJGameInfo::kHandRunning));
  scene.SetHandRunning();
  scene.LayoutOperationButtons();
  Control* see = scene.Entities().GetControl(scene.SeeHandControlId());
  ASSERT_NE(see, nullptr);
  Entity* e = EntityOfControl(scene.SeeHandControlId());
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->IsVisible());
  EXPECT_EQ(e->GetX(), 40);
  EXPECT_EQ(e->GetY(), scene.ScreenHeight() - 16);
  ASSERT_NE(see->GetEventAction(control_event::kLeftClick), nullptr);

  scene.AskToSeeHand();
  EXPECT_EQ(see->GetEventAction(control_event::kLeftClick), nullptr) << "no second ask while locked";
  ASSERT_TRUE(PumpMessagesUntil([&] { return Fired(CMJScene::kSeeHandTimer) > 0; }, 5000));
  EXPECT_NE(see->GetEventAction(control_event::kLeftClick), nullptr);
  EXPECT_FALSE(TimerAlive(CMJScene::kSeeHandTimer)) << "the lock fires once";
}

// A watcher's ask does nothing between hands or while he sees the faces:
// then the control stands dimmed and takes no click, and it is lit again,
// as bright as before, when an ask can be made.
TEST_F(TableToolbar, TheSeeHandControlTakesClicksOnlyWhileAnAskCanBeMade) {
  app.watching = 1;
  scene.LayoutOperationButtons();
  Control* see = scene.Entities().GetControl(scene.SeeHandControlId());
  Entity* e = EntityOfControl(scene.SeeHandControlId());
  ASSERT_TRUE(see && e);
  const auto takes_clicks = [&] { return see->GetEventAction(control_event::kLeftClick) != nullptr; };
  EXPECT_FALSE(takes_clicks()) << "come to the table between hands";
  const double dimmed = e->GetDisplayFactor();

  info.SetWord(14, int32_t(CMJGameInfo::kHandRunning));
  scene.OnNewHandData();
  EXPECT_TRUE(takes_clicks()) << "a hand runs";
  const double lit = e->GetDisplayFactor();
  EXPECT_GT(lit, dimmed);

  // The player lets him see the hand, then takes it back.
  std::vector<uint8_t> dealt(4 * 16, 0);
  const std::vector<int32_t> tiles = {0, app.chair, 13, 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48};
  for (size_t i = 0; i < tiles.size(); ++i) StoreLe32(dealt.data() + 4 * i, uint32_t(tiles[i]));
  scene.OnTilesDealt(dealt);
  EXPECT_FALSE(takes_clicks()) << "the faces are seen";
  std::vector<uint8_t> refused(4 * 6, 0);
  StoreLe32(refused.data() + 12, uint32_t(app.chair));
  StoreLe32(refused.data() + 16, app.GetMyUserId());
  scene.OnSeeHandAnswer(refused);
  EXPECT_TRUE(takes_clicks()) << "the faces are hidden again";

  scene.OnHandResult(std::vector<uint8_t>(3224, 0));
  EXPECT_FALSE(takes_clicks()) << "the hand is over";
  scene.AskToSeeHand();
  EXPECT_FALSE(TimerAlive(CMJScene::kSeeHandTimer)) << "nothing asked between hands";
  EXPECT_DOUBLE_EQ(e->GetDisplayFactor(), dimmed);
  scene.OnNewHandData();
  EXPECT_TRUE(takes_clicks()) << "the next hand";
  EXPECT_DOUBLE_EQ(e->GetDisplayFactor(), lit);
}

TEST_F(TableToolbar, AutomaticDrawTimerFiresOnceAndAnEventKillsAWaitingOne) {
  // The seat before the own is to draw and its time ran out.
  info.SetWord(13, 1);  // the chair at view position 0 of chair 0
  info.SetWord(14, int32_t(CMJGameInfo::kHandRunning));
  app.chair = 0;
  scene.SetHandRunning();
  scene.StartTurnClock();
  ASSERT_EQ(scene.ZQ_GetPointTo(), 0);
  scene.SetClockSeconds(0);
  scene.CMJScene::OnClockTimeout();
  EXPECT_EQ(scene.GetAutoDrawTimerId(), CMJScene::kAutoDrawTimer);
  ASSERT_TRUE(PumpMessagesUntil([&] { return Fired(CMJScene::kAutoDrawTimer) > 0; }, 5000));
  EXPECT_EQ(scene.GetAutoDrawTimerId(), 0u);
  EXPECT_FALSE(TimerAlive(CMJScene::kAutoDrawTimer));

  // Started again, it dies with the next server event of a draw.
  scene.CMJScene::OnClockTimeout();
  ASSERT_EQ(scene.GetAutoDrawTimerId(), CMJScene::kAutoDrawTimer);
  std::vector<uint8_t> drawn(12, 0);
  drawn[0] = 1;  // chair 1 draws
  scene.OnTileDrawn(drawn);
  EXPECT_EQ(scene.GetAutoDrawTimerId(), 0u);
  EXPECT_FALSE(TimerAlive(CMJScene::kAutoDrawTimer));
}

TEST_F(TableToolbar, SystemBarStandsAtTheBottomLeftAndItsAutoPlayButtonAnswersTheMouse) {
  app.chair = 0;
  info.SetWord(13, 2);
  scene.UpdateOperationButtons();
  BUTTONFRAME* bar = scene.SystemBar();
  ASSERT_NE(bar, nullptr);
  Entity* base = bar->BaseEntity();
  ASSERT_NE(base, nullptr);
  EXPECT_TRUE(base->IsVisible());
  EXPECT_EQ(base->GetX(), bar->GetWidth() / 2 + 50);
  EXPECT_EQ(base->GetY(), scene.ScreenHeight() - (15 + 4));
  // Five buttons side by side in the bar, left to right.
  int32_t last_x = INT32_MIN;
  for (int i = 0; i < CMJScene::kToolButtonCount; ++i) {
    Entity* button = EntityOfControl(scene.ToolControlId(i));
    ASSERT_NE(button, nullptr) << i;
    EXPECT_TRUE(button->IsVisible()) << i;
    EXPECT_EQ(button->GetY(), base->GetY()) << i;
    EXPECT_GT(button->GetX(), last_x) << i;
    last_x = button->GetX();
  }
  const int shown = scene.frames_drawn;
  ASSERT_TRUE(PumpMessagesUntil([&] { return scene.frames_drawn > shown + 2; }, 3000));
  Shot shot;
  ASSERT_TRUE(shot.Load(Save("toolbar.png")));
  // The bar and its buttons stand on the cloth.
  EXPECT_GT(NotCloth(shot, OnShot(base, 4)), 0.8);
  Entity* mark = scene.Entities().GetEntity(scene.AutoPlayIndicatorEntity());
  ASSERT_NE(mark, nullptr);
  const Shot& before = shot;

  // The mouse goes to the auto-play button; resting there it shows the
  // button's tip, and it clicks it.
  Entity* autoplay = EntityOfControl(scene.ToolControlId(3));
  const POINT at = ScreenPoint(autoplay->GetX(), autoplay->GetY());
  win::InjectMouseMove(at);
  Entity* tip = scene.Entities().GetEntity(scene.TooltipEntity());
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(PumpMessagesUntil([&] { return tip->IsVisible() != 0; }, 3000)) << "no tip after a rest";
  ASSERT_TRUE(PumpMessagesUntil([&] { return tip->GetDisplayFactor() >= 0.8; }, 3000));
  Shot tipped;
  ASSERT_TRUE(tipped.Load(Save("tooltip.png")));
  EXPECT_GT(NotCloth(tipped, OnShot(tip, 10)), 0.8);
  ASSERT_TRUE(PumpMessagesUntil([&] { return scene.Entities().GetControl(scene.ToolControlId(3))->IsEnabled(); },
                                3000));
  win::InjectMouseButton(win::MouseButton::kLeft, true, at);
  win::InjectMouseButton(win::MouseButton::kLeft, false, at);
  ASSERT_TRUE(PumpMessagesUntil([&] { return scene.IsAutoPlayOn() != 0; }, 3000));
  EXPECT_TRUE(mark->IsVisible());
  const int drawn = scene.frames_drawn;
  ASSERT_TRUE(PumpMessagesUntil([&] { return scene.frames_drawn > drawn + 2; }, 3000));
  Shot on;
  ASSERT_TRUE(on.Load(Save("autoplay.png")));
  // The indicator stands over the labels' centre, where the cloth was bare.
  EXPECT_GT(NotCloth(on, OnShot(mark, 6)), 0.8);
  EXPECT_LT(NotCloth(before, OnShot(mark, 6)), 0.1);

  // A left click anywhere on the table ends it.
  const POINT table = ScreenPoint(scene.ScreenWidth() / 2, scene.ScreenHeight() / 3);
  win::InjectMouseMove(table);
  win::InjectMouseButton(win::MouseButton::kLeft, true, table);
  win::InjectMouseButton(win::MouseButton::kLeft, false, table);
  ASSERT_TRUE(PumpMessagesUntil([&] { return scene.IsAutoPlayOn() == 0; }, 3000));
  EXPECT_FALSE(mark->IsVisible());
}

class SmallTableToolbar : public TableToolbar {
 protected:
  void SetUp() override {
    FrameScreen::SetUp();
    OpenTest({800, 600});
    view = TableView();
    ASSERT_NE(view, nullptr);
    frame->SendMessage(WM_GAME_READY);
    ASSERT_TRUE(view->IsStarted());
  }
};

TEST_F(SmallTableToolbar, TheBarHidesAtTheLeftEdgeAndSlidesOutUnderTheMouse) {
  ASSERT_TRUE(scene.IsSmallScreen());
  app.chair = 0;
  info.SetWord(13, 2);
  scene.UpdateOperationButtons();
  BUTTONFRAME* bar = scene.SystemBar();
  ASSERT_NE(bar, nullptr);
  Entity* base = bar->BaseEntity();
  ASSERT_NE(base, nullptr);
  // Collapsed: only the right cap is left in sight, with the arrow on it.
  const int32_t cap = scene.GetImageFrameById(scene.GetImageId(49), 0).width;
  ASSERT_GT(cap, 0);
  ASSERT_TRUE(PumpMessagesUntil([&] { return base->GetX() == cap - bar->GetWidth() / 2; }, 5000));
  EXPECT_EQ(bar->expanded, 0);
  const RECT hand = scene.GetHandAreaRect(kMJViewOwn);
  EXPECT_LT(base->GetY(), hand.top);
  const int drawn = scene.frames_drawn;
  ASSERT_TRUE(PumpMessagesUntil([&] { return scene.frames_drawn > drawn + 2; }, 3000));
  Save("small_toolbar_collapsed.png");

  // The mouse on the cap slides the bar out; leaving it slides it back.
  win::InjectMouseMove(ScreenPoint(cap / 2, base->GetY()));
  ASSERT_TRUE(PumpMessagesUntil([&] { return base->GetX() == bar->GetWidth() / 2; }, 5000));
  EXPECT_EQ(bar->expanded, 1);
  const int out = scene.frames_drawn;
  ASSERT_TRUE(PumpMessagesUntil([&] { return scene.frames_drawn > out + 2; }, 3000));
  Save("small_toolbar_expanded.png");
  win::InjectMouseMove(ScreenPoint(scene.ScreenWidth() / 2, scene.ScreenHeight() / 3));
  ASSERT_TRUE(PumpMessagesUntil([&] { return base->GetX() == cap - bar->GetWidth() / 2; }, 5000));
  EXPECT_EQ(bar->expanded, 0);
}

}  // namespace
}  // namespace mj_test
