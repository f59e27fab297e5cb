// The engine's input controller: turns the host view's mouse, wheel and key
// messages and the 100 ms hover ticks into control events. Every event goes
// to the root control (the controller's own) and to the control of the
// entity concerned: the hovered one, the focused one for the wheel, the key
// target for keys. The hovered and captured entities are held by id.
#pragma once

#include <cstdint>

#include "engine/core/input_controller.h"
#include "engine/core/input_state.h"
#include "platform/core/wintypes.h"

class Control;

// Words and flags of the input state that the controller keeps.
namespace input_word {
constexpr int kHovered = 0, kHit = 1, kCaptured = 2, kHoverControl = 3, kFlags = 4, kPointerX = 5, kPointerY = 6,
              kMoveX = 7, kMoveY = 8, kGeometry = 10, kKeyFlags = 26, kKeyDown = 27, kKeyReleased = 28,
              kKeyRepeat = 29;
constexpr int32_t kLeftHeld = 0x10, kRightHeld = 0x20, kMoved = 0x1000, kHoverRaised = 0x10000,
                  kMiddleHeld = 0x80000;
constexpr uint32_t kKeyRepeating = 0x10000000;
}  // namespace input_word

class PointerInput : public InputController {
 public:
  static constexpr int32_t kHoverTick = 100;  // ms counted per tick, whatever passed
  static constexpr int32_t kDefaultHoverDelay = 1500;
  static constexpr int32_t kDoubleClickWindow = 500;  // also the key-repeat delay
  static constexpr int32_t kNoRecentPress = 5000;
  static constexpr int32_t kOutside = -10000;  // a point no entity covers

  PointerInput();

  void OnAttached() override { state_ = {}; }
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y) override;
  void OnMouseWheel(uint32_t flags, int32_t delta, int32_t x, int32_t y) override;
  void OnMButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void OnMButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnLButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void OnLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnRButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void OnRButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnHoverTimer(uint32_t timerId) override;
  void OnMouseLeave() override;
  void Dispatch() override;
  void ApplyCursor() override;
  void LoadCursorId(int id) override;
  void LoadCursorName(const char* name) override;

  void SetHoverDelay(int32_t ms) override { hoverDelay_ = ms; }
  const InputState* GetState() const override { return &state_; }
  const InputState& State() const { return state_; }
  uint32_t HoveredId() const { return uint32_t(state_.words[input_word::kHovered]); }

 private:
  int PostEntityAction(const Control* control, uint32_t index);
  int PostRootAction(const Control* control, uint32_t index);
  int Root(uint32_t index);
  // The hovered entity's control, when both exist.
  Control* HoveredControl() const;
  int ToHovered(uint32_t index);
  int ToControl(uint32_t controlId, uint32_t index);
  bool Has(int32_t flag) const { return (state_.words[input_word::kFlags] & flag) != 0; }
  void Set(int32_t flag) { state_.words[input_word::kFlags] |= flag; }
  void Clear(int32_t flag) { state_.words[input_word::kFlags] &= ~flag; }
  void Leave();

  InputState state_;
  int32_t hoverDelay_ = kDefaultHoverDelay;
  int32_t doubleClickWindow_ = kDoubleClickWindow;
  HCURSOR cursor_ = nullptr;
  int32_t hoverTime_ = 0;
  int32_t sincePress_ = kNoRecentPress;
  int32_t keyHeld_ = 0;
};
