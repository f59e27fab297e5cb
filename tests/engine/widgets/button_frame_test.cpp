// The button bar: pieces laid out around its slots, buttons placed and
// taken back, a new count of slots, and the fade with the pointer.
#include <gtest/gtest.h>

#include "engine/kinds/image_entity.h"
#include "engine/widgets/advanced_button.h"
#include "engine/widgets/button_frame.h"
#include "widget_fixture.h"

namespace {

using enginetest::SolidImage;
using enginetest::WidgetTest;

class ButtonFrameTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    ResourceManager& r = ResourceManager::GetInstance();
    const uint32_t left = r.AddImage("bar_left", SolidImage(6, 20, 0xFF101010));
    const uint32_t right = r.AddImage("bar_right", SolidImage(8, 20, 0xFF202020));
    const uint32_t middle = r.AddImage("bar_middle", SolidImage(30, 20, 0xFF303030));
    pieces_[0] = GameBase::GetImageFrameById(left, 0);
    pieces_[1] = GameBase::GetImageFrameById(right, 0);
    pieces_[2] = GameBase::GetImageFrameById(middle, 0);
    style_.pieces = pieces_;
  }
  // A frame of `count` slots centred at (120, 80), shown.
  BUTTONFRAME* Frame(int32_t count, uint32_t flags = 0) {
    BUTTONFRAME* f = scene.CreatePlaneControl(count, &style_);
    f->SetFlags(flags);
    f->MoveTo(120, 80);
    f->LayoutPieces();
    f->Show();
    return f;
  }
  AdvancedButton* Button() {
    auto* b = static_cast<AdvancedButton*>(M().AdoptObject(new AdvancedButton()));
    b->CreateAt(0, 1, nullptr, 0, 0, 20, 14, 1);
    return b;
  }
  Entity* EntityOf(Control* c) { return M().GetEntity(c->GetEntityId()); }

  ImageFrame pieces_[3];
  ButtonFrameStyle style_;
};

TEST_F(ButtonFrameTest, PiecesAndButtonsAreLaidOutFromTheLeftEdge) {
  BUTTONFRAME* f = Frame(2);
  Entity* base = f->BaseEntity();
  EXPECT_EQ(f->GetWidth(), 2 * 30 + 8 + 6);  // 74: left edge at 120 - 37 = 83
  EXPECT_EQ(f->PieceCount(), 4);
  EXPECT_EQ(M().GetEntity(f->PieceId(0))->GetX(), 83 + 3);
  EXPECT_EQ(M().GetEntity(f->PieceId(2))->GetX(), 89 + 15);
  EXPECT_EQ(M().GetEntity(f->PieceId(3))->GetX(), 119 + 15);
  EXPECT_EQ(M().GetEntity(f->PieceId(1))->GetX(), 149 + 4);
  AdvancedButton* b = Button();
  EXPECT_EQ(f->OnButton(1, b->GetControl()), nullptr);
  EXPECT_EQ(EntityOf(b->GetControl())->GetX(), 134);
  EXPECT_EQ(EntityOf(b->GetControl())->GetZOrder(), base->GetZOrder() + 2);
  // The same control again changes nothing and is returned.
  EXPECT_EQ(f->OnButton(1, b->GetControl()), b->GetControl());
  EXPECT_EQ(base->GetLinkCount(), 5u);
  // Buttons follow the bar.
  f->MoveBy(10, 5);
  EXPECT_EQ(EntityOf(b->GetControl())->GetX(), 144);
  EXPECT_EQ(EntityOf(b->GetControl())->GetY(), 85);
  // Out of range.
  EXPECT_EQ(f->OnButton(2, b->GetControl()), nullptr);
  EXPECT_EQ(f->GetButton(-1), nullptr);
  EXPECT_EQ(f->OffButton(7), nullptr);
  // Taken back, the button still exists and no longer follows.
  Control* off = f->OffButton(1);
  ASSERT_EQ(off, b->GetControl());
  f->MoveBy(10, 0);
  EXPECT_EQ(EntityOf(off)->GetX(), 144);
}

TEST_F(ButtonFrameTest, ANewSlotCountGivesBackTheButtonsThatNoLongerFit) {
  BUTTONFRAME* f = Frame(2);
  AdvancedButton* a = Button();
  AdvancedButton* b = Button();
  f->OnButton(0, a->GetControl());
  f->OnButton(1, b->GetControl());
  EXPECT_EQ(f->SetButtons(2, &style_, 1), -1);
  const uint32_t lastControl = b->GetOwnControlId();
  EXPECT_EQ(f->SetButtons(1, nullptr, 1), 1);
  EXPECT_EQ(f->ButtonCount(), 1);
  EXPECT_EQ(f->PieceCount(), 3);
  EXPECT_EQ(f->GetButton(0), a->GetControl());
  EXPECT_EQ(M().GetControl(lastControl), nullptr);  // mode 1 deleted it
  EXPECT_EQ(f->GetWidth(), 30 + 8 + 6);
  // Mode 0 leaves the extra button alive.
  AdvancedButton* c = Button();
  f->SetButtons(2, nullptr, 0);
  f->OnButton(1, c->GetControl());
  EXPECT_EQ(f->SetButtons(1, nullptr, 0), 1);
  EXPECT_NE(M().GetControl(c->GetOwnControlId()), nullptr);
}

TEST_F(ButtonFrameTest, ItFadesInUnderThePointerAndOutWithItsButtonsDisabled) {
  BUTTONFRAME* f = Frame(1, button_frame_flag::kFadeWithPointer | button_frame_flag::kEnableAfterFadeIn);
  f->SetButtonAction(control_event::kEnter, control_event::kEnter, f->GetOwnControlId());
  f->SetButtonAction(control_event::kLeave, control_event::kLeave, f->GetOwnControlId());
  f->SetDisplayFactor(0.0);
  AdvancedButton* b = Button();
  f->OnButton(0, b->GetControl());
  host.Frame(clock);  // the bar on screen, where the hit test finds it
  Entity* base = f->BaseEntity();
  scene.OnMouseMove(0, 100, 80);  // over the left cap, beside the button
  scene.ProcessEvents();
  EXPECT_TRUE(f->IsActive());
  for (int i = 0; i < 12; ++i) host.Frame(clock);
  EXPECT_DOUBLE_EQ(base->GetDisplayFactor(), 1.0);
  EXPECT_DOUBLE_EQ(EntityOf(b->GetControl())->GetDisplayFactor(), 1.0);  // through the follow flags
  EXPECT_TRUE(b->GetControl()->IsEnabled());
  // The left edge (120 - 44 / 2 = 98) counts as outside: the bar fades out
  // and disables its button.
  scene.OnMouseMove(0, 98, 80);
  scene.ProcessEvents();
  EXPECT_FALSE(f->IsActive());
  EXPECT_FALSE(b->GetControl()->IsEnabled());
  for (int i = 0; i < 12; ++i) host.Frame(clock);
  EXPECT_DOUBLE_EQ(base->GetDisplayFactor(), 0.0);
  // Back in: enabled again only once the fade-in has ended.
  scene.OnMouseMove(0, 101, 80);
  scene.ProcessEvents();
  EXPECT_FALSE(b->GetControl()->IsEnabled());
  for (int i = 0; i < 12; ++i) host.Frame(clock);
  EXPECT_TRUE(b->GetControl()->IsEnabled());
}

TEST_F(ButtonFrameTest, AWidgetMovedUnderARestingPointerIsEntered) {
  AdvancedButton* b = Button();
  b->GetControl()->SetEventAction(control_event::kEnter, 777, 0, nullptr);
  scene.OnMouseMove(0, 200, 120);
  Take();
  b->MoveTo(200, 120);
  EXPECT_EQ(Take(), (std::vector<uint32_t>{777}));
}

TEST_F(ButtonFrameTest, AResetPutsImageButtonsBackToTheirFirstFrame) {
  BUTTONFRAME* f = Frame(1);
  const uint32_t strip = ResourceManager::GetInstance().AddImage("bar_strip", SolidImage(10, 10, 0xFF000000, 0, 4));
  ImageEntity* image = scene.CreateImageEntity(4, 0, 0, strip, 0, 0, 10, 10, 0, kNoColourKey);
  Control* c = scene.ApplyControl(image->GetId(), 0);
  f->OnButton(0, c);
  image->SelectFrame(2);
  c->SetEnabled(0);
  // The reset takes effect at once, not on the next tick.
  scene.ResetButtonFrame(f);
  EXPECT_EQ(image->GetFrameIndex(), 0);
  EXPECT_TRUE(c->IsEnabled());

  // Callback 67 posted as an event carries the frame itself.
  image->SelectFrame(2);
  scene.PostEvent(engine_event::kResetButtonFrame, f, 0, kPostQueued);
  scene.ProcessEvents();
  EXPECT_EQ(image->GetFrameIndex(), 0);

  // A frame that is gone by the time its event comes is not touched.
  image->SelectFrame(2);
  scene.PostEvent(engine_event::kResetButtonFrame, f, 0, kPostQueued);
  M().UnregisterObject(f);
  scene.ProcessEvents();
  EXPECT_EQ(image->GetFrameIndex(), 2);
}

}  // namespace
