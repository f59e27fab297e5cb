// The facade's widget factories and the button-frame reset (system
// callback 67, run at once with the frame as its param).
#include "engine/core/control.h"
#include "engine/core/game_base.h"
#include "engine/kinds/image_entity.h"
#include "engine/widgets/advanced_button.h"
#include "engine/widgets/button_frame.h"

// Adoption comes before Init, which does nothing without a manager. The flags are 0, so the bar
// ignores enter, leave and refresh events until SetFlags adds bits.
BUTTONFRAME* GameBase::CreatePlaneControl(int32_t buttonCount, const ButtonFrameStyle* style) {
  auto* frame = static_cast<BUTTONFRAME*>(entities_.AdoptObject(new BUTTONFRAME()));
  if (frame) frame->Init(buttonCount, style, 0);
  return frame;
}

// CreateAt takes the target before the event id, the reverse of the order here. The click event
// gets a null param.
MessageBoxButton* GameBase::CreateAdvancedButton(uint32_t eventId, uint32_t target, int32_t x, int32_t y,
                                                 int32_t width, int32_t height, int shown) {
  auto* button = static_cast<MessageBoxButton*>(entities_.AdoptObject(new MessageBoxButton()));
  if (button) button->CreateAt(target, eventId, nullptr, x, y, width, height, shown);
  return button;
}

void GameBase::ResetButtonFrame(BUTTONFRAME* frame) {
  if (frame) DispatchSystemCallback(EngineEvent{engine_event::kResetButtonFrame, frame, 0, nullptr});
}

// Passes over empty slots, deleted buttons and buttons not drawn by an image, such as plane
// buttons.
void BUTTONFRAME::ResetButtons() {
  for (int32_t i = 0; i < buttonCount_; ++i) {
    Control* control = manager_->GetControl(slots_[size_t(i)].controlId);
    Entity* entity = control ? manager_->GetEntity(control->GetEntityId()) : nullptr;
    if (!entity || entity->GetType() != entity_type::kImage) continue;
    static_cast<ImageEntity*>(entity)->SelectFrame(0);
    entity->Commit();
    control->SetEnabled(1);
    // Looked up again by id, as enabling the control may run handlers that delete it.
    if (Control* still = manager_->GetControl(slots_[size_t(i)].controlId))
      PostEventToControl(still->GetEventAction(control_event::kLeave), kPostNow);
  }
}
