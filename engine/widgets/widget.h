// Widgets: engine objects that own entities and one control and give the
// game ready-made interactive pieces. The base forwards geometry operations
// to the entity bound to its control and keeps the input controller's hover
// right when that entity moves under a resting pointer.
#pragma once

#include <cstdint>

#include "engine/core/engine_object.h"

class Entity;
struct InputState;

class Widget : public EngineObject {
 public:
  virtual void BindEntity(Entity* entity);
  virtual void MoveBy(int32_t dx, int32_t dy);
  virtual void MoveTo(int32_t x, int32_t y);
  virtual void SetZOrder(int32_t z);
  virtual void SetSize(int32_t width, int32_t height);
  virtual void Scale(double sx, double sy);
  virtual void SetDisplayFactor(double factor);
  virtual void SetFlags(uint32_t flags);
  // left, top, right, bottom.
  virtual void SetClipRect(const int32_t* rect);
  virtual void RotateBy(double degrees);
  virtual void SetAngle(double degrees);
  virtual void RotateAbout(int32_t x, int32_t y, double degrees);
  virtual void Show();
  virtual void Hide();
  virtual void SetEnabled(int on);
  virtual void SetFocus();
  virtual void KillFocus();
  // The previous key-target control.
  virtual uint32_t TakeKeys();
  virtual void ReleaseKeys();
  virtual void AttachToParentId(uint32_t controlId);
  virtual void AttachToParent(Control* parent);
  // For index < 30; action id 0 means the index itself.
  virtual void SetAction(uint32_t index, uint32_t actionId, void* param);
  virtual void OnGeometryChanged();

  int32_t GetWidth() const;
  int32_t GetHeight() const;
  int IsVisible() const;

 protected:
  // The entity bound to the own control, or null.
  Entity* BoundEntity() const;
  // The input controller's state, or null without one.
  const InputState* PointerState() const;
  void QueueRedispatch() const;
  // Enter, leave, press, release and click come straight back to the widget.
  void SetDefaultButtonActions();
  // Whether a key-down state presses `hotkey` on a clickable widget whose
  // entity is shown.
  bool IsHotkeyPress(const InputState* state, uint32_t hotkey, const Entity* shown) const;
  // Runs `change` on the bound entity, commits, and checks the hover.
  template <class F>
  void Change(F&& change, bool check = true);
};

// Whether the pointer of `state` lies strictly inside the entity (turned
// into its frame when the entity is rotated).
bool PointerInside(const Entity& entity, const InputState& state);
