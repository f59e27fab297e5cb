// The system bar on the headless screen: the five tool buttons in their
// bar at the bottom left, their tips, their clicks, the hand areas kept
// clear of the bar, and on a small screen the bar sliding away and back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/control.h"
#include "engine/core/input_state.h"
#include "engine/widgets/advanced_button.h"
#include "tests/mjtable/support/art_scene.h"
#include "tests/mjtable/support/event_scene.h"

namespace mj_test {
namespace {

class SystemBar : public ArtSceneTest, public ::testing::WithParamInterface<SIZE> {
 protected:
  void SetUp() override { Open(GetParam()); }
  bool Small() const { return screen.cx <= 800; }
  Entity* Base() {
    ButtonFrame* bar = scene.SystemBar();
    return bar ? bar->BaseEntity() : nullptr;
  }
  Control* Tool(int slot) { return scene.Entities().GetControl(scene.ToolControlId(slot)); }
  Entity* ToolEntity(int slot) {
    Control* c = Tool(slot);
    return c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) host.Frame(clock, 30);
  }
  // The bar's control told the pointer came in or left, at a point.
  void Pointer(uint32_t event, int32_t x, int32_t y) {
    InputState state;
    state.words[InputState::kPointerX] = x;
    state.words[InputState::kPointerY] = y;
    EXPECT_EQ(scene.OnGameEvent({event, &state}), 1);
  }
};

TEST_P(SystemBar, FiveToolsInTheirBarWithTipsAndClicks) {
  Run(20);
  Save("system_bar_" + std::to_string(screen.cx) + ".png");
  ButtonFrame* bar = scene.SystemBar();
  ASSERT_NE(bar, nullptr);
  Entity* base = Base();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(bar->ButtonCount(), CMJScene::kToolCount);
  // A seated player has no see-hand control.
  const Control* see = scene.Entities().GetControl(scene.SeeHandControlId());
  ASSERT_NE(see, nullptr);
  EXPECT_FALSE(scene.Entities().GetEntity(see->GetEntityId())->IsVisible());
  EXPECT_EQ(scene.GetSystemBarHeight(), 34);
  const uint32_t clicks[CMJScene::kToolCount] = {CMJScene::kEventMusicClick, CMJScene::kEventSkinClick,
                                                 CMJScene::kEventSortClick, CMJScene::kEventAutoPlayClick,
                                                 CMJScene::kEventScreenshotClick};
  for (int slot = 0; slot < CMJScene::kToolCount; ++slot) {
    Control* c = Tool(slot);
    ASSERT_NE(c, nullptr) << slot;
    EXPECT_EQ(bar->GetButton(slot), c) << slot;
    const auto* button = static_cast<const AdvancedButton*>(c->GetHandler());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->ClickEvent().id, clicks[slot]) << slot;
  }
  if (!Small()) {
    // Bottom left, below the own hand, which keeps clear of it.
    EXPECT_EQ(base->GetX(), base->GetWidth() / 2 + 50);
    EXPECT_EQ(base->GetY(), screen.cy - 19);
    EXPECT_EQ(scene.GetHandAreaRect(kMJViewOwn).bottom, screen.cy - 34 - 4);
    EXPECT_EQ(scene.GetHandAreaRect(kMJViewLeft).left, 34 + 4);
    // The music button's picture is drawn in its slot: the note's yellow.
    const Entity* music = ToolEntity(0);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsVisible());
    int yellow = 0;
    for (int y = music->GetTop(); y < music->GetBottom(); ++y)
      for (int x = music->GetLeft(); x < music->GetRight(); ++x) {
        const Rgb p = At(x, y);
        yellow += p.r > 150 && p.g > 130 && p.r > p.b + 60;  // dimmed while the mouse is away
      }
    EXPECT_GT(yellow, 20);
  }
  // A rest of the mouse on a button brings its tip, the end of it takes it away.
  const Entity* tip = scene.Entities().GetEntity(scene.TooltipPlane());
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->IsVisible());
  Tool(2)->SendEvent(control_event::kHover, nullptr);
  Run(3);
  EXPECT_TRUE(tip->IsVisible());
  Tool(2)->SendEvent(control_event::kHoverEnd, nullptr);
  Run(3);
  EXPECT_FALSE(tip->IsVisible());
  // A click reaches the toolbar's action: the music starts.
  EXPECT_EQ(scene.IsMusicOn(), 0);
  Tool(0)->SendEvent(control_event::kLeftClick, nullptr);
  Run(3);
  EXPECT_EQ(scene.IsMusicOn(), 1);
}

TEST_P(SystemBar, OnASmallScreenTheBarSlidesAwayAndComesBackToTheMouse) {
  Entity* base = Base();
  ASSERT_NE(base, nullptr);
  const Entity* arrow = scene.Entities().GetEntity(scene.SystemBarArrow());
  ASSERT_NE(arrow, nullptr);
  Run(60);
  if (!Small()) {
    // A large screen leaves the bar in place and only marks it collapsed.
    EXPECT_EQ(base->GetX(), base->GetWidth() / 2 + 50);
    EXPECT_EQ(scene.SystemBar()->expanded, 0);
    EXPECT_FALSE(arrow->IsVisible());
    return;
  }
  // Above the own hand, slid left until only the right cap shows, the arrow on it.
  const RECT hand = scene.GetHandAreaRect(kMJViewOwn);
  EXPECT_LT(base->GetBottom(), hand.top + 1);
  EXPECT_EQ(base->GetX(), 12 - base->GetWidth() / 2);
  EXPECT_EQ(base->GetRight(), 12);
  EXPECT_TRUE(arrow->IsVisible());
  EXPECT_EQ(arrow->GetX(), 6);
  // The mouse comes onto the cap: the bar slides back out.
  Pointer(CMJScene::kEventSystemBarEnter, 5, base->GetY());
  Run(60);
  EXPECT_EQ(scene.SystemBar()->expanded, 1);
  EXPECT_EQ(base->GetLeft(), 0);
  EXPECT_FALSE(arrow->IsVisible());
  // Leaving inside the bar (onto a button) keeps it out; leaving it slides it away.
  Pointer(CMJScene::kEventSystemBarLeave, base->GetX(), base->GetY());
  EXPECT_EQ(scene.SystemBar()->expanded, 1);
  Pointer(CMJScene::kEventSystemBarLeave, base->GetRight() + 40, base->GetY());
  Run(60);
  EXPECT_EQ(scene.SystemBar()->expanded, 0);
  EXPECT_EQ(base->GetRight(), 12);
}

// A new skin gives the bar that skin's pieces: its right cap takes the
// new cloth's shade.
TEST_P(SystemBar, ANewSkinGivesTheBarItsPieces) {
  Run(60);
  Entity* base = Base();
  ASSERT_NE(base, nullptr);
  // Below the arrow that lies on the cap of a collapsed bar.
  auto cap = [&] { return At(base->GetRight() - 6, base->GetY() + 12); };
  const Rgb classic = cap();
  scene.LoadSkin("Jade");
  Run(60);
  ASSERT_EQ(Base(), base);
  const Rgb jade = cap();
  EXPECT_GT(jade.b, classic.b + 5);  // the jade cloth is bluer than the classic green
  EXPECT_EQ(scene.SystemBar()->ButtonCount(), CMJScene::kToolCount);
  for (int slot = 0; slot < CMJScene::kToolCount; ++slot) EXPECT_EQ(scene.SystemBar()->GetButton(slot), Tool(slot));
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

// While auto-play is on its picture stands in the table's centre, the
// text's pixels taking a new colour every 100 ms; off, it is gone.
TEST_P(SystemBar, TheAutoPlayIndicatorShowsWhileAutoPlayIsOnAndChangesColour) {
  Entity* indicator = scene.Entities().GetEntity(scene.AutoPlayIndicator());
  ASSERT_NE(indicator, nullptr);
  EXPECT_FALSE(indicator->IsVisible());
  scene.SetAutoPlay();
  host.Frame(clock, 10);
  ASSERT_TRUE(indicator->IsVisible());
  const RECT label = scene.GetSeatLabelRect();
  EXPECT_EQ(indicator->GetX(), (label.right - label.left) / 2 + label.left);
  EXPECT_EQ(indicator->GetY(), (label.bottom - label.top) / 2 + label.top);
  const RECT r{indicator->GetLeft(), indicator->GetTop(), indicator->GetRight(), indicator->GetBottom()};
  std::vector<POINT> red;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const Rgb c = At(x, y);
      if (c.r >= 250 && c.g <= 4 && c.b <= 4) red.push_back({x, y});  // the text's pure red, as blended
    }
  Save("autoplay_" + std::to_string(screen.cx) + ".png");
  ASSERT_GT(red.size(), 20u);
  Run(10);
  // The same pixels, all in one new colour.
  const Rgb now = At(red[0].x, red[0].y);
  EXPECT_FALSE(now.r >= 250 && now.g <= 4 && now.b <= 4);
  for (const POINT& p : red) {
    const Rgb c = At(p.x, p.y);
    EXPECT_TRUE(c.r == now.r && c.g == now.g && c.b == now.b) << p.x << "," << p.y;
  }
  scene.SetAutoPlay();
  host.Frame(clock, 10);
  EXPECT_FALSE(indicator->IsVisible());
  EXPECT_EQ(scene.IsAutoPlayOn(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, SystemBar, ::testing::Values(SIZE{1024, 768}, SIZE{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

// A watcher gets no system bar.
TEST(SystemBarWatching, AWatcherSeesNoBar) {
  WatchableApp app;
  WordGameInfo info;
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  ArtScene scene;
  app.watching = 1;
  app.chair = 0;
  app.screen = {1024, 768};
  app.info = &info;
  info.SetApp(&app);
  scene.SetApp(&app);
  ASSERT_EQ(host.Attach(scene), 1);
  host.InitScreen(1024, 768);
  host.Start();
  host.Frame(clock, 30);
  ButtonFrame* bar = scene.SystemBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->BaseEntity()->IsVisible());
  Control* music = scene.Entities().GetControl(scene.ToolControlId(0));
  ASSERT_NE(music, nullptr);
  EXPECT_FALSE(scene.Entities().GetEntity(music->GetEntityId())->IsVisible());
  // In its place at the bottom left, the watcher's see-hand control.
  Control* see = scene.Entities().GetControl(scene.SeeHandControlId());
  ASSERT_NE(see, nullptr);
  const Entity* e = scene.Entities().GetEntity(see->GetEntityId());
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->IsVisible());
  EXPECT_EQ(e->GetX(), 40);
  EXPECT_EQ(e->GetY(), 768 - 16);
  const ControlEventAction* click = see->GetEventAction(control_event::kLeftClick);
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->actionId, CMJScene::kEventSeeHandClick);
}

}  // namespace
}  // namespace mj_test
