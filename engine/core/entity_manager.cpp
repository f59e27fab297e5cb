/*
 * Owns entities, controls and engine objects by id, together with the event queue, and keeps their
 * bindings in step as they are deleted. An entity and its control name each other by id, so a
 * binding counts only when both sides agree. Deleting a control also deletes its handler, and link
 * and control flags decide whether a deletion spreads to entities or controls. Events are
 * delivered at once or wait in the queue until PopEvent takes them. Render draws with the time
 * last read by IsFrameDue or UpdateApplies, so one of them should run before it.
 */
#include "engine/core/entity_manager.h"

#include <string>
#include <vector>

#include "engine/core/engine_clock.h"
#include "engine/core/engine_object.h"
#include "engine/core/engine_result.h"
#include "engine/kinds/frame_anim_entity.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/list_entities.h"
#include "engine/kinds/mirror_entity.h"
#include "engine/kinds/particle_entity.h"
#include "engine/kinds/plane_entity.h"
#include "engine/render/render_surface.h"
#include "engine/sound/sound_player.h"
#include "engine/util/program_files.h"
#include "platform/core/files.h"
#include "platform/core/folders.h"

namespace {

constexpr uint32_t kIdWarning = 2000000000u;

// An unknown type gives null, and CreateEntity then fails without using up an id.
std::unique_ptr<Entity> MakeKind(uint32_t type) {
  switch (type) {
    case entity_type::kPlain: return std::make_unique<Entity>();
    case entity_type::kImage: return std::make_unique<ImageEntity>();
    case entity_type::kFrameAnim: return std::make_unique<FrameAnimEntity>();
    case entity_type::kPooledList: return std::make_unique<PooledListEntity>();
    case entity_type::kPrimitiveList: return std::make_unique<PrimitiveListEntity>();
    case entity_type::kMirror: return std::make_unique<MirrorEntity>();
    case entity_type::kPlane: return std::make_unique<PlaneEntity>();
    case entity_type::kParticle: return std::make_unique<ParticleEntity>();
    default: return nullptr;
  }
}

}  // namespace

EntityManager::EntityManager()
    : surface_(std::make_unique<RenderSurface>()), sound_(std::make_unique<SoundPlayer>()) {
  char folder[MAX_PATH] = {};
  if (GetCurrentDirectoryA(sizeof folder, folder)) DeleteFileA((std::string(folder) + "\\GameLog.ini").c_str());
}

EntityManager::~EntityManager() {
  // Entities hold items on the surface, so they go first.
  ClearAll();
  // Objects without a control survive ClearAll and are destroyed here, without a call to
  // OnRelease.
  objects_.clear();
  actions_.reset();
  // These events will not be delivered any more, so the params they own are freed now.
  for (EngineEvent& e : queue_) ReleaseEventParam(e);
  queue_.clear();
  surface_.reset();
}

void EntityManager::Log(const char* text) const {
  if (logging_) WriteGameLog("%s", text);
}

Entity* EntityManager::CreateEntity(uint32_t type, uint32_t tag, int32_t x, int32_t y, int32_t width, int32_t height,
                                    double angle, int32_t zOrder, int visible, double factor) {
  std::unique_ptr<Entity> entity = MakeKind(type);
  if (!entity) return nullptr;
  entity->Init(tag, x, y, width, height, angle, zOrder, visible, factor);
  const uint32_t id = NewEntityId();
  entity->SetManager(this, id);
  Entity* raw = entity.get();
  entities_[id] = std::move(entity);
  return raw;
}

Entity* EntityManager::GetEntity(uint32_t id) const {
  const auto it = entities_.find(id);
  return it == entities_.end() ? nullptr : it->second.get();
}

void EntityManager::DeleteEntity(uint32_t id) {
  if (actions_) actions_->CancelForTarget(id, 7, 0);
  const auto it = entities_.find(id);
  // The set stops a second deletion of the same id from inside the first, which a loop of owned
  // links or a handler being released could ask for.
  if (it == entities_.end() || deleting_.count(id)) return;
  deleting_.insert(id);
  Entity& entity = *it->second;
  // The modal entry is removed by item handle, so this has to happen before Release detaches the
  // entity and clears the handle.
  if (entity.GetLayer() == kFocusLayer) surface_->RemoveModal(entity.GetRenderItem());
  DestroyEntityTree(entity);
  if (const uint32_t controlId = entity.GetControlId()) {
    Control* control = GetControl(controlId);
    // Only a control that still names this entity is affected. With kControlDiesWithEntity it is
    // deleted along with its handler; otherwise it stays in the table, unbound and with its flags
    // cleared.
    if (control && control->GetEntityId() == id) {
      if (control->GetFlags() & kControlDiesWithEntity) DeleteControlRecord(control);
      else UnbindControlRecord(control);
    }
  }
  // The control's handler may have deleted the entity meanwhile.
  const auto again = entities_.find(id);
  if (again != entities_.end()) {
    // The entity leaves the map before Release runs, so a lookup of its id during the teardown
    // finds nothing.
    std::unique_ptr<Entity> gone = std::move(again->second);
    entities_.erase(again);
    gone->Release();
  }
  deleting_.erase(id);
}

void EntityManager::DestroyEntityTree(Entity& entity) {
  // Deleting a child can change the links; walk a snapshot of them.
  std::vector<EntityChildLink> links;
  for (uint32_t i = 0; i < entity.GetLinkCount(); ++i) links.push_back(entity.GetLink(i));
  const uint32_t parentId = entity.GetId();
  for (const EntityChildLink& link : links) {
    // Owned children are deleted with everything they own in turn; the others live on and only
    // lose their link.
    if (link.flags & link_flag::kOwned) DeleteEntity(link.childId);
    if (Entity* parent = GetEntity(parentId)) parent->RemoveChild(link.childId);
  }
}

uint32_t EntityManager::AddChildEntity(uint32_t parentId, uint32_t childId, uint32_t flags) {
  return LinkChild(GetEntity(parentId), GetEntity(childId), flags);
}

uint32_t EntityManager::LinkChild(Entity* parent, Entity* child, uint32_t flags) {
  if (!parent) {
    Log("添加子实体错误，父体不存在");
    return 0;
  }
  if (!child) {
    Log("添加子实体错误，子体不存在");
    return 0;
  }
  return parent->AddChild(child, flags);
}

void EntityManager::RemoveChildEntity(uint32_t parentId, uint32_t childId) {
  Entity* parent = GetEntity(parentId);
  if (!parent) {
    Log("去除子实体错误，父体不存在");
    return;
  }
  parent->RemoveChild(childId);
}

uint32_t EntityManager::NewApplyId() {
  if (++applyCounter_ > kIdWarning) Log("Apply数量超过2亿，警戒!");
  return applyCounter_;
}

uint32_t EntityManager::NewEventId() {
  if (++eventCounter_ > kIdWarning) Log("Event数量超过2亿，警戒!");
  return eventCounter_;
}

// A new control starts enabled, unbound and without a handler; the caller fills in the rest.
Control* EntityManager::CreateControl() {
  const uint32_t id = NewControlId();
  Control& control = controls_[id];
  control.id_ = id;
  control.manager_ = this;
  return &control;
}

Control* EntityManager::GetControl(uint32_t id) {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

Control* EntityManager::ApplyControl(uint32_t entityId, uint32_t flags) {
  Entity* entity = GetEntity(entityId);
  if (!entity) {
    Log("控件申请失败，未能获取指定实体");
    return nullptr;
  }
  // The old control only loses its entity. It stays in the table with its flags, actions and
  // handler.
  if (Control* old = GetControl(entity->GetControlId())) {
    Log("控件申请冲突，申请绑定实体已被其他控件绑定!");
    Log("强制解除原有绑定，可能造成逻辑错误，care!");
    old->entityId_ = 0;
  }
  Control* control = CreateControl();
  control->entityId_ = entityId;
  control->flags_ = flags;
  entity->SetControlId(control->id_);
  return control;
}

int EntityManager::BindControl(Control* control, Entity* entity, uint32_t flags) {
  if (!control) {
    Log("控件绑定失败，控件不存在");
    return 0;
  }
  if (!entity) {
    Log("控件绑定失败，指定实体不能为空");
    return 0;
  }
  control->entityId_ = entity->GetId();
  Control* old = GetControl(entity->GetControlId());
  // Binding a control again to the entity it already holds is no conflict and just sets new flags.
  if (old && old != control) {
    Log("控件申请冲突，申请绑定实体已被其他控件绑定!");
    Log("强制解除原有绑定，可能造成逻辑错误，care!");
    old->entityId_ = 0;
  }
  entity->SetControlId(control->id_);
  // Actions may have been set while the control had no entity to switch on, so the input state is
  // brought up to date here.
  if (!entity->GetInputState() && control->HasAnyAction()) entity->SetInputState(1);
  control->flags_ = flags;
  return 1;
}

int EntityManager::UnbindControl(uint32_t controlId) {
  Control* control = GetControl(controlId);
  if (!control) {
    Log("控件解除失败，控件不存在");
    return 0;
  }
  return UnbindControlRecord(control);
}

int EntityManager::UnbindControlRecord(Control* control) {
  if (!control) {
    Log("控件解除失败，控件不存在");
    return 0;
  }
  // A control that is already unbound skips the lookup and still succeeds. One whose entity no
  // longer exists fails and keeps its entity id and flags.
  if (control->entityId_) {
    Entity* entity = GetEntity(control->entityId_);
    if (!entity) {
      Log("控件解除失败，未能获取指定实体");
      return 0;
    }
    // An entity that has since gone to another control keeps that control's id and its input
    // state.
    if (entity->GetControlId() == control->id_) {
      entity->SetControlId(0);
      entity->SetInputState(0);
    }
  }
  control->entityId_ = 0;
  control->flags_ = 0;
  return 1;
}

int EntityManager::DeleteControl(uint32_t id) {
  Control* control = GetControl(id);
  if (!control) {
    Log("控件删除错误：目标控件不存在");
    return 0;
  }
  if (control->flags_ & kControlDeletesEntity) {
    Entity* entity = GetEntity(control->entityId_);
    if (entity && entity->GetControlId() == id) DeleteEntity(entity->GetId());
  }
  // Deleting the entity may have deleted this control too, through kControlDiesWithEntity, so the
  // old pointer cannot be used. If the control was only unbound, it is still in the table and goes
  // now.
  if (Control* still = GetControl(id)) DeleteControlRecord(still);
  return 1;
}

int EntityManager::DeleteControlRecord(Control* control) {
  if (!control) return 0;
  // The id and the handler are copied out, because the erase below destroys the record that holds
  // them.
  const uint32_t id = control->id_;
  if (Entity* entity = GetEntity(control->entityId_); entity && entity->GetControlId() == id) {
    entity->SetInputState(0);
    entity->SetControlId(0);
  }
  EngineObject* handler = control->handler_;
  control->handler_ = nullptr;
  if (keyTarget_ == id) keyTarget_ = 0;
  controls_.erase(id);
  // The handler goes after its control, so nothing reaches it through the table.
  if (handler) UnregisterObject(handler);
  return 1;
}

void EntityManager::DeleteAllControls() {
  // Deleting one control can take others with it, so the ids are copied first and each is looked
  // up again before use.
  std::vector<uint32_t> ids;
  for (const auto& [id, control] : controls_) ids.push_back(id);
  for (uint32_t id : ids)
    if (GetControl(id)) DeleteControl(id);
}

uint32_t EntityManager::AddChildControl(uint32_t parentId, uint32_t childId) {
  if (!GetControl(parentId)) {
    Log("控件添加错误：父控件不存在");
    return 0;
  }
  Control* child = GetControl(childId);
  if (!child) {
    Log("控件添加错误：子控件不存在");
    return 0;
  }
  // Only the child records the relation, by id. Deleting the parent leaves the child in place.
  child->parent_ = parentId;
  return kEngineSuccess;
}

// Takes ownership, so the object must come from new and be registered once; a second entry would
// delete it twice.
EngineObject* EntityManager::RegisterObject(EngineObject* object) {
  if (!object) return nullptr;
  const uint32_t id = ++objectCounter_;
  object->SetObjectId(id);
  objects_[id].reset(object);
  return object;
}

EngineObject* EntityManager::AdoptObject(EngineObject* object) {
  if (!RegisterObject(object)) return nullptr;
  object->Attach(this);
  Control* control = CreateControl();
  object->SetControlId(control->GetId());
  control->SetHandler(object);
  // This runs last, so the object can already reach its manager and its own control.
  object->OnAttached();
  return object;
}

EngineObject* EntityManager::FindObject(uint32_t objectId) const {
  const auto it = objects_.find(objectId);
  return it == objects_.end() ? nullptr : it->second.get();
}

// The address is compared but not read, so a pointer to a deleted object may be passed. It gives
// null unless a newer object now sits at the same address.
EngineObject* EntityManager::FindObjectAt(const void* address) const {
  if (!address) return nullptr;
  for (const auto& [id, object] : objects_)
    if (object.get() == address) return object.get();
  return nullptr;
}

size_t EntityManager::UnregisterObject(EngineObject* object) {
  if (!object) return objects_.size();
  // More than one control may name the object as its handler, so the whole table is searched.
  for (auto& [id, control] : controls_)
    if (control.handler_ == object) control.handler_ = nullptr;
  const auto it = objects_.find(object->GetObjectId());
  // The address is compared as well as the id, so that a wrong or unset id cannot remove another
  // object. An object that is not in the table is deleted directly, so the caller's pointer is
  // dead in both cases.
  if (it != objects_.end() && it->second.get() == object) {
    std::unique_ptr<EngineObject> gone = std::move(it->second);
    objects_.erase(it);
    gone->OnRelease();
  } else {
    object->OnRelease();
    delete object;
  }
  return objects_.size();
}

void EntityManager::SetFocus(uint32_t controlId) {
  Control* control = GetControl(controlId);
  if (!control) return;
  Entity* entity = GetEntity(control->entityId_);
  if (!entity || entity->GetLayer() != kFocusLayer) return;
  // This has to come before PushModal, after which GetFocusControlId would name the new holder
  // instead of the old one.
  PostEvent(GetFocusControlId(), control_event::kFocusLost, nullptr, kPostNow);
  surface_->PushModal(entity->GetRenderItem());
  // The handler that was told of the loss may have deleted this control, so it is looked up again.
  if (Control* again = GetControl(controlId)) again->SendEvent(control_event::kFocusGained, nullptr);
}

void EntityManager::KillFocus(uint32_t controlId) {
  Control* control = GetControl(controlId);
  if (!control) return;
  Entity* entity = GetEntity(control->entityId_);
  if (!entity || entity->GetLayer() != kFocusLayer) return;
  surface_->RemoveModal(entity->GetRenderItem());
  control->SendEvent(control_event::kFocusLost, nullptr);
  // With the item removed, this finds the control of the modal entity that is left, if there is
  // one, and hands the focus back to it.
  if (const uint32_t next = GetFocusControlId()) PostEvent(next, control_event::kFocusGained, nullptr, kPostNow);
}

uint32_t EntityManager::GetFocusControlId() const {
  const Entity* entity = GetEntity(surface_->GetModalEntity());
  return entity ? entity->GetControlId() : 0;
}

// The id is not checked here. DeleteControlRecord sets it back to 0 when that control is deleted.
uint32_t EntityManager::SetKeyTarget(uint32_t controlId) {
  const uint32_t previous = keyTarget_;
  keyTarget_ = controlId;
  return previous;
}

int EntityManager::Deliver(EngineEvent event) {
  Control* control = GetControl(event.target);
  if (!control) {
    // A dropped event still frees what it owns.
    ReleaseEventParam(event);
    return 0;
  }
  // A nonzero answer frees a param the event owns; 0 leaves it alone. The return value below says
  // that the target existed, not what its handler answered.
  if (control->ForwardEvent(&event)) ReleaseEventParam(event);
  return 1;
}

int EntityManager::PostEvent(uint32_t target, uint32_t id, void* param, int mode, EventParamRelease release) {
  EngineEvent event{id, param, target, release};
  if (id == 0) {
    ReleaseEventParam(event);
    return 0;
  }
  // An event without a target is queued whatever the mode. Mode 2 differs between the two posting
  // methods: with target 5 the event waits in the queue here, while PostEventRecord delivers it at
  // once.
  if (target == 0 || mode == kPostQueued || mode == kPostRecordNow) {
    queue_.push_back(event);
    return 1;
  }
  return Deliver(event);
}

int EntityManager::PostEventRecord(const EngineEvent* record, int mode) {
  if (!record) return 0;
  // The copy takes over an owned param, which is freed on delivery or on a drop, so the caller
  // must not free it as well.
  EngineEvent event = *record;
  if (event.id == 0) {
    ReleaseEventParam(event);
    return 0;
  }
  if (event.target == 0 || mode == kPostQueued) {
    queue_.push_back(event);
    return 1;
  }
  return Deliver(event);
}

int EntityManager::PostSystemEvent(uint32_t id, void* param, EventParamRelease release) {
  return PostEvent(0, id, param, kPostQueued, release);
}

// An empty queue gives an event with id 0, which cannot be mistaken for a real one because posting
// refuses that id. The caller takes over the release of an owned param.
EngineEvent EntityManager::PopEvent() {
  if (queue_.empty()) return {};
  const EngineEvent event = queue_.front();
  queue_.pop_front();
  return event;
}

int EntityManager::IsFrameDue() {
  now_ = EngineClock::NowMs();
  if (now_ - lastFrame_ < frameInterval_) return 0;
  // The next interval counts from the actual time, so lost time is not made up: with an interval
  // of 16, a frame drawn at 1020 instead of 1016 puts the next at 1036.
  lastFrame_ = now_;
  return 1;
}

// Reads the clock without changing now_, so the time used by Render stays the same.
uint32_t EntityManager::Now() { return EngineClock::NowMs(); }

int EntityManager::Render(CDC* dc) { return surface_->Render(now_, dc); }

void EntityManager::UpdateApplies() {
  now_ = EngineClock::NowMs();
  if (actions_) actions_->Update(now_);
}

// Empties the control and entity tables. Queued events and objects without a control are left
// alone.
void EntityManager::ClearAll() {
  if (actions_) actions_->CompleteAllSilently();
  // Deleting controls can delete entities too, so the entity ids are collected only afterwards.
  DeleteAllControls();
  // Entity destructors remove their items; a snapshot of ids guards the walk.
  std::vector<uint32_t> ids;
  for (const auto& [id, entity] : entities_) ids.push_back(id);
  for (uint32_t id : ids) {
    const auto it = entities_.find(id);
    if (it == entities_.end()) continue;
    std::unique_ptr<Entity> gone = std::move(it->second);
    entities_.erase(it);
    gone->Release();
  }
}
