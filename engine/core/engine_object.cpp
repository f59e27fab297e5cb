/*
 * Gives engine objects event posting, cursor changes and the view size, all routed through the
 * object's manager. Without a manager these calls do nothing or return 0. Cursor changes go to the
 * handler of the root control.
 */
#include "engine/core/engine_object.h"

#include "engine/core/control.h"
#include "engine/core/entity_manager.h"
#include "engine/core/input_controller.h"
#include "engine/render/render_surface.h"

// The default returns 1, so a param owned by an event that a subclass ignores is still freed.
int EngineObject::HandleEvent(EngineEvent*) { return 1; }

Control* EngineObject::GetControl() const { return manager_ ? manager_->GetControl(controlId_) : nullptr; }

void EngineObject::ReleaseControl() {
  // DeleteControl also unregisters the control's handler, so this object may be gone when the call
  // returns.
  if (manager_ && GetControl()) {
    manager_->DeleteControl(controlId_);
    return;
  }
  if (manager_) manager_->UnregisterObject(this);
}

namespace {

InputController* RootController(EntityManager* manager) {
  if (!manager) return nullptr;
  Control* root = manager->GetControl(manager->GetRootControl());
  // The cast gives null when the root handler is another kind of object, and the cursor call then
  // does nothing.
  return root ? dynamic_cast<InputController*>(root->GetHandler()) : nullptr;
}

}  // namespace

void EngineObject::SetCursorId(int id) {
  if (InputController* input = RootController(manager_)) input->LoadCursorId(id);
}

void EngineObject::SetCursorName(const char* name) {
  if (InputController* input = RootController(manager_)) input->LoadCursorName(name);
}

int EngineObject::PostEvent(uint32_t id, void* param, uint32_t target, int mode, EventParamRelease release) {
  // Nobody can deliver the event, so an owned param is freed here.
  if (!manager_) {
    EngineEvent dropped{id, param, target, release};
    ReleaseEventParam(dropped);
    return 0;
  }
  return manager_->PostEvent(target, id, param, mode, release);
}

int EngineObject::PostEventToControl(const EngineEvent* event, int mode) {
  return event && manager_ ? manager_->PostEventRecord(event, mode) : 0;
}

int EngineObject::PostEventToControl(const ControlEventAction* action, int mode) {
  if (!action || !manager_) return 0;
  // The entry keeps its own param: the event only borrows it.
  const EngineEvent event{action->actionId, action->param, action->target, nullptr};
  return manager_->PostEventRecord(&event, mode);
}

int32_t EngineObject::GetViewWidth() const {
  return manager_ ? manager_->GetRenderSurface()->GetViewState().width : 0;
}

int32_t EngineObject::GetViewHeight() const {
  return manager_ ? manager_->GetRenderSurface()->GetViewState().height : 0;
}
