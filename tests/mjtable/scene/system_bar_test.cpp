// The system bar on the headless screen: the five tool buttons' clicks and
// pictures, the hand areas kept clear of the bar, the auto-play indicator's
// recolouring, and a watcher's see-hand control in the bar's place.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/control.h"
#include "engine/input/pointer_input.h"
#include "engine/widgets/advanced_button.h"
#include "platform/core/tip_placement.h"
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
};

TEST_P(SystemBar, FiveToolsInTheirBarWithTheirClicksAndTheHandsClearOfIt) {
  Run(20);
  Save("system_bar_" + std::to_string(screen.cx) + ".png");
  ButtonFrame* bar = scene.SystemBar();
  ASSERT_NE(bar, nullptr);
  Entity* base = Base();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(bar->ButtonCount(), CMJScene::kToolButtonCount);
  // A seated player has no see-hand control.
  const Control* see = scene.Entities().GetControl(scene.SeeHandControlId());
  ASSERT_NE(see, nullptr);
  EXPECT_FALSE(scene.Entities().GetEntity(see->GetEntityId())->IsVisible());
  EXPECT_EQ(scene.GetSystemBarHeight(), 34);
  const uint32_t clicks[CMJScene::kToolButtonCount] = {CMJScene::kEventMusicClick, CMJScene::kEventSkinClick,
                                                 CMJScene::kEventSortClick, CMJScene::kEventAutoPlayClick,
                                                 CMJScene::kEventScreenshotClick};
  for (int slot = 0; slot < CMJScene::kToolButtonCount; ++slot) {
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
  }
  // Each 30-pixel button sits on a piece of its own, clear of its neighbours,
  // and the bar is as tall as a button at least.
  constexpr int32_t kToolSize = 30;
  EXPECT_GE(bar->GetHeight(), kToolSize);
  for (int slot = 1; slot < CMJScene::kToolButtonCount; ++slot)
    EXPECT_GE(ToolEntity(slot)->GetX() - ToolEntity(slot - 1)->GetX(), kToolSize) << slot;
  // A click reaches the toolbar's action: the music starts.
  EXPECT_EQ(scene.IsMusicOn(), 0);
  Tool(0)->SendEvent(control_event::kLeftClick, nullptr);
  Run(3);
  EXPECT_EQ(scene.IsMusicOn(), 1);
}

// While auto-play is on its picture stands in the table's centre, the
// text's pixels taking a new colour every 100 ms; off, it is gone.
TEST_P(SystemBar, TheAutoPlayIndicatorShowsWhileAutoPlayIsOnAndChangesColour) {
  Entity* indicator = scene.Entities().GetEntity(scene.AutoPlayIndicatorEntity());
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
  // Nothing else keeps a trace of the red: a smoothed edge of the text
  // would stay a red blend round each stroke in every later colour.
  std::vector<POINT> fringe;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const Rgb c = At(x, y);
      const bool text = c.r == now.r && c.g == now.g && c.b == now.b;
      if (!text && c.r >= 120 && c.r >= c.g + 60 && c.r >= c.b + 60) fringe.push_back({x, y});
    }
  EXPECT_TRUE(fringe.empty()) << fringe.size() << " pixels of a red fringe, the first at " << fringe[0].x << ","
                              << fringe[0].y;
  scene.SetAutoPlay();
  host.Frame(clock, 10);
  EXPECT_FALSE(indicator->IsVisible());
  EXPECT_EQ(scene.IsAutoPlayOn(), 0);
}

// The tip of a tool button the pointer rests on fits its short word, stands
// wholly on the table even at the bar's left end, by the pointer and clear
// of the button, and goes when the pointer leaves the button.
TEST_P(SystemBar, AToolTipFitsItsWordStaysOnTheTableAndGoesWhenThePointerLeaves) {
  scene.ShowToolbar(1);
  if (Small()) scene.ExpandSystemBar();
  Run(20);
  const Entity* music = ToolEntity(0);
  const Entity* tip = scene.Entities().GetEntity(scene.TooltipEntity());
  ASSERT_NE(music, nullptr);
  ASSERT_NE(tip, nullptr);
  scene.OnMouseMove(0, music->GetX(), music->GetY());
  Run(1);
  ASSERT_EQ(uint32_t(scene.GetInputController()->GetState()->words[input_word::kHovered]), music->GetId());
  for (int tick = 0; tick < 10 && !tip->IsVisible(); ++tick) {
    scene.OnHoverTimer(0);
    Run(1);
  }
  Run(3);
  ASSERT_TRUE(tip->IsVisible()) << "no tip after a second's rest";
  const int32_t line = scene.GetFontHeight();
  EXPECT_LE(tip->GetHeight(), 2 * line) << "a one-line tip as tall as the whole note";
  EXPECT_LE(tip->GetWidth(), 4 * line) << "a two-character tip as wide as the whole note";
  // As a desktop tip stands: wholly on the table, below the pointer's
  // arrow or just above it, and never over the button it tells of.
  EXPECT_GE(tip->GetLeft(), 0) << "the tip hangs off the table's left edge";
  EXPECT_LE(tip->GetBottom(), screen.cy) << "the tip hangs off the table's bottom";
  EXPECT_TRUE(tip->GetTop() >= music->GetY() + plat::kTipPointerDepth || tip->GetBottom() <= music->GetY())
      << "the tip hides the pointer";
  const bool apart = tip->GetRight() <= music->GetLeft() || music->GetRight() <= tip->GetLeft() ||
                     tip->GetBottom() <= music->GetTop() || music->GetBottom() <= tip->GetTop();
  EXPECT_TRUE(apart) << "the tip stands over its button";
  // Out to the table's cloth: the tip goes.
  scene.OnMouseMove(0, screen.cx / 2, screen.cy / 3);
  Run(3);
  EXPECT_FALSE(tip->IsVisible());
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
  const ControlEventAction* click = see->GetEventAction(control_event::kOwnAction);
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->actionId, CMJScene::kEventSeeHandClick);
}

}  // namespace
}  // namespace mj_test
