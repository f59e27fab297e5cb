// The seam of the input controller: the engine object that turns the host
// window's mouse and key messages into control events on the entity under
// the pointer. The facade forwards every input message here; this base
// receives them and does nothing, the input controller overrides it.
#pragma once

#include <cstdint>

#include "engine/core/engine_object.h"
#include "engine/core/input_state.h"

class InputController : public EngineObject {
 public:
  virtual void OnMouseMove(uint32_t, int32_t, int32_t) {}
  virtual void OnMouseWheel(uint32_t, int32_t, int32_t, int32_t) {}
  virtual void OnMButtonUp(uint32_t, int32_t, int32_t) {}
  virtual void OnMButtonDown(uint32_t, int32_t, int32_t) {}
  virtual void OnLButtonUp(uint32_t, int32_t, int32_t) {}
  virtual void OnLButtonDown(uint32_t, int32_t, int32_t) {}
  virtual void OnRButtonUp(uint32_t, int32_t, int32_t) {}
  virtual void OnRButtonDown(uint32_t, int32_t, int32_t) {}
  virtual void OnKeyDown(uint32_t, uint32_t, uint32_t) {}
  virtual void OnKeyUp(uint32_t, uint32_t, uint32_t) {}
  virtual void OnHoverTimer(uint32_t) {}
  virtual void OnMouseLeave() {}
  // Re-runs the hit test and raises what it finds (system callback 84).
  virtual void Dispatch() {}
  virtual void ApplyCursor() {}
  virtual void LoadCursorId(int) {}
  virtual void LoadCursorName(const char*) {}
  // The state the controller keeps; null when it keeps none.
  virtual const InputState* GetState() const { return nullptr; }
  virtual void SetHoverDelay(int32_t) {}
};
