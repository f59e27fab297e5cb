/*
 * Turns mouse, key and timer callbacks into events posted through the entity manager, first for
 * the root control, then for the control under the pointer, or for the focus control or key target
 * with wheel and keys. The shared state_ holds the pointer position, held buttons, hovered and
 * captured entities and last keys. OnMouseMove picks the hovered entity, the button handlers act
 * on the hover it left, and Dispatch replays it at the last position.
 */
#include "engine/input/pointer_input.h"

#include <cstring>

#include "engine/core/control.h"
#include "engine/core/entity_manager.h"
#include "engine/render/render_surface.h"
#include "engine/resource/resource_manager.h"
#include "platform/win/input.h"

namespace {

constexpr int kArrowCursor = 32512;

}  // namespace

using namespace input_word;
namespace ev = control_event;

PointerInput::PointerInput() { LoadCursorId(kArrowCursor); }

// Returns 0 when the control has no action at this index, else the manager's result. OnMouseMove
// and OnLButtonDown read a nonzero result as the event being taken.
int PointerInput::PostRootAction(const Control* control, uint32_t index) {
  const ControlEventAction* action = control ? control->GetEventAction(index) : nullptr;
  if (!action || !manager_) return 0;
  EngineEvent event{action->actionId, action->param, action->target, nullptr};
  // An action without its own param carries a heap copy of the state as it is now, so later input
  // does not alter what the event reports. Release goes with it to free the copy.
  if (!event.param) {
    event.param = new InputState(state_);
    event.release = InputState::Release;
  }
  return manager_->PostEventRecord(&event, kPostNow);
}

// While an entity is captured, events pass only if it is also the hovered one: with 7 captured and
// 9 hovered this returns 0. ToControl comes through here too, so the same rule holds back keys and
// wheel turns.
int PointerInput::PostEntityAction(const Control* control, uint32_t index) {
  const uint32_t captured = uint32_t(state_.words[kCaptured]);
  if (captured && captured != HoveredId()) return 0;
  return PostRootAction(control, index);
}

int PointerInput::Root(uint32_t index) { return PostRootAction(GetControl(), index); }

Control* PointerInput::HoveredControl() const {
  // An entity deleted under the pointer (by a handler, say) has no control.
  if (!HoveredId() || !state_.words[kHoverControl] || !manager_ || !manager_->GetEntity(HoveredId())) return nullptr;
  return manager_->GetControl(uint32_t(state_.words[kHoverControl]));
}

int PointerInput::ToHovered(uint32_t index) {
  // Looked up afresh each time: a handler may have deleted the control.
  Control* control = HoveredControl();
  return control ? PostEntityAction(control, index) : 0;
}

int PointerInput::ToControl(uint32_t controlId, uint32_t index) {
  Control* control = controlId && manager_ ? manager_->GetControl(controlId) : nullptr;
  return control ? PostEntityAction(control, index) : 0;
}

void PointerInput::Leave() {
  hoverTime_ = 0;
  Clear(kHoverRaised);
  state_.words[kHovered] = 0;
  state_.words[kHoverControl] = 0;
}

void PointerInput::OnMouseMove(uint32_t, int32_t x, int32_t y) {
  auto& w = state_.words;
  // Both this test and the two differences below need the old position, so it is overwritten last.
  // A move from 100 to 103 gives kMoveX 3; a replay by Dispatch gives 0 and does not set kMoved.
  if (x != w[kPointerX] || y != w[kPointerY]) {
    sincePress_ = kNoRecentPress;
    Set(kMoved);
  }
  w[kMoveX] = x - w[kPointerX];
  w[kMoveY] = y - w[kPointerY];
  w[kPointerX] = x;
  w[kPointerY] = y;
  Root(ev::kMouseMove);
  if (Has(kLeftHeld)) Root(ev::kLeftDrag);
  if (Has(kRightHeld)) Root(ev::kRightDrag);
  if (Has(kHoverRaised)) Root(ev::kHoverEnd);
  // An entity with a drag action keeps the pointer while dragged.
  if (Has(kRightHeld) && Has(kMoved) && ToHovered(ev::kRightDrag)) {
    Clear(kMoved);
    return;
  }
  if (Has(kLeftHeld) && Has(kMoved) && ToHovered(ev::kLeftDrag)) {
    Clear(kMoved);
    return;
  }
  if (!manager_ || !manager_->GetRenderSurface()) return;
  const uint32_t hit = manager_->GetRenderSurface()->HitTest(x, y);
  w[kHit] = int32_t(hit);
  if (HoveredId()) {
    if (HoveredId() == hit) {
      if (HoveredControl()) {
        ToHovered(ev::kMouseMove);
        Clear(kMoved);
      }
      return;
    }
    // The old entity hears of the leave before Leave() runs, because ToHovered needs the hover
    // words and the next test needs kHoverRaised, and Leave() clears them all.
    Root(ev::kLeave);
    if (HoveredControl()) {
      ToHovered(ev::kLeave);
      if (Has(kHoverRaised)) ToHovered(ev::kHoverEnd);
    }
    Leave();
  }
  const Entity* entity = hit ? manager_->GetEntity(hit) : nullptr;
  w[kHovered] = entity ? int32_t(hit) : 0;
  if (!entity) return;
  w[kHoverControl] = int32_t(entity->GetControlId());
  const EntityGeometry geometry = entity->GetInfo();
  // The geometry is copied over the words from kGeometry on; a larger struct would run into the
  // key words that start at kKeyFlags.
  static_assert(sizeof(EntityGeometry) <= sizeof(int32_t) * (kKeyFlags - kGeometry));
  std::memcpy(&w[kGeometry], &geometry, sizeof geometry);
  if (!HoveredControl()) return;
  ToHovered(ev::kEnter);
  if (Has(kMoved)) {
    ToHovered(ev::kMouseMove);
    Clear(kMoved);
  }
}

void PointerInput::OnLButtonDown(uint32_t, int32_t, int32_t) {
  Set(kLeftHeld);
  Clear(kHoverRaised);
  const bool doubleClick = sincePress_ < doubleClickWindow_;
  if (doubleClick) {
    // Forgetting the press keeps a third quick press from pairing with this one, unless the
    // hovered control declines the double click and the count restarts below.
    sincePress_ = kNoRecentPress;
    if (!Root(ev::kDoubleClick)) Root(ev::kLeftDown);
  } else {
    Root(ev::kLeftDown);
  }
  if (!HoveredControl()) return;
  // A control that takes the double click gets no kLeftDown, and this press does not capture its
  // entity.
  if (doubleClick && ToHovered(ev::kDoubleClick)) return;
  sincePress_ = 0;
  if (!Has(kMoved)) ToHovered(ev::kLeftDown);
  state_.words[kCaptured] = int32_t(HoveredId());
}

void PointerInput::OnLButtonUp(uint32_t, int32_t, int32_t) {
  Clear(kLeftHeld);
  Clear(kHoverRaised);
  Root(ev::kLeftUp);
  Root(ev::kLeftClick);
  auto& w = state_.words;
  // The release is over something other than the captured entity, so no control gets kLeftUp or
  // kLeftClick. kLeftHeld is already clear here, as Dispatch does nothing while it is set.
  if (HoveredId() != uint32_t(w[kCaptured])) {
    // Entered afresh, but the pointer has been over it all along: its
    // hover time goes on, unless another entity came under the pointer.
    const uint32_t was = HoveredId();
    w[kHovered] = w[kCaptured] = w[kHoverControl] = 0;
    Dispatch();
    if (HoveredId() != was) hoverTime_ = 0;
    return;
  }
  w[kCaptured] = 0;
  if (!HoveredControl()) return;
  ToHovered(ev::kLeftUp);
  ToHovered(ev::kLeftClick);
}

void PointerInput::OnRButtonDown(uint32_t, int32_t, int32_t) {
  Set(kRightHeld);
  Clear(kHoverRaised);
  Root(ev::kRightDown);
  if (!Has(kMoved)) ToHovered(ev::kRightDown);
}

void PointerInput::OnRButtonUp(uint32_t, int32_t, int32_t) {
  Clear(kRightHeld);
  Clear(kHoverRaised);
  Root(ev::kRightUp);
  ToHovered(ev::kRightUp);
}

void PointerInput::OnMButtonDown(uint32_t, int32_t, int32_t) {
  Clear(kHoverRaised);
  Set(kMiddleHeld);
  Root(ev::kMiddleDown);
  if (!Has(kMoved)) ToHovered(ev::kMiddleDown);
  if (HoveredControl()) state_.words[kCaptured] = int32_t(HoveredId());
}

void PointerInput::OnMButtonUp(uint32_t, int32_t, int32_t) {
  Clear(kMiddleHeld);
  Clear(kHoverRaised);
  Root(ev::kMiddleUp);
  ToHovered(ev::kMiddleUp);
}

void PointerInput::OnMouseWheel(uint32_t, int32_t delta, int32_t, int32_t) {
  // Only the sign of the 16-bit delta counts.
  const int16_t turn = int16_t(delta);
  if (turn == 0) return;
  const uint32_t index = turn > 0 ? ev::kWheel : ev::kWheel2;
  Root(index);
  if (manager_) ToControl(manager_->GetFocusControlId(), index);
}

void PointerInput::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  auto& w = state_.words;
  w[kKeyFlags] = int32_t(flags);
  w[kKeyDown] = int32_t(key);
  // Key 0 means none in both words, and a key is not left standing as pressed and released at
  // once.
  if (uint32_t(w[kKeyReleased]) == key) w[kKeyReleased] = 0;
  w[kKeyRepeat] = int32_t(repeat);
  Root(ev::kKeyDown);
  if (manager_) ToControl(manager_->GetKeyTarget(), ev::kKeyDown);
  keyHeld_ = 0;
}

void PointerInput::OnKeyUp(uint32_t key, uint32_t, uint32_t flags) {
  auto& w = state_.words;
  w[kKeyFlags] = int32_t(flags);
  w[kKeyReleased] = int32_t(key);
  if (uint32_t(w[kKeyDown]) == key) w[kKeyDown] = 0;
  Root(ev::kKeyUp);
  if (manager_) ToControl(manager_->GetKeyTarget(), ev::kKeyUp);
  keyHeld_ = 0;
}

void PointerInput::OnHoverTimer(uint32_t) {
  sincePress_ += kHoverTick;
  if (HoveredId()) {
    hoverTime_ += kHoverTick;
    // The flag limits kHover to one event until something clears it; without it each later tick
    // would post another.
    if (hoverTime_ > hoverDelay_ && !Has(kHoverRaised)) {
      Set(kHoverRaised);
      Root(ev::kHover);
      ToHovered(ev::kHover);
    }
  }
  if (state_.words[kKeyDown]) {
    keyHeld_ += kHoverTick;
    // Past the window, kRepeat goes out on every tick until a key message sets keyHeld_ back to 0.
    if (keyHeld_ > doubleClickWindow_) {
      state_.words[kKeyFlags] |= int32_t(kKeyRepeating);
      Root(ev::kRepeat);
      if (manager_) ToControl(manager_->GetKeyTarget(), ev::kRepeat);
    }
  }
}

// Buttons are released first, since a control taking the drag would end OnMouseMove before its hit
// test. The right one goes before the left because OnLButtonUp may call Dispatch, which returns
// early while the right is held.
void PointerInput::OnMouseLeave() {
  if (Has(kRightHeld)) OnRButtonUp(0, 0, 0);
  if (Has(kLeftHeld)) OnLButtonUp(0, 0, 0);
  OnMouseMove(0, kOutside, kOutside);
}

void PointerInput::Dispatch() {
  if (!manager_ || !manager_->GetRenderSurface() || Has(kLeftHeld) || Has(kRightHeld)) return;
  OnMouseMove(0, state_.words[kPointerX], state_.words[kPointerY]);
}

void PointerInput::ApplyCursor() { SetCursor(cursor_); }

void PointerInput::LoadCursorId(int id) {
  cursor_ = LoadCursorA(nullptr, MAKEINTRESOURCE(id));
  ApplyCursor();
}

void PointerInput::LoadCursorName(const char* name) {
  cursor_ = static_cast<HCURSOR>(ResourceManager::GetInstance().FindCursor(name ? name : ""));
  ApplyCursor();
}
