// Base of every engine object that receives events through its own
// control: the facade, the script interpreter, widgets, the input
// controller. The services the scene and the interpreter call on any
// engine object live here and go through the object's entity manager.
#pragma once

#include <cstdint>

#include "engine/core/engine_event.h"

class Control;
class EntityManager;

class EngineObject {
 public:
  EngineObject() = default;
  EngineObject(const EngineObject&) = delete;
  EngineObject& operator=(const EngineObject&) = delete;
  virtual ~EngineObject() = default;

  virtual void OnRelease() {}
  virtual void Destroy() {}
  // 1: the event's param may be freed by the deliverer; 0: it must not be.
  virtual int HandleEvent(EngineEvent* event);
  virtual void Attach(EntityManager* manager) { manager_ = manager; }
  virtual void OnAttached() {}
  // Deletes the object's control, which deletes the object; without a
  // control the manager unregisters (and deletes) the object. Do not touch
  // the object afterwards.
  virtual void ReleaseControl();
  virtual void SetCursorId(int id);
  virtual void SetCursorName(const char* name);

  EntityManager* GetManager() const { return manager_; }
  // The own control, looked up by id; null when it has none or it is gone.
  Control* GetControl() const;
  uint32_t GetOwnControlId() const { return controlId_; }
  void SetControlId(uint32_t id) { controlId_ = id; }
  // Serial the manager gives at registration (0 = not registered).
  uint32_t GetObjectId() const { return objectId_; }
  void SetObjectId(uint32_t id) { objectId_ = id; }

  // Services on every engine object.
  int PostEvent(uint32_t id, void* param, uint32_t target, int mode, EventParamRelease release = nullptr);
  int PostEventToControl(const EngineEvent* event, int mode);
  int PostEventToControl(const ControlEventAction* action, int mode);
  int32_t GetViewWidth() const;
  int32_t GetViewHeight() const;

 protected:
  EntityManager* manager_ = nullptr;
  uint32_t controlId_ = 0;
  uint32_t objectId_ = 0;
};
