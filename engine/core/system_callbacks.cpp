// The engine's system callbacks: queued, untargeted events with ids 31 to
// 96. The result says whether the param may be freed. A callback that keeps
// nothing of its param answers 1, so a param the event owns (a heap copy of
// the input state) is freed; a borrowed one has no release and stays.
#include <cstdio>

#include "engine/core/game_base.h"
#include "engine/core/input_controller.h"
#include "engine/core/input_state.h"
#include "engine/widgets/button_frame.h"

namespace {

constexpr double kHoverFactor = 1.0, kLeaveFactor = 0.8, kPressedFactor = 0.3;

}  // namespace

int GameBase::DefaultAction(const EngineEvent& event) {
  const auto* state = static_cast<const InputState*>(event.param);
  if (!state) return 1;
  EntityManager& m = Entities();
  Control* control = m.GetControl(uint32_t(state->words[InputState::kHoverControl]));
  Entity* entity = control ? m.GetEntity(control->GetEntityId()) : nullptr;
  if (!entity) return 1;
  switch (event.id - engine_event::kDefaultActionBase) {
    case control_event::kEnter:
    case control_event::kLeftUp:
      entity->SetDisplayFactor(kHoverFactor);
      entity->Commit();
      break;
    case control_event::kLeave:
      entity->SetDisplayFactor(kLeaveFactor);
      entity->Commit();
      break;
    case control_event::kLeftDown:
      entity->SetDisplayFactor(kPressedFactor);
      entity->Commit();
      break;
    case control_event::kLeftClick:
      PostEventToControl(control->GetEventAction(control_event::kOwnAction), kPostNow);
      break;
    case control_event::kLeftDrag:
      entity->MoveBy(state->words[InputState::kMoveX], state->words[InputState::kMoveY]);
      entity->Commit();
      break;
    default:
      break;
  }
  return 1;
}

int GameBase::DispatchSystemCallback(EngineEvent event) {
  using namespace engine_event;
  EntityManager& m = Entities();
  const auto* state = static_cast<const InputState*>(event.param);
  if (event.id >= kDefaultActionBase && event.id <= kDefaultLast) return DefaultAction(event);
  switch (event.id) {
    case kResetButtonFrame:
      // The param names the frame by its address: one that is gone (or was
      // never a frame) is not touched.
      if (auto* frame = dynamic_cast<BUTTONFRAME*>(m.FindObjectAt(event.param))) frame->ResetButtons();
      return 0;
    case kButtonFrameCallback:
    case kButtonFrameCallback2:
    case kDebug:
    case kDebug2:
      return 1;
    case kPrintMousePoint:
      return DebugPrintMousePoint(state);
    case kDrag:
      return DragEntityToMouse(state);
    case kRedispatchInput:
      if (InputController* input = GetInputController()) input->Dispatch();
      return 1;
    case kSetCursor:
      SetCursorName(static_cast<const char*>(event.param));
      return 1;
    case kEdgeScroll:
      return EdgeScroll(state);
    case kPopupText:
      if (event.param) ShowPopupText(static_cast<const char*>(event.param), popup_flag::kOkButton, 1000, kPopupCentre,
                                     kPopupCentre, 100, 80, 0, 0, 0);
      return 1;
    case kHover:
      return OnHoverCallback(event.param);
    case kHoverEnd:
      return OnHoverEndCallback();
    case kReleaseObject:
      // Carries the object's registration id: an object already gone is not touched.
      if (EngineObject* object = m.FindObject(ParamId(event.param))) object->ReleaseControl();
      return 0;
    case kDeleteEntity:
      m.DeleteEntity(ParamId(event.param));
      return 0;
    case kDeleteControl:
      if (m.GetControl(ParamId(event.param))) m.DeleteControl(ParamId(event.param));
      return 0;
    default: {
      char line[96];
      std::snprintf(line, sizeof line, "警告：一个未响应的系统回调命令:%d", int(event.id));
      Log(line);
      return 1;
    }
  }
}
