/*
 * Answers hover and hover-end by posting tip events through the manager, skipping the post when
 * there is none; other events go to OnEvent.
 */
#include "mjtable/scene/tool_button.h"

#include "engine/core/control.h"
#include "engine/core/entity_manager.h"

int CMJToolButton::HandleEvent(EngineEvent* event) {
  if (!event) return 1;
  switch (event->id) {
    case control_event::kHover:
      if (manager_) manager_->PostSystemEvent(kEventShowTip, tip_.data());
      return 1;
    case control_event::kHoverEnd:
      if (manager_) manager_->PostSystemEvent(kEventHideTip, nullptr);
      return 1;
    default:
      return OnEvent(event);
  }
}
