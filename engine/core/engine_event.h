// Engine events and the event actions of controls.
#pragma once

#include <cstdint>

// Frees an event's param; null when the poster keeps it.
using EventParamRelease = void (*)(void* param);

// One event: delivered at once to a target control, or queued.
// `release` says who owns the param: a non-null release means the event
// owns it, and whoever delivers the event frees it through `release` when
// the receiver returns nonzero (or when the event is dropped); a null
// release leaves the param with its poster (an action entry's own param,
// a script record, an id).
struct EngineEvent {
  uint32_t id = 0;  // 0: no event
  void* param = nullptr;
  uint32_t target = 0;  // control id; 0 = untargeted
  EventParamRelease release = nullptr;
};

// One entry of a control's event table; set when action id > 0.
struct ControlEventAction {
  uint32_t actionId = 0;
  void* param = nullptr;  // 0: the input controller posts a heap copy of its input state
  uint32_t target = 0;
};

// Frees an owned param; does nothing for a borrowed one.
inline void ReleaseEventParam(EngineEvent& event) {
  if (event.release && event.param) event.release(event.param);
  event.param = nullptr;
  event.release = nullptr;
}

// Posting modes.
constexpr int kPostNow = 0;
constexpr int kPostQueued = 1;
constexpr int kPostRecordNow = 2;  // PostEventRecord: now; PostEvent: queued

// Control event indices (the event table holds 30).
constexpr uint32_t kControlEventCount = 30;
namespace control_event {
constexpr uint32_t kMouseMove = 1, kEnter = 2, kLeave = 3, kLeftDown = 4, kLeftUp = 5, kRightDown = 6, kRightUp = 7,
                   kLeftClick = 8, kDoubleClick = 9, kLeftDrag = 10, kRightDrag = 11, kHover = 12, kHoverEnd = 13,
                   kFocusGained = 15, kFocusLost = 16, kWheel = 17, kWheel2 = 18, kMiddleDown = 19, kMiddleUp = 20,
                   kRepeat = 21, kKeyDown = 22, kKeyUp = 23, kOwnAction = 25;
}

// System callback ids (queued, untargeted) and events sent to handlers.
namespace engine_event {
constexpr uint32_t kSystemFirst = 31, kSystemLast = 96;
constexpr uint32_t kDefaultActionBase = 35;  // 35 + control event index
constexpr uint32_t kDefaultLast = 65;
constexpr uint32_t kButtonFrameCallback = 66, kResetButtonFrame = 67, kButtonFrameCallback2 = 68;
constexpr uint32_t kDisabled = 69, kEnabled = 70;
constexpr uint32_t kDebug = 81, kPrintMousePoint = 82, kDrag = 83, kRedispatchInput = 84, kSetCursor = 85,
                   kEdgeScroll = 86, kDebug2 = 87, kPopupText = 88, kHover = 91, kHoverEnd = 92,
                   kReleaseObject = 93, kDeleteEntity = 94, kDeleteControl = 95;
}  // namespace engine_event
