// Four-frame image buttons: the frame follows the pointer and the enabled
// state, the overlay plane follows the button, and sound values play as ids
// or as files of the sound folder.
#include <gtest/gtest.h>

#include "engine/kinds/image_entity.h"
#include "engine/sound/sound_player.h"
#include "engine/widgets/image_button.h"
#include "widget_fixture.h"

namespace {

using enginetest::SolidImage;
using enginetest::WidgetTest;

constexpr uint32_t kClicked = 950;

class ImageButtonTest : public WidgetTest {
 protected:
  // The strip's frames are 24 x 16, shown around (60, 50). The host frame run after Show() puts
  // the button on screen, where the hit test can find it; x = 150 in the tests lies well outside.
  ImageButton* Button() {
    ResourceManager::GetInstance().AddImage("four_frames", SolidImage(24, 16, 0xFF808080, 0, 4));
    auto* b = static_cast<ImageButton*>(M().AdoptObject(new ImageButton()));
    EXPECT_EQ(b->Create("four_frames", kClicked, nullptr, 0), 1);
    b->MoveTo(60, 50);
    b->Show();
    host.Frame(clock);
    return b;
  }
};

TEST_F(ImageButtonTest, FramesFollowThePointerAndTheEnabledState) {
  ImageButton* b = Button();
  ImageEntity* image = b->Image();
  EXPECT_EQ(image->GetWidth(), 24);
  EXPECT_EQ(M().GetEntity(b->OverlayId())->GetX(), 60);  // the overlay followed
  // The steps share one button, so their order matters: the pointer has already left when the
  // button is disabled, which is why enabling it gives frame 0 and not the pointer's frame 1.
  const struct {
    int action;  // 0 move, 1 down, 2 up, 3 disable, 4 enable
    int32_t x;
    uint16_t frame;
  } steps[] = {{0, 60, 1}, {1, 60, 2}, {2, 60, 1}, {0, 150, 0}, {3, 0, 3}, {4, 0, 0}};
  for (const auto& s : steps) {
    if (s.action == 0) scene.OnMouseMove(0, s.x, 50);
    if (s.action == 1) scene.OnLButtonDown(1, s.x, 50);
    if (s.action == 2) scene.OnLButtonUp(0, s.x, 50);
    if (s.action == 3) b->SetEnabled(0);
    if (s.action == 4) b->SetEnabled(1);
    EXPECT_EQ(image->GetFrameIndex(), s.frame) << "step " << (&s - steps);
  }
  // One press and release over the button make one click; the moves, the disabling and the
  // enabling post nothing.
  EXPECT_EQ(Take(), (std::vector<uint32_t>{kClicked}));
}

TEST_F(ImageButtonTest, SoundValuesPlayAsIdsOrAsFilesOfTheSoundFolder) {
  const auto& twelve = AddSound(12);
  const auto file = Tone(20, 1000);
  folder_.Write("sounds/leave.wav", AsText(file));
  // Must be set before the pointer leaves, as the bare name leave.wav is found through this
  // folder.
  M().Sound().SetSoundFolder((folder_.path() + "/sounds/").c_str());
  ImageButton* b = Button();
  b->SetSounds("0", "12", "leave.wav");  // press: none, enter: id 12, leave: a file
  scene.OnMouseMove(0, 60, 50);
  // Ends the enter sound so that the leave sound can start. The press in between starts no wave,
  // its value being "0".
  backend_->FinishAll();
  scene.OnLButtonDown(1, 60, 50);
  scene.OnLButtonUp(0, 60, 50);
  scene.OnMouseMove(0, 150, 50);
  EXPECT_EQ(Played(), (std::vector<std::vector<uint8_t>>{twelve, file}));
}

TEST(IntegerTextTest, ASignIsAllowedOnlyFirst) {
  // An empty text and a lone sign pass as well; "1-2" fails because its sign is not the first
  // character.
  const struct {
    const char* text;
    bool integer;
  } cases[] = {{"", true}, {"12", true}, {"-3", true}, {"+7", true}, {"1-2", false}, {"--1", false},
               {"1.5", false}, {"ding.wav", false}, {"-", true}};
  for (const auto& c : cases) EXPECT_EQ(IsIntegerText(c.text), c.integer) << c.text;
}

}  // namespace
