// Plane buttons and the message-box button: looks and factors by state,
// sounds, clicks and hotkeys, the text field, snapshots, user data, and a
// box that deletes itself from its own click.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/kinds/plane_entity.h"
#include "engine/render/render_surface.h"
#include "engine/widgets/advanced_button.h"
#include "widget_fixture.h"

namespace {

using enginetest::WidgetTest;
namespace ev = control_event;

constexpr uint32_t kClicked = 900;
constexpr uint32_t kKeyA = 'A';

class PlaneButtonTest : public WidgetTest {
 protected:
  // A shown, filled 40 x 20 button at (60, 50) whose click posts kClicked untargeted.
  AdvancedButton* Button() {
    auto* b = static_cast<AdvancedButton*>(M().AdoptObject(new AdvancedButton()));
    b->CreateAt(0, kClicked, nullptr, 60, 50, 40, 20, 1);
    b->SetFillColor(RGB(0, 128, 0), 1);
    return b;
  }
  // Same place, size and event as Button(), but made by the scene, and it deletes itself once
  // clicked.
  MessageBoxButton* BoxButton() { return scene.CreateAdvancedButton(kClicked, 0, 60, 50, 40, 20, 1); }
  double Factor(const AdvancedButton& b) { return b.Plane()->GetDisplayFactor(); }
};

TEST_F(PlaneButtonTest, StatesSetTheirFactorsAndSoundsInTheOrderOfEvents) {
  // These references outlive the later AddSound calls because the sounds are kept in a std::map,
  // whose elements do not move on insertion.
  const auto& enter = AddSound(11);
  const auto& press = AddSound(12);
  const auto& leave = AddSound(13);
  AdvancedButton* b = Button();
  b->SetSounds(11, 12, 13);
  // A new button has both bits set before any pointer has come near; the first enter drops
  // kNormal.
  EXPECT_EQ(b->State(), button_state::kPointerOver | button_state::kNormal);
  // The factor does not follow from the state alone: after the release and after the leave the
  // state is kNormal both times, yet the factor is 1.0 first and 0.8 then. Each step starts from
  // what the one before left.
  const struct {
    const char* what;
    int32_t x, y;
    int action;  // 0 move, 1 down, 2 up
    double factor;
    uint32_t state;
  } steps[] = {
      {"enter", 60, 50, 0, 1.0, button_state::kPointerOver},
      {"press", 60, 50, 1, 0.3, button_state::kPointerOver | button_state::kPressed},
      {"release: normal, yet still under the pointer", 60, 50, 2, 1.0, button_state::kNormal},
      {"leave", 150, 50, 0, 0.8, button_state::kNormal},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.action == 0) scene.OnMouseMove(0, s.x, s.y);
    if (s.action == 1) scene.OnLButtonDown(1, s.x, s.y);
    if (s.action == 2) scene.OnLButtonUp(0, s.x, s.y);
    // Without this a sound still playing would keep the next from starting. The release has no
    // sound, so four steps give three waves.
    backend_->FinishAll();
    EXPECT_DOUBLE_EQ(Factor(*b), s.factor);
    EXPECT_EQ(b->State(), s.state);
  }
  EXPECT_EQ(Played(), (std::vector<std::vector<uint8_t>>{enter, press, leave}));
}

TEST_F(PlaneButtonTest, ItsLookIsDrawnIntoThePlane) {
  AdvancedButton* b = Button();
  b->SetEdgeColor(RGB(255, 0, 0), 1);
  const PlaneEntity* plane = b->Plane();
  // Rows are 40 pixels wide, so (20, 10) is index 10 * 40 + 20 = 420. The mask drops the top byte.
  // Pixels hold red in the high colour byte, while RGB() puts it in the lowest, so RGB(255, 0, 0)
  // reads back as 0xFF0000.
  auto at = [&](int x, int y) { return plane->Payload()->Pixels()[size_t(y) * 40 + size_t(x)] & 0xFFFFFF; };
  EXPECT_EQ(at(0, 0), 0xFF0000u);    // the edge
  EXPECT_EQ(at(20, 10), 0x008000u);  // the fill
  const uint32_t image = ResourceManager::GetInstance().AddImage("button_face", enginetest::SolidImage(40, 20, 0xFF0000FF));
  b->SetImage(GameBase::GetImageFrameById(image, 0), 0, 1.0, 1);
  EXPECT_EQ(b->Look(), button_look::kImage);
  // The image's blue has replaced the green fill at the same pixel.
  EXPECT_EQ(at(20, 10), 0x0000FFu);
}

TEST_F(PlaneButtonTest, AClickPostsItsEventOnceAndAHotkeyOnceToo) {
  AdvancedButton* b = Button();
  b->SetHotkey(kKeyA);
  b->SetAction(ev::kKeyDown, 0, nullptr);  // key downs come back as event 22
  b->TakeKeys();
  Click(60, 50);
  EXPECT_EQ(Take(), (std::vector<uint32_t>{kClicked}));
  scene.OnKeyDown(kKeyA, 1, 0);
  scene.OnKeyUp(kKeyA, 1, 0);
  scene.OnKeyDown('B', 1, 0);
  // Take() hands over just what came since the last call, so this one event is the hotkey's and
  // not the mouse click's. The key up and the 'B' added nothing.
  EXPECT_EQ(Take(), (std::vector<uint32_t>{kClicked}));
  b->Hide();  // a hidden button's hotkey does nothing
  scene.OnKeyDown(kKeyA, 1, 0);
  EXPECT_EQ(Take(), (std::vector<uint32_t>{}));
}

TEST_F(PlaneButtonTest, LongTextsAreCutWhereACharacterStarts) {
  AdvancedButton* b = Button();
  // Double-byte characters only: the field's 255th byte would split one.
  std::string text;
  while (text.size() < 400) text += "麻";
  b->SetText(0, 0, text, 1);
  // 255 is odd and would end in the middle of a character, so the cut falls back to 254 bytes,
  // which is 127 whole characters.
  EXPECT_EQ(b->Text().size(), 254u);
  EXPECT_EQ(b->Text(), std::string_view(text).substr(0, 254));
  char event71[] = "短";
  // The same text change by way of an event, with the text as its payload; it fits the field and
  // arrives whole.
  EngineEvent fitted{button_event::kSetText, event71, 0, nullptr};
  b->HandleEvent(&fitted);
  EXPECT_EQ(b->Text(), "短");
}

TEST_F(PlaneButtonTest, SnapshotsKeepTheButtonsIdentityAndRefuseAForeignBlock) {
  AdvancedButton* a = Button();
  a->SetText(3, 4, "甲", 0);
  a->SetSounds(1, 2, 3);
  MessageBoxButton* b = scene.CreateAdvancedButton(kClicked + 1, 0, 150, 50, 40, 20, 1);
  EXPECT_EQ(b->ClickEvent().id, kClicked + 1);
  // The block carries its own size, set on construction, and the button compares it before reading
  // or writing.
  ButtonSnapshot snapshot;
  EngineEvent save{button_event::kSaveSnapshot, &snapshot, 0, nullptr};
  EXPECT_EQ(a->HandleEvent(&save), 0);
  EngineEvent restore{button_event::kRestoreSnapshot, &snapshot, 0, nullptr};
  // Noted before the restore, to show that text and click event are taken over from the first
  // button while the plane and the control stay those of the second.
  const uint32_t plane = b->PlaneId(), control = b->GetOwnControlId();
  EXPECT_EQ(b->HandleEvent(&restore), 0);
  EXPECT_EQ(b->Text(), "甲");
  EXPECT_EQ(b->ClickEvent().id, kClicked);
  EXPECT_EQ(b->PlaneId(), plane);
  EXPECT_EQ(b->GetOwnControlId(), control);
  // A block of another size is left alone and changes nothing.
  ButtonSnapshot wrong;
  wrong.size = 16;
  // A filler the save would overwrite if it ignored the size.
  std::memset(wrong.text, 'z', sizeof wrong.text);
  EngineEvent saveWrong{button_event::kSaveSnapshot, &wrong, 0, nullptr};
  a->HandleEvent(&saveWrong);
  EXPECT_EQ(wrong.text[0], 'z');
  EngineEvent restoreWrong{button_event::kRestoreSnapshot, &wrong, 0, nullptr};
  b->HandleEvent(&restoreWrong);
  // Still the text of the good restore above, not the filler.
  EXPECT_EQ(b->Text(), "甲");
}

TEST_F(PlaneButtonTest, UserDataIsCopiedOnlyAsFarAsTheBlockReaches) {
  AdvancedButton* b = Button();
  uint8_t in[6] = {1, 2, 3, 4, 5, 6};
  // The block takes its length from the array it is built on: 6 bytes here, 4 for the reading one
  // below.
  ButtonUserDataBlock write{in};
  EngineEvent e76{button_event::kWriteUserData, &write, 0, nullptr};
  EXPECT_EQ(b->HandleEvent(&e76), 0);
  EXPECT_EQ(b->UserData().size(), 6u);
  uint8_t out[4] = {};
  ButtonUserDataBlock read{out};
  EngineEvent e75{button_event::kReadUserData, &read, 0, nullptr};
  EXPECT_EQ(b->HandleEvent(&e75), 0);
  // The smaller of the 6 stored bytes and the 4 the block can hold; the last one copied is the
  // fourth, with value 4.
  EXPECT_EQ(read.copied, 4u);
  EXPECT_EQ(out[3], 4);
}

TEST_F(PlaneButtonTest, AMessageBoxButtonDeletesItsPlaneOnlyAfterItsClickHandlerReturned) {
  MessageBoxButton* b = BoxButton();
  // The ids are read while the button exists. After the queue has run, b must not be used, so the
  // checks look the objects up by id.
  const uint32_t plane = b->PlaneId(), control = b->GetOwnControlId();
  Click(60, 50);
  // Still whole right after the click: the deletion waits in the queue,
  // and a second click meanwhile posts nothing more.
  EXPECT_NE(M().GetEntity(plane), nullptr);
  Click(60, 50);
  // Take() also runs the queue, so the waiting deletion has happened by the next line.
  EXPECT_EQ(Take(), (std::vector<uint32_t>{kClicked}));
  EXPECT_EQ(M().GetEntity(plane), nullptr);
  EXPECT_EQ(M().GetControl(control), nullptr);
}

TEST_F(PlaneButtonTest, WithTheDeleteParentFlagTheWholeBoxGoes) {
  // Centred at (60, 60) and 100 x 60 in size, the box spans y from 30 to 90 and so lies under the
  // button at (60, 50).
  PlaneEntity* box = scene.CreatePlaneEntity(kFocusLayer, 60, 60, 100, 60, 0, 0);
  scene.ShowEntity(box, 1);
  MessageBoxButton* b = BoxButton();
  b->SetDeleteParent(1);
  // The link has to exist before the click, since the flag set above acts on the parent of the
  // button's plane.
  box->AddChild(b->Plane(), link_flag::kOwned | link_flag::kMove);
  const uint32_t boxId = box->GetId(), plane = b->PlaneId();
  Click(60, 50);
  EXPECT_EQ(Take(), (std::vector<uint32_t>{kClicked}));
  // The box is gone although the click went to the button, and the button's plane has gone with
  // it.
  EXPECT_EQ(M().GetEntity(boxId), nullptr);
  EXPECT_EQ(M().GetEntity(plane), nullptr);
}

}  // namespace
