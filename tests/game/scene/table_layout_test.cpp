// What a player reads on the table is not covered by what the table shows
// beside it, on the table pane the program's window gives it at each screen
// it plays at: the auto-play indicator leaves the clock, the stake and the
// dice in view, and the claim buttons stand clear of the own wind badge,
// the own thrown tile, the own name, the clock, the indicator and the
// hands. Checked at the entities' computed rectangles and, for the label's
// writing, on the screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/control.h"
#include "tests/game/support/qorv_scene_fixture.h"

namespace qorv_test {
namespace {

constexpr uint32_t kPengBit = 0x1, kPassBit = 0x20;

// A screen and the table pane the program's main window leaves there.
struct Screen {
  SIZE screen;
  SIZE pane;
};

std::string Name(const Screen& s) { return std::to_string(s.screen.cx) + "x" + std::to_string(s.screen.cy); }
void PrintTo(const Screen& s, std::ostream* out) { *out << Name(s); }

std::string Text(const RECT& r) {
  return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "]";
}

bool Overlap(const RECT& a, const RECT& b) {
  RECT both;
  return ::IntersectRect(&both, &a, &b) != 0;
}

class TableLayout : public QorvSceneTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    Open(GetParam().screen, GetParam().pane);
    QorvHand hand;
    hand.dealer = 1;
    hand.current = 1;
    hand.status = CMJGameInfo::kHandRunning;
    StartHand(hand);
  }
  // Where an entity stands on the screen; empty while it is hidden.
  RECT Box(uint32_t id) {
    const Entity* e = scene.Entities().GetEntity(id);
    if (!e || !e->IsVisible()) return {};
    const int32_t w = e->GetWidth(), h = e->GetHeight();
    return {e->GetX() - w / 2, e->GetY() - h / 2, e->GetX() + w - w / 2, e->GetY() + h - h / 2};
  }
  RECT ControlBox(uint32_t control) {
    const Control* c = scene.Entities().GetControl(control);
    return c ? Box(c->GetEntityId()) : RECT{};
  }
  // The wind badge shown at the own seat.
  RECT OwnWindBadge() {
    const POINT at = scene.GetSeatAnchor(kMJViewOwn);
    for (int k = 0; k < 4; ++k) {
      const Entity* e = scene.Entities().GetEntity(scene.WindMarkEntity(k));
      if (e && e->IsVisible() && e->GetX() == at.x && e->GetY() == at.y) return Box(e->GetId());
    }
    return {};
  }
  // The label's writing: the stake in yellow, the dice in white.
  std::vector<POINT> Written(const RECT& area, bool (*kind)(const mj_test::Rgb&)) {
    std::vector<POINT> points;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (kind(At(x, y))) points.push_back({x, y});
    return points;
  }
  static bool Yellow(const mj_test::Rgb& c) { return c.r >= 200 && c.g >= 200 && c.b <= 100; }
  static bool White(const mj_test::Rgb& c) { return c.r >= 230 && c.g >= 230 && c.b >= 230; }
};

TEST_P(TableLayout, TheAutoPlayIndicatorLeavesTheClockTheStakeAndTheDiceInView) {
  const RECT area = scene.GetLabelAreaRect();
  const std::vector<POINT> stake = Written(area, Yellow), dice = Written(area, White);
  ASSERT_FALSE(stake.empty()) << "no stake written in " << Text(area);
  ASSERT_FALSE(dice.empty()) << "no dice drawn in " << Text(area);
  scene.SetAutoPlay();
  Frames(100);
  Save("autoplay_" + Name(GetParam()) + ".png");
  const RECT indicator = Box(scene.AutoPlayIndicatorEntity()), clock = Box(scene.ClockFaceEntity());
  ASSERT_FALSE(::IsRectEmpty(&indicator)) << "auto-play shows no indicator";
  ASSERT_FALSE(::IsRectEmpty(&clock));
  EXPECT_FALSE(Overlap(indicator, clock)) << "the indicator at " << Text(indicator) << " covers the clock at "
                                          << Text(clock);
  // The indicator changes colour, so the writing is judged by where it was.
  for (const auto& [what, points, kind] :
       {std::tuple{"stake", &stake, &Yellow}, std::tuple{"dice", &dice, &White}}) {
    int covered = 0;
    for (const POINT& p : *points) covered += !kind(At(p.x, p.y));
    EXPECT_EQ(covered, 0) << "the indicator at " << Text(indicator) << " covers " << covered << " of the "
                          << points->size() << " pixels of the " << what;
  }
}

TEST_P(TableLayout, TheClaimButtonsStandClearOfWhatThePlayerReads) {
  scene.SetAutoPlay();
  Discard(2, 18, kPengBit | kPassBit);
  Frames(100);
  Save("claims_" + Name(GetParam()) + ".png");
  const RECT pane{0, 0, GetParam().pane.cx, GetParam().pane.cy};
  const struct {
    const char* what;
    RECT rect;
  } read[] = {
      {"the own wind badge", OwnWindBadge()},
      {"the own thrown tile", scene.GetThrownMarkRect(kMJViewOwn)},
      {"the own name", Box(scene.SeatPlate(kMJViewOwn).nPlate)},
      {"the clock", Box(scene.ClockFaceEntity())},
      {"the auto-play indicator", Box(scene.AutoPlayIndicatorEntity())},
      {"the own hand", scene.GetHandAreaRect(kMJViewOwn)},
      {"the right seat's hand", scene.GetHandAreaRect(kMJViewRight)},
  };
  ASSERT_FALSE(::IsRectEmpty(&read[0].rect)) << "no wind badge at the own seat";
  int shown = 0;
  for (int i = 1; i <= CMJScene::kButtonCount; ++i) {
    const RECT button = ControlBox(scene.OperationControlId(i));
    if (::IsRectEmpty(&button)) continue;
    ++shown;
    RECT inside;
    ::IntersectRect(&inside, &button, &pane);
    EXPECT_TRUE(::EqualRect(&inside, &button)) << "button " << i << " at " << Text(button) << " is past the pane";
    for (const auto& r : read)
      EXPECT_FALSE(Overlap(button, r.rect))
          << "button " << i << " at " << Text(button) << " stands over " << r.what << " at " << Text(r.rect);
  }
  EXPECT_EQ(shown, CMJScene::kButtonCount);
}

// The panes the program's main window gives the table at each size.
INSTANTIATE_TEST_SUITE_P(Screens, TableLayout,
                         ::testing::Values(Screen{{800, 600}, {652, 590}}, Screen{{1024, 768}, {798, 758}},
                                           Screen{{1280, 1024}, {997, 1014}}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return Name(info.param); });

}  // namespace
}  // namespace qorv_test
