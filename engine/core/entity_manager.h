// The scene of one facade: the render surface, the entities (by id), the
// controls (by id), the registered engine objects, the event queue, the id
// counters, the key target, the root control and the frame pacing. It
// creates entities of every kind through one factory, binds controls,
// deletes entities with their owned children and controls, moves the focus
// on the focus layer and empties everything at shutdown.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "engine/core/control.h"
#include "engine/core/engine_event.h"
#include "engine/core/entity.h"
#include "engine/core/timed_actions.h"

class CDC;
class EngineObject;
class GameBase;
class RenderSurface;
class SoundPlayer;

class EntityManager {
 public:
  EntityManager();
  ~EntityManager();
  EntityManager(const EntityManager&) = delete;
  EntityManager& operator=(const EntityManager&) = delete;

  RenderSurface* GetRenderSurface() const { return surface_.get(); }
  // The facade that owns this manager (widgets build timed actions through it).
  GameBase* GetGame() const { return game_; }
  void SetGame(GameBase* game) { game_ = game; }

  // Null for a type code not in the list (no id is used then).
  Entity* CreateEntity(uint32_t type, uint32_t tag, int32_t x, int32_t y, int32_t width, int32_t height, double angle,
                       int32_t zOrder, int visible, double factor);
  Entity* GetEntity(uint32_t id) const;
  void DeleteEntity(uint32_t id);
  uint32_t AddChildEntity(uint32_t parentId, uint32_t childId, uint32_t flags);
  uint32_t LinkChild(Entity* parent, Entity* child, uint32_t flags);
  void RemoveChildEntity(uint32_t parentId, uint32_t childId);
  size_t EntityCount() const { return entities_.size(); }
  // Every entity in id order; ids only grow, so an id at or below an earlier
  // LastEntityId() was made before that moment.
  template <class Visit>
  void ForEachEntity(Visit&& visit) const {
    for (const auto& [id, entity] : entities_) visit(*entity);
  }
  uint32_t LastEntityId() const { return entityCounter_; }

  uint32_t NewEntityId() { return ++entityCounter_; }
  uint32_t NewApplyId();
  uint32_t NewEventId();
  uint32_t LastEventId() const { return eventCounter_; }
  uint32_t NewControlId() { return ++controlCounter_; }

  Control* CreateControl();
  Control* ApplyControl(uint32_t entityId, uint32_t flags);
  int BindControl(Control* control, Entity* entity, uint32_t flags);
  int UnbindControl(uint32_t controlId);
  int UnbindControlRecord(Control* control);
  Control* GetControl(uint32_t id);
  int DeleteControl(uint32_t id);
  int DeleteControlRecord(Control* control);
  void DeleteAllControls();
  uint32_t AddChildControl(uint32_t parentId, uint32_t childId);
  size_t ControlCount() const { return controls_.size(); }

  // Takes ownership of an object made with new; returns it.
  EngineObject* RegisterObject(EngineObject* object);
  // Releases and deletes a listed object (deletes an unlisted one too).
  size_t UnregisterObject(EngineObject* object);
  EngineObject* FindObject(uint32_t objectId) const;
  // The registered object at `address`, or null: a param that names an
  // object by its address is checked here before it is used.
  EngineObject* FindObjectAt(const void* address) const;
  size_t ObjectCount() const { return objects_.size(); }
  // The registration protocol: register, attach, own control, attached.
  EngineObject* AdoptObject(EngineObject* object);

  void SetFocus(uint32_t controlId);
  void KillFocus(uint32_t controlId);
  uint32_t GetFocusControlId() const;
  uint32_t SetKeyTarget(uint32_t controlId);
  uint32_t GetKeyTarget() const { return keyTarget_; }
  void SetRootControl(uint32_t id) { rootControl_ = id; }
  uint32_t GetRootControl() const { return rootControl_; }

  // Posting. A non-null `release` hands the param to the engine: it is
  // freed when the receiver returns nonzero or the event is dropped.
  int PostEvent(uint32_t target, uint32_t id, void* param, int mode, EventParamRelease release = nullptr);
  int PostEventRecord(const EngineEvent* event, int mode);
  int PostSystemEvent(uint32_t id, void* param, EventParamRelease release = nullptr);
  EngineEvent PopEvent();
  size_t QueuedEventCount() const { return queue_.size(); }

  void SetFrameInterval(uint32_t ms) { frameInterval_ = ms; }
  uint32_t GetFrameInterval() const { return frameInterval_; }
  int IsFrameDue();
  uint32_t Now();
  uint32_t LastNow() const { return now_; }
  int Render(CDC* dc);
  void ClearAll();

  // Timed actions (installed by the scheduler).
  void SetTimedActions(std::unique_ptr<TimedActions> actions) { actions_ = std::move(actions); }
  TimedActions* GetTimedActions() const { return actions_.get(); }
  bool HasWork() const { return actions_ && actions_->HasWork(); }
  bool IsStepping() const { return actions_ && actions_->IsStepping(); }
  void UpdateApplies();
  bool HasApplyForTarget(uint32_t entityId) const { return actions_ && actions_->HasApplyForTarget(entityId); }
  uint32_t ApplyCount() const { return actions_ ? actions_->Count() : 0; }

  // Music and effects of this scene.
  SoundPlayer& Sound() { return *sound_; }

  // The engine log, written only while logging is on.
  void SetLogging(bool on) { logging_ = on; }
  bool IsLogging() const { return logging_; }
  void Log(const char* text) const;

 private:
  int Deliver(EngineEvent event);
  void DestroyEntityTree(Entity& entity);

  std::unique_ptr<RenderSurface> surface_;
  std::map<uint32_t, std::unique_ptr<Entity>> entities_;
  std::map<uint32_t, Control> controls_;
  std::unique_ptr<TimedActions> actions_;
  std::unique_ptr<SoundPlayer> sound_;
  std::deque<EngineEvent> queue_;
  std::map<uint32_t, std::unique_ptr<EngineObject>> objects_;
  std::set<uint32_t> deleting_;  // entities whose deletion is under way
  uint32_t entityCounter_ = 0, applyCounter_ = 0, eventCounter_ = 0, controlCounter_ = 0, objectCounter_ = 0;
  uint32_t keyTarget_ = 0;
  uint32_t now_ = 0;
  uint32_t frameInterval_ = 40;
  uint32_t lastFrame_ = 0;
  uint32_t rootControl_ = 0;
  bool logging_ = false;
  GameBase* game_ = nullptr;
};

// Ids carried as the param of system callbacks 93 to 95.
inline void* IdParam(uint32_t id) { return reinterpret_cast<void*>(uintptr_t(id)); }
inline uint32_t ParamId(const void* param) { return uint32_t(reinterpret_cast<uintptr_t>(param)); }
