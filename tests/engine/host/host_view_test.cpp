// The host view in a headless window: the engine's screen and timers, the
// frame pacing on the hand-moved clock, input in client coordinates with
// the control event ids, keys that reach the engine once, the hover timer's
// enter and leave, and the mean frame cost.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/pointer_input.h"
#include "platform/win/input.h"
#include "platform/afx/afx_fixture.h"
#include "platform/display/display.h"
#include "host_view_fixture.h"

namespace {

using enginetest::FakeClock;
using enginetest::ViewScene;
namespace ev = control_event;

constexpr uint32_t kBase = 1000, kRoot = 3000;

class HostViewTest : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(setup.Build(scene, 200, 150));
    afx_test::Pump();
  }
  void TearDown() override {
    setup.frame.DestroyWindow();
    Screen::TearDown();
  }
  // A shown 40 x 40 plane at (x, y) whose control posts kBase + index.
  PlaneEntity* Target(int32_t x, int32_t y) {
    PlaneEntity* p = scene.CreatePlaneEntity(1, x, y, 40, 40, RGB(0, 0, 220), 0);
    Control* c = scene.ApplyControl(p->GetId(), 0);
    for (uint32_t i : {ev::kMouseMove, ev::kEnter, ev::kLeave, ev::kLeftDown, ev::kLeftUp, ev::kRightDown,
                       ev::kRightUp, ev::kLeftClick, ev::kDoubleClick, ev::kLeftDrag, ev::kWheel, ev::kWheel2,
                       ev::kMiddleDown, ev::kMiddleUp})
      c->SetEventAction(i, kBase + i, 0, nullptr);
    scene.ShowEntity(p, 1);
    return p;
  }
  EntityManager& M() { return scene.Entities(); }
  // The thread's messages handled, then its idle processing, as its loop does.
  void RunDry() {
    afx_test::Pump();
    AfxSendIdleUpdate();
  }
  std::vector<uint32_t> Take() {
    afx_test::Pump();
    return scene.Take();
  }
  using Ids = std::vector<uint32_t>;

  FakeClock clock;
  ViewScene scene;
  enginetest::HostViewSetup setup;
};

TEST_F(HostViewTest, TheReadyMessageStartsTheEngineAndItsTimers) {
  EXPECT_TRUE(setup.view->IsStarted());
  CRect client;
  setup.view->GetClientRect(&client);
  EXPECT_EQ(scene.LogicalWidth(), client.Width());
  EXPECT_EQ(scene.LogicalHeight(), client.Height());
  EXPECT_GE(setup.view->GetHoverTimerId(), 19840323u);
  // Any other timer reaches the scene.
  setup.view->SendMessage(WM_TIMER, 77, 0);
  EXPECT_EQ(scene.timers, (std::vector<uint32_t>{77}));
}

TEST_F(HostViewTest, FramesAreDrawnEveryThirtyMillisecondsAndPainted) {
  Target(100, 75);
  const int before = scene.frames;
  for (int i = 0; i < 30; ++i) {  // 300 ms of 10 ms ticks
    clock.Advance(10);
    setup.Tick();
  }
  EXPECT_EQ(scene.frames - before, 10);
  // The paint copies the engine's buffer into the window.
  setup.view->RedrawWindow();
  afx_test::Pump();
  CDC* dc = setup.view->GetDC();
  const COLORREF centre = ::GetPixel(dc->m_hDC, 100, 75);
  setup.view->ReleaseDC(dc);
  EXPECT_EQ(centre, RGB(0, 0, 219));
}

TEST_F(HostViewTest, AnIdleEngineIsParkedOnTheHoverTickAndWorkBringsTheShortTickBackAtOnce) {
  // Ticks as the view's timers give them: the frame timer, or once parked
  // the hover timer, which then ticks the engine too.
  auto tick = [&] {
    clock.Advance(std::max<UINT>(setup.view->FrameTimerMs(), USER_TIMER_MINIMUM));
    if (setup.view->Parked()) setup.view->SendMessage(WM_TIMER, setup.view->GetHoverTimerId(), 0);
    else setup.Tick();
  };
  auto idle = [&] {
    for (int i = 0; i < 3 * CQVGameTableView::kIdleFramesBeforeFrameTicks + 6; ++i) tick();
  };
  EXPECT_EQ(setup.view->FrameTimerMs(), CQVGameTableView::kFrameTimerMs);
  idle();
  ASSERT_TRUE(setup.view->Parked());
  EXPECT_EQ(setup.view->FrameTimerMs(), CQVGameTableView::kHoverTimerMs);
  // Parked, the hover tick still draws a frame each.
  const int before = scene.frames;
  for (int i = 0; i < 10; ++i) tick();
  EXPECT_EQ(scene.frames - before, 10);

  // What a message handler changes wakes the engine once the thread's
  // messages are handled, before the next hover tick; the frames to come
  // show it, so the scene hears of no parked idle.
  const int parked_idles = scene.parkedIdles;
  Target(100, 75);
  RunDry();
  EXPECT_FALSE(setup.view->Parked());
  EXPECT_EQ(scene.parkedIdles, parked_idles);
  tick();
  EXPECT_FALSE(setup.view->Parked());
  // So does an event posted for the engine.
  idle();
  ASSERT_TRUE(setup.view->Parked());
  scene.PostEvent(kBase, nullptr, 0, kPostQueued);
  RunDry();
  EXPECT_FALSE(setup.view->Parked());
  tick();
  EXPECT_EQ(Take(), (Ids{kBase}));
  // Nothing to do: parked again, and an idle burst of messages leaves it
  // so; the scene hears of it, since what the messages changed outside
  // the engine gets no frame.
  idle();
  ASSERT_TRUE(setup.view->Parked());
  setup.view->PostMessage(WM_NULL, 0, 0);
  RunDry();
  EXPECT_TRUE(setup.view->Parked());
  EXPECT_EQ(scene.parkedIdles, parked_idles + 1);
}

TEST_F(HostViewTest, PointerInputReachesTheEntityUnderItWithTheEventIds) {
  Target(60, 60);
  setup.Tick();
  win::InjectMouseMove(setup.Screen(60, 60));
  EXPECT_EQ(Take(), (Ids{kBase + ev::kEnter, kBase + ev::kMouseMove}));
  win::InjectMouseButton(win::MouseButton::kLeft, true, setup.Screen(60, 60));
  win::InjectMouseButton(win::MouseButton::kLeft, false, setup.Screen(60, 60));
  EXPECT_EQ(Take(), (Ids{kBase + ev::kLeftDown, kBase + ev::kLeftUp, kBase + ev::kLeftClick}));
  // A second press at once is a double click.
  win::InjectMouseButton(win::MouseButton::kLeft, true, setup.Screen(60, 60));
  win::InjectMouseButton(win::MouseButton::kLeft, false, setup.Screen(60, 60));
  // Its release (not captured) drops the hover, which the next hit test gives back.
  EXPECT_EQ(Take(), (Ids{kBase + ev::kDoubleClick, kBase + ev::kEnter}));
  win::InjectMouseButton(win::MouseButton::kRight, true, setup.Screen(60, 60));
  win::InjectMouseButton(win::MouseButton::kRight, false, setup.Screen(60, 60));
  EXPECT_EQ(Take(), (Ids{kBase + ev::kRightDown, kBase + ev::kRightUp}));
  // Dragged with the left button held: the drag event on every move.
  for (int i = 0; i < 4; ++i) setup.view->SendMessage(WM_TIMER, setup.view->GetHoverTimerId(), 0);
  win::InjectMouseButton(win::MouseButton::kLeft, true, setup.Screen(60, 60));
  win::InjectMouseMove(setup.Screen(64, 62));
  Ids dragged = Take();
  ASSERT_FALSE(dragged.empty());
  EXPECT_EQ(dragged.front(), kBase + ev::kLeftDown);
  EXPECT_NE(std::find(dragged.begin(), dragged.end(), kBase + ev::kLeftDrag), dragged.end());
  win::InjectMouseButton(win::MouseButton::kLeft, false, setup.Screen(64, 62));
  Take();
  // Away from it: leave.
  win::InjectMouseMove(setup.Screen(150, 120));
  EXPECT_EQ(Take(), (Ids{kBase + ev::kLeave}));
}

TEST_F(HostViewTest, RestingOnAnEntityPastTheHoverDelayRaisesItsHover) {
  PlaneEntity* p = Target(60, 60);
  Control* c = M().GetControl(p->GetControlId());
  c->SetEventAction(ev::kHover, kBase + ev::kHover, 0, nullptr);
  c->SetEventAction(ev::kHoverEnd, kBase + ev::kHoverEnd, 0, nullptr);
  scene.SetInputControllerValue(500);
  setup.Tick();
  win::InjectMouseMove(setup.Screen(60, 60));
  Take();
  for (int i = 0; i < 5; ++i) setup.view->SendMessage(WM_TIMER, setup.view->GetHoverTimerId(), 0);
  EXPECT_EQ(Take(), (Ids{}));  // 500 ms: not yet past the delay
  setup.view->SendMessage(WM_TIMER, setup.view->GetHoverTimerId(), 0);
  EXPECT_EQ(Take(), (Ids{kBase + ev::kHover}));
  // Leaving it ends the hover.
  win::InjectMouseMove(setup.Screen(150, 120));
  EXPECT_EQ(Take(), (Ids{kBase + ev::kLeave, kBase + ev::kHoverEnd}));
}

TEST_F(HostViewTest, TheWheelAndKeysReachTheRootControl) {
  for (uint32_t i : {ev::kWheel, ev::kWheel2, ev::kKeyDown, ev::kKeyUp, ev::kRepeat})
    scene.SetMouseControlState(i, kRoot + i, 0);
  win::InjectMouseMove(setup.Screen(30, 30));
  Take();
  win::InjectMouseWheel(120, setup.Screen(30, 30));
  win::InjectMouseWheel(-120, setup.Screen(30, 30));
  EXPECT_EQ(Take(), (Ids{kRoot + ev::kWheel, kRoot + ev::kWheel2}));
  // The view has the focus: each key reaches the engine once.
  setup.view->SetFocus();
  win::InjectKey('A', true);
  EXPECT_EQ(Take(), (Ids{kRoot + ev::kKeyDown}));
  // Held past the repeat delay (hover ticks of 100 ms), it repeats.
  for (int i = 0; i < 6; ++i) setup.view->SendMessage(WM_TIMER, setup.view->GetHoverTimerId(), 0);
  EXPECT_EQ(Take(), (Ids{kRoot + ev::kRepeat}));
  win::InjectKey('A', false);
  EXPECT_EQ(Take(), (Ids{kRoot + ev::kKeyUp}));
}

TEST_F(HostViewTest, TheHoverTimerTellsOfEnterAndLeaveOnlyAtItsTicks) {
  auto hoverTick = [&] { setup.view->SendMessage(WM_TIMER, setup.view->GetHoverTimerId(), 0); };
  win::InjectMouseMove(setup.Screen(30, 30));
  hoverTick();
  EXPECT_EQ(scene.enters, 1);
  // Out and back between two ticks: nothing.
  win::InjectMouseMove(POINT{5, 5});
  win::InjectMouseMove(setup.Screen(40, 30));
  afx_test::Pump();
  hoverTick();
  EXPECT_EQ(scene.enters, 1);
  EXPECT_EQ(scene.leaves, 0);
  win::InjectMouseMove(POINT{5, 5});
  afx_test::Pump();
  hoverTick();
  EXPECT_EQ(scene.leaves, 1);
}

TEST_F(HostViewTest, TheHoverTimerStopsWhileTheCursorIsOutsideAndStartsAgainWhenItComesBack) {
  auto hoverTick = [&] { setup.view->SendMessage(WM_TIMER, setup.view->GetHoverTimerId(), 0); };
  win::InjectMouseMove(setup.Screen(30, 30));
  RunDry();
  hoverTick();
  ASSERT_EQ(scene.enters, 1);
  EXPECT_TRUE(setup.view->HoverTimerRunning());
  // Parked with the cursor over the window, the hover tick keeps ticking.
  for (int i = 0; i < 200 && !setup.view->Parked(); ++i) {
    clock.Advance(USER_TIMER_MINIMUM);
    setup.Tick();
  }
  ASSERT_TRUE(setup.view->Parked());
  EXPECT_TRUE(setup.view->HoverTimerRunning());

  // The tick that finds the cursor gone tells the engine and is the last.
  win::InjectMouseMove(POINT{5, 5});
  RunDry();
  EXPECT_TRUE(setup.view->HoverTimerRunning());
  hoverTick();
  EXPECT_EQ(scene.leaves, 1);
  EXPECT_FALSE(setup.view->HoverTimerRunning());
  EXPECT_FALSE(::KillTimer(setup.view->m_hWnd, setup.view->GetHoverTimerId()));
  // Messages while it is away leave it stopped.
  setup.view->PostMessage(WM_NULL, 0, 0);
  RunDry();
  EXPECT_FALSE(setup.view->HoverTimerRunning());

  // Back over the window: running again, and its next tick tells of it.
  win::InjectMouseMove(setup.Screen(50, 40));
  RunDry();
  EXPECT_TRUE(setup.view->HoverTimerRunning());
  EXPECT_EQ(scene.enters, 1);
  hoverTick();
  EXPECT_EQ(scene.enters, 2);
  EXPECT_TRUE(::KillTimer(setup.view->m_hWnd, setup.view->GetHoverTimerId()));
}

TEST_F(HostViewTest, TheMeanFrameCostCountsEmptySlotsAsZero) {
  int32_t mean = 0;
  for (int i = 0; i < 50; ++i) mean = setup.view->AverageFrameTime(20);
  EXPECT_EQ(mean, 10);
  for (int i = 0; i < 100; ++i) mean = setup.view->AverageFrameTime(7);
  EXPECT_EQ(mean, 7);
}

TEST(HostViewBeforeReady, AResizeBeforeTheScreenIsReadyOnlyStoresTheSize) {
  display::StartHeadless(1024, 768);
  ASSERT_TRUE(enginetest::HostViewSetup::LoadResources());
  {
    FakeClock clock;
    ViewScene scene;
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    auto* view = new CQVGameTableView();
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 80), &frame,
                             AFX_IDW_PANE_FIRST));
    ASSERT_EQ(view->AttachGame(&scene), 1);
    view->MoveWindow(0, 0, 160, 120);
    afx_test::Pump();
    EXPECT_FALSE(scene.IsScreenReady());
    view->SendMessage(WM_GAME_READY, 0, 0);
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(scene.LogicalWidth(), client.Width());
    EXPECT_GE(client.Width(), 160);
    frame.DestroyWindow();
    afx_test::Pump();
  }
  display::Stop();
}

}  // namespace
