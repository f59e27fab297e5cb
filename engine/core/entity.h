// The engine's display object: an id, a place on one of the render
// surface's layers, a centre, size, angle and display factor, an optional
// bound control, and links to children that follow some of its changes.
// Kinds (images, planes, particles...) derive from it and describe their
// payload to the renderer through the render descriptor. Changes only mark
// the entity; Commit pushes them to its render item.
//
// Children and the parent are held by id and looked up through the entity
// manager, so a deleted child is never touched through a stale link.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/transform/pixel_target.h"

class EntityManager;
class RenderSurface;

// Entity type codes (the factory's keys).
namespace entity_type {
constexpr uint32_t kPlain = 0, kImage = 1, kFrameAnim = 16, kPooledList = 256, kPrimitiveList = 512, kMirror = 1024,
                   kPlane = 4096, kParticle = 0x10000;
}

// Child link flags.
namespace link_flag {
constexpr uint32_t kOwned = 1, kRotation = 2, kShowHide = 4, kFactor = 8, kInput = 16, kCommit = 32, kSize = 64,
                   kSameLayer = 0x100, kHideWithParent = 0x1000, kHiddenByParent = 0x2000, kClip = 0x4000,
                   kZOrder = 0x8000, kMove = 0x10000;
}

// What a kind hands the renderer: kind code, id word, kind word, size and
// the kind's payload (owned by the entity of that kind).
struct RenderDesc {
  uint32_t kind = 0;
  uint32_t idWord = 0;
  uint32_t kindWord = 0;
  int32_t width = 0, height = 0;
  void* payload = nullptr;
  uint32_t extra = 0;
};

struct EntityChildLink {
  uint32_t childId = 0;
  uint32_t childItem = 0;
  uint32_t flags = 0;
};

class Entity {
 public:
  explicit Entity(uint32_t type = entity_type::kPlain) : type_(type) {}
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  // Detaches from the renderer, so no render item outlives its geometry.
  virtual ~Entity();

  void Init(uint32_t tag, int32_t x, int32_t y, int32_t width, int32_t height, double angle, int32_t zOrder,
            int visible, double factor);
  void SetManager(EntityManager* manager, uint32_t id) {
    manager_ = manager;
    id_ = id;
  }

  // Item handle or 0; refused for a kind that has not built its descriptor.
  uint32_t AttachToRenderer(RenderSurface* surface, int32_t layer);
  void Detach();
  bool IsAttached() const { return layer_ != -1; }
  // Unlinks parent and children, frees the payload, detaches.
  void Release();

  void MoveBy(int32_t dx, int32_t dy);
  void SetPosition(int32_t x, int32_t y) { MoveBy(x - geometry_.worldX, y - geometry_.worldY); }
  void SetSize(int32_t width, int32_t height);
  void ResizeBy(int32_t dw, int32_t dh);
  void Grow(int32_t dw, int32_t dh) { ResizeBy(dw, dh); }
  void ScaleSize(double fx, double fy);
  void SetAngle(double degrees);
  void RotateBy(double delta);
  void RotateChildAbout(Entity* child, int32_t cx, int32_t cy, double delta);
  void SetDisplayFactor(double factor);
  double GetDisplayFactor() const { return factor_; }
  void SetInputState(uint32_t value);
  uint32_t GetInputState() const { return inputState_; }
  void Show();
  void Hide();
  void SetFlags(uint32_t value);
  void SetZOrder(int32_t value);
  void ShiftZOrder(int32_t delta);
  void SetDepth(int32_t value) { SetZOrder(value); }
  void AddDepth(int32_t delta) { ShiftZOrder(delta); }
  void SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // 0 without a render item.
  int Commit();

  // New link count, or 0 for a null child, itself, or a failed same-layer check.
  uint32_t AddChild(Entity* child, uint32_t flags);
  uint32_t RemoveChild(uint32_t childId);
  Entity* GetChild(uint32_t i) const;
  uint32_t GetLinkCount() const { return uint32_t(links_.size()); }
  const EntityChildLink& GetLink(uint32_t i) const { return links_[i]; }
  Entity* GetParent() const;

  uint32_t GetId() const { return id_; }
  uint32_t GetType() const { return type_; }
  uint32_t GetControlId() const { return controlId_; }
  void SetControlId(uint32_t id) { controlId_ = id; }
  uint32_t GetRenderItem() const { return item_; }
  int32_t GetLayer() const { return layer_; }
  RenderSurface* GetRenderer() const { return renderer_; }
  EntityManager* GetEntityManager() const { return manager_; }
  int32_t GetX() const { return geometry_.worldX; }
  int32_t GetY() const { return geometry_.worldY; }
  int32_t GetWidth() const { return geometry_.width; }
  int32_t GetHeight() const { return geometry_.height; }
  int32_t GetLeft() const { return geometry_.worldX - (geometry_.width + 1) / 2; }
  int32_t GetRight() const { return geometry_.worldX + (geometry_.width + 1) / 2; }
  int32_t GetTop() const { return geometry_.worldY - (geometry_.height + 1) / 2; }
  int32_t GetBottom() const { return geometry_.worldY + (geometry_.height + 1) / 2; }
  POINT GetTopLeft() const { return {GetLeft(), GetTop()}; }
  EntityGeometry GetInfo() const { return geometry_; }
  const EntityGeometry& Geometry() const { return geometry_; }
  double GetAngle() const { return geometry_.angle; }
  int32_t GetZOrder() const { return geometry_.z; }
  int32_t GetDepth() const { return geometry_.z; }
  int IsVisible() const { return visible_; }
  bool IsShown() const {
    return (geometry_.flags & kGeometryOnScreen) && (geometry_.flags & kGeometryOnScreenHigh);
  }
  bool IsDirty() const { return dirty_; }
  POINT ScreenToLayer(int32_t x, int32_t y) const;
  const RenderDesc* GetRenderDesc() const { return desc_.get(); }
  bool HasPayload() const { return ownsDesc_; }

 protected:
  // Kinds build their descriptor and payload, and free the payload.
  // A cleared descriptor (the one already held, when there is one).
  RenderDesc* NewRenderDesc();
  RenderDesc* MutableRenderDesc() { return desc_.get(); }
  virtual void ReleasePayload() {}

  EntityGeometry geometry_;
  double factor_ = 1.0;
  int visible_ = 0;
  bool dirty_ = false;

 private:
  template <typename F>
  void ForEachFollower(uint32_t flag, F&& f);
  bool SameLayerHolds(const EntityChildLink& link) const;
  void UpdateRadius();
  void UnlinkFromParent();

  uint32_t id_ = 0;
  uint32_t item_ = 0;
  int32_t layer_ = -1;
  uint32_t controlId_ = 0;
  std::unique_ptr<RenderDesc> desc_;
  uint32_t parentId_ = 0;
  std::vector<EntityChildLink> links_;
  RenderSurface* renderer_ = nullptr;
  EntityManager* manager_ = nullptr;
  bool ownsDesc_ = false;
  uint32_t type_ = 0;
  uint32_t inputState_ = 0;
};
