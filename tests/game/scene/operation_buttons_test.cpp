// The game's operation buttons come as one set: an offer shows all of them,
// the offered ones bright and clickable, the rest dimmed; no offer hides the
// set. Checked on the screen at the buttons' computed places at both sizes.
#include <gtest/gtest.h>

#include "engine/core/control.h"
#include "tests/game/support/qorv_scene_fixture.h"

namespace qorv_test {
namespace {

constexpr uint32_t kPengBit = 0x1, kPassBit = 0x20;

class OperationButtons : public QorvSceneTest, public ::testing::WithParamInterface<SIZE> {
 protected:
  void SetUp() override {
    Open(GetParam());
    QorvHand hand;
    hand.dealer = 1;
    hand.current = 1;
    hand.status = CMJGameInfo::kHandRunning;
    hand.own = {0, 9, 40, 41, 50, 60, 70, 80, 90, 100, 44, 108, 120};
    StartHand(hand);
  }
  Entity* ButtonEntity(int index) {
    Control* c = scene.Entities().GetControl(scene.OperationControlId(index));
    return c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
  }
  bool Clickable(int index) {
    Control* c = scene.Entities().GetControl(scene.OperationControlId(index));
    const ControlEventAction* click = c ? c->GetEventAction(control_event::kLeftClick) : nullptr;
    return click && click->actionId != 0;
  }
  // Mean brightness of a button's square on the screen.
  double Brightness(int index) {
    const Entity* e = ButtonEntity(index);
    long sum = 0, n = 0;
    for (int y = e->GetY() - 10; y < e->GetY() + 10; ++y)
      for (int x = e->GetX() - 10; x < e->GetX() + 10; ++x, ++n) {
        const mj_test::Rgb c = At(x, y);
        sum += c.r + c.g + c.b;
      }
    return double(sum) / double(n);
  }
  // The cloth's brightness right of the set.
  double Cloth(int y) {
    long sum = 0;
    for (int x = 0; x < 10; ++x) {
      const mj_test::Rgb c = At(screen.cx - 5 - x, y);
      sum += c.r + c.g + c.b;
    }
    return double(sum) / 10;
  }
};

TEST_P(OperationButtons, AnOfferShowsTheWholeSetWithOnlyTheOfferedOnesBright) {
  Discard(2, 18, kPengBit | kPassBit);
  Frames(100);
  Save("buttons_" + std::to_string(screen.cx) + ".png");
  for (int i = 1; i <= 5; ++i) {
    const Entity* e = ButtonEntity(i);
    ASSERT_NE(e, nullptr);
    const bool offered = i == kOfferPeng || i == kOfferPass;
    EXPECT_TRUE(e->IsVisible()) << i;
    EXPECT_EQ(Clickable(i), offered) << i;
    EXPECT_DOUBLE_EQ(e->GetDisplayFactor(), offered ? 0.8 : 0.3) << i;
  }
  // Bright ones stand out of the cloth more than the dimmed ones.
  const double cloth = Cloth(ButtonEntity(kOfferPeng)->GetY());
  EXPECT_GT(Brightness(kOfferPeng) - cloth, 2 * (Brightness(kOfferChi) - cloth));
  EXPECT_GT(Brightness(kOfferPass) - cloth, 2 * (Brightness(kOfferHu) - cloth));
}

TEST_P(OperationButtons, OnlyPassOfferedStillShowsAllFiveFourOfThemDimmed) {
  Discard(2, 18, kPassBit);
  int shown = 0, bright = 0;
  for (int i = 1; i <= 5; ++i) {
    shown += ButtonEntity(i)->IsVisible();
    bright += Clickable(i);
  }
  EXPECT_EQ(shown, 5);
  EXPECT_EQ(bright, 1);
  EXPECT_TRUE(Clickable(kOfferPass));
}

TEST_P(OperationButtons, NoOfferHidesTheWholeSet) {
  Discard(2, 18, kPengBit | kPassBit);
  Discard(2, 19, 0);
  Frames(100);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(ButtonEntity(i)->IsVisible()) << i;
  // A pass answered switches every button off: the set goes with it.
  Discard(2, 18, kPassBit);
  scene.ClearOperationButtons(0);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(ButtonEntity(i)->IsVisible()) << i;
}

TEST_P(OperationButtons, TheToolbarStaysWhileOffersComeAndGo) {
  auto tools_usable = [&] {
    int usable = 0;
    for (int slot = 0; slot < CMJScene::kToolButtonCount; ++slot) {
      Control* c = scene.Entities().GetControl(scene.ToolControlId(slot));
      const Entity* e = c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
      const ControlEventAction* click = c ? c->GetEventAction(control_event::kLeftClick) : nullptr;
      usable += e && e->IsVisible() && click && click->actionId != 0;
    }
    return usable;
  };
  ASSERT_EQ(tools_usable(), CMJScene::kToolButtonCount);
  Discard(2, 18, kPengBit | kPassBit);
  EXPECT_EQ(tools_usable(), CMJScene::kToolButtonCount);
  Discard(2, 19, 0);
  EXPECT_EQ(tools_usable(), CMJScene::kToolButtonCount) << "no offer hid the toolbar";
  scene.ClearOperationButtons(0);
  EXPECT_EQ(tools_usable(), CMJScene::kToolButtonCount);
}

TEST_P(OperationButtons, TheSetStandsSixtyPixelsLeftOfTheTablesPlace) {
  // The mahjong layer ends the row 20 pixels left of the right seat's hand.
  const RECT right = scene.GetHandAreaRect(kMJViewRight);
  const int32_t row_right = screen.cx - (right.right - right.left) - 20;
  int32_t rightmost = 0;
  for (int i = 1; i <= 5; ++i) rightmost = std::max(rightmost, ButtonEntity(i)->GetX() + 20);
  EXPECT_EQ(rightmost, row_right - 60);
}

INSTANTIATE_TEST_SUITE_P(Screens, OperationButtons, ::testing::Values(SIZE{1024, 768}, SIZE{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

}  // namespace
}  // namespace qorv_test
