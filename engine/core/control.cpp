/*
 * Keeps a control's action table, allocated on the first write, and passes events to its handler.
 * Writing an entry also adjusts the input state of the bound entity, which is found by id through
 * the manager. SendEvent wraps its arguments in a local event for ForwardEvent, which returns 0
 * when no handler is set.
 */
#include "engine/core/control.h"

#include "engine/core/engine_object.h"
#include "engine/core/entity_manager.h"

uint32_t Control::SetEventAction(uint32_t index, uint32_t actionId, uint32_t target, void* param) {
  if (index >= kControlEventCount) return 0;
  if (!table_) table_.reset(new ControlEventAction[kControlEventCount]());
  const uint32_t previous = table_[index].actionId;
  table_[index] = {actionId, param, target};
  Entity* entity = manager_ ? manager_->GetEntity(entityId_) : nullptr;
  if (!entity) return previous;
  if (index == 0) {
    if (!HasAnyAction()) entity->SetInputState(0);
  } else if (!entity->GetInputState()) {
    entity->SetInputState(1);
  }
  return previous;
}

const ControlEventAction* Control::GetEventAction(uint32_t index) const {
  // The signed comparison makes ids from 0x80000000 up count as unset, just as 0 does.
  if (!table_ || index >= kControlEventCount || int32_t(table_[index].actionId) <= 0) return nullptr;
  return &table_[index];
}

int Control::HasAnyAction() const {
  for (uint32_t i = 0; i < kControlEventCount; ++i)
    if (GetEventAction(i)) return 1;
  return 0;
}

void Control::SetEnabled(int on) {
  enabled_ = on;
  SendEvent(on ? 70 : 69, nullptr);
}

int Control::SendEvent(uint32_t id, void* param) {
  EngineEvent event{id, param, 0, nullptr};
  return ForwardEvent(&event);
}

int Control::ForwardEvent(EngineEvent* event) { return handler_ ? handler_->HandleEvent(event) : 0; }

void Control::Reset() {
  if (Entity* entity = manager_ ? manager_->GetEntity(entityId_) : nullptr) {
    // The entity may belong to another control by now, whose binding must stay.
    if (entity->GetControlId() == id_) {
      entity->SetInputState(0);
      entity->SetControlId(0);
    }
  }
  id_ = parent_ = entityId_ = flags_ = 0;
  buffer_.reset();
}

void Control::FreeBuffer() { buffer_.reset(); }
