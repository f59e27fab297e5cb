// A control binds input to one entity: a table of 30 event actions and the
// engine object that handles the events sent to it. Controls live by value
// in the entity manager's table; the bound entity is held by id.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/engine_event.h"

class EngineObject;
class EntityManager;

// Control flags.
constexpr uint32_t kControlDeletesEntity = 0x10;   // deleting the control deletes its entity
constexpr uint32_t kControlOwnsBuffer = 0x20;      // the control frees its buffer
constexpr uint32_t kControlDiesWithEntity = 0x80;  // deleted together with its entity

class Control {
 public:
  Control() = default;
  Control(Control&&) = default;
  Control& operator=(Control&&) = default;

  // Returns the previous action id; index >= 30 does nothing and returns 0.
  uint32_t SetEventAction(uint32_t index, uint32_t actionId, uint32_t target, void* param);
  uint32_t SetEventActionAdd(uint32_t index, uint32_t baseId, uint32_t target, void* param) {
    return SetEventAction(index, baseId + index, target, param);
  }
  static uint32_t SetEventActionPlain(Control* control, uint32_t index, uint32_t actionId) {
    return control ? control->SetEventAction(index, actionId, 0, nullptr) : 0;
  }
  static uint32_t SetEventActionOffset(Control* control, uint32_t index, uint32_t baseId) {
    return control ? control->SetEventActionAdd(index, baseId, 0, nullptr) : 0;
  }
  // The entry, or null when the table is missing or the entry unset.
  const ControlEventAction* GetEventAction(uint32_t index) const;
  int HasAction8() const { return enabled_ && GetEventAction(control_event::kLeftClick) ? 1 : 0; }
  int HasAnyAction() const;
  void SetEnabled(int on);
  int IsEnabled() const { return enabled_; }
  int SendEvent(uint32_t id, void* param);
  int ForwardEvent(EngineEvent* event);
  void Reset();
  void FreeBuffer();

  uint32_t GetId() const { return id_; }
  uint32_t GetEntityId() const { return entityId_; }
  uint32_t GetFlags() const { return flags_; }
  uint32_t GetParent() const { return parent_; }
  EngineObject* GetHandler() const { return handler_; }
  void SetHandler(EngineObject* handler) { handler_ = handler; }
  // The block the control owns (flag 0x20); must come from new uint8_t[].
  void SetBuffer(uint8_t* buffer) { buffer_.reset(buffer); }
  uint8_t* GetBuffer() const { return buffer_.get(); }

 private:
  friend class EntityManager;
  uint32_t flags_ = 0;
  uint32_t parent_ = 0;
  int enabled_ = 1;
  std::unique_ptr<ControlEventAction[]> table_;
  uint32_t id_ = 0;
  uint32_t entityId_ = 0;
  EntityManager* manager_ = nullptr;  // to reach the bound entity by id
  EngineObject* handler_ = nullptr;   // owned through the manager's object list
  std::unique_ptr<uint8_t[]> buffer_;
};
