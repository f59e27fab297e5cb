/*
 * Runs a button whose face is one frame of an image entity. Create makes and binds the image,
 * hangs an overlay plane on it and stores the click event; HandleEvent then turns pointer, key and
 * enable events into frame changes, sounds and posts of that stored event. The image is kept by id
 * and looked up for each use, so a frame change after its deletion does nothing.
 */
#include "engine/widgets/image_button.h"

#include <cstdlib>

#include "engine/core/control.h"
#include "engine/core/entity_manager.h"
#include "engine/core/game_base.h"
#include "engine/core/input_state.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/plane_entity.h"
#include "engine/render/render_surface.h"
#include "engine/sound/sound_player.h"

namespace {

// Create takes no position, so the image starts far out of view until it is moved.
constexpr int32_t kOffScreen = -100000;
constexpr COLORREF kNone = 0xFF00FF;
constexpr uint32_t kFollowAll = 0x1C06F;
constexpr uint32_t kFirstEvent = 2, kLastEvent = 70;

}  // namespace

bool IsIntegerText(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

ImageEntity* ImageButton::Image() const {
  Entity* entity = manager_ ? manager_->GetEntity(imageId_) : nullptr;
  return entity && entity->GetType() == entity_type::kImage ? static_cast<ImageEntity*>(entity) : nullptr;
}

void ImageButton::OnAttached() { SetDefaultButtonActions(); }

// Returns 0 without a game or an image. The overlay is optional: if it cannot be made, overlayId_
// stays as it was and the result is still 1.
int ImageButton::Create(std::string_view imageName, uint32_t eventId, void* param, uint32_t target) {
  GameBase* game = manager_ ? manager_->GetGame() : nullptr;
  if (!game) return 0;
  const ImageFrame frame = GameBase::GetImageFrameByName(imageName, 0);
  ImageEntity* image = game->CreateImageEntityEx(kFocusLayer, kOffScreen, kOffScreen, frame, 0, kNone);
  if (!image) return 0;
  imageId_ = image->GetId();
  // Posted again on each click, so whatever param points to has to outlive the button's use.
  click_ = {eventId, param, target, nullptr};
  BindEntity(image);
  // Made after the image because it copies the image's position and size.
  if (PlaneEntity* overlay = game->CreatePlaneEntity(kFocusLayer, image->GetX(), image->GetY(), image->GetWidth(),
                                                     image->GetHeight(), kNone, 0)) {
    overlayId_ = overlay->GetId();
    image->AddChild(overlay, kFollowAll);
  }
  return 1;
}

void ImageButton::SelectFrame(uint32_t index) {
  if (ImageEntity* image = Image()) {
    image->SelectFrame(index);
    image->Commit();
  }
}

void ImageButton::SetSounds(std::string press, std::string enter, std::string leave) {
  pressSound_ = std::move(press);
  enterSound_ = std::move(enter);
  leaveSound_ = std::move(leave);
}

// "12" plays sound resource 12 and "click.wav" a file from the folder. An empty text counts as a
// number, converts to 0 and stays silent, as does "0".
void ImageButton::PlaySound(const std::string& value) {
  if (!manager_) return;
  if (!IsIntegerText(value)) {
    manager_->Sound().PlayEffectInFolder(value.c_str());
    return;
  }
  if (const long id = std::strtol(value.c_str(), nullptr, 10)) manager_->Sound().PlayEffectResource(uint32_t(id), "sound");
}

void ImageButton::PostClick() {
  if (manager_) manager_->PostEventRecord(&click_, kPostNow);
}

int ImageButton::HandleEvent(EngineEvent* event) {
  using namespace control_event;
  using namespace image_button_frame;
  if (event->id < kFirstEvent || event->id > kLastEvent) return 1;
  const auto* state = static_cast<const InputState*>(event->param);
  switch (event->id) {
    case kEnter:
      PlaySound(enterSound_);
      SelectFrame(kPointerOver);
      break;
    case kLeave:
      PlaySound(leaveSound_);
      SelectFrame(kNormal);
      break;
    case kLeftDown:
      PlaySound(pressSound_);
      SelectFrame(kPressed);
      break;
    case kLeftUp:
      // Back to the pointer-over frame, not the normal one, which comes with the leave event.
      SelectFrame(kPointerOver);
      break;
    case kLeftClick:
      PostClick();
      break;
    case kLeftDrag:
      if (state) MoveTo(state->words[InputState::kPointerX], state->words[InputState::kPointerY]);
      break;
    case kKeyDown: {
      // A hotkey sounds like a press and posts the click, but leaves the frame alone.
      if (IsHotkeyPress(state, hotkey_, Image())) {
        PlaySound(pressSound_);
        PostClick();
      }
      break;
    }
    case engine_event::kDisabled:
      SelectFrame(kDisabled);
      break;
    case engine_event::kEnabled:
      SelectFrame(kNormal);
      break;
    default:
      break;
  }
  return 1;
}
