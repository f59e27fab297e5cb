/*
 * Keeps an entity's geometry and display state and passes changes on to linked children. Setters
 * store the new value at once, and Commit later sends it to the render item, with the full
 * geometry only when the entity is dirty. Input state does not wait for Commit and goes straight
 * to the surface. ForEachFollower picks the children whose link flags ask for a given change, and
 * each child's own setter repeats the walk, so a change runs down the tree.
 */
#include "engine/core/entity.h"

#include <algorithm>

#include "engine/core/entity_manager.h"
#include "engine/core/plane_geometry.h"
#include "engine/render/render_surface.h"

Entity::~Entity() { Detach(); }

void Entity::Init(uint32_t, int32_t x, int32_t y, int32_t width, int32_t height, double angle, int32_t zOrder,
                  int visible, double factor) {
  // The whole geometry is reset, including flags and clip rectangle, while links, parent, input
  // state and any render item stay as they are.
  geometry_ = EntityGeometry{};
  geometry_.worldX = x;
  geometry_.worldY = y;
  geometry_.width = width;
  geometry_.height = height;
  geometry_.angle = angle;
  geometry_.z = zOrder;
  visible_ = visible;
  factor_ = factor;
  UpdateRadius();
  desc_.reset();
  ownsDesc_ = false;
}

void Entity::UpdateRadius() { geometry_.radius = BoundingRadius(geometry_.width, geometry_.height); }

uint32_t Entity::AttachToRenderer(RenderSurface* surface, int32_t layer) {
  if (!surface) return 0;
  if (type_ != entity_type::kPlain && !ownsDesc_) return 0;
  // An entity holds at most one render item, so attaching again gives up the old one.
  Detach();
  const uint32_t handle = surface->AddItem(layer, id_, &geometry_, factor_, visible_, desc_.get());
  if (!handle) return 0;
  renderer_ = surface;
  item_ = handle;
  layer_ = layer;
  // AddItem is not given the input state, so a value set while detached is sent here.
  if (inputState_) renderer_->SetItemInput(layer_, item_, inputState_);
  return handle;
}

void Entity::Detach() {
  if (renderer_ && layer_ != -1) renderer_->RemoveItem(layer_, item_);
  layer_ = -1;
  item_ = 0;
  renderer_ = nullptr;
}

void Entity::UnlinkFromParent() {
  if (!parentId_) return;
  if (Entity* parent = manager_ ? manager_->GetEntity(parentId_) : nullptr) {
    auto& l = parent->links_;
    l.erase(std::remove_if(l.begin(), l.end(), [this](const EntityChildLink& k) { return k.childId == id_; }),
            l.end());
  }
  parentId_ = 0;
}

void Entity::Release() {
  // A child's parent id is cleared only if it still names this entity, because the child may have
  // another parent by now.
  for (const EntityChildLink& link : links_)
    if (Entity* child = manager_ ? manager_->GetEntity(link.childId) : nullptr)
      if (child->parentId_ == id_) child->parentId_ = 0;
  links_.clear();
  links_.shrink_to_fit();
  UnlinkFromParent();
  if (ownsDesc_) {
    ReleasePayload();
    desc_.reset();
    ownsDesc_ = false;
  }
  Detach();
}

RenderDesc* Entity::NewRenderDesc() {
  // A render item keeps the descriptor's address: set-up again reuses it.
  if (desc_) *desc_ = RenderDesc{};
  else desc_ = std::make_unique<RenderDesc>();
  ownsDesc_ = true;
  return desc_.get();
}

// The link holds the child's item handle from the time of linking. A child that was attached again
// under another handle, or moved off this entity's layer, no longer passes.
bool Entity::SameLayerHolds(const EntityChildLink& link) const {
  return renderer_ && layer_ != -1 && renderer_->GetLayerEntry(layer_, link.childItem) == link.childId;
}

template <typename F>
void Entity::ForEachFollower(uint32_t flag, F&& f) {
  if (!manager_) return;
  // A follower may change the links (a child that re-parents); walk a copy.
  const std::vector<EntityChildLink> links = links_;
  for (size_t i = 0; i < links.size(); ++i) {
    const EntityChildLink& link = links[i];
    if (!(link.flags & flag)) continue;
    if ((link.flags & link_flag::kSameLayer) && !SameLayerHolds(link)) continue;
    if (Entity* child = manager_->GetEntity(link.childId)) f(*child, link);
  }
}

// Followers get the same delta, which keeps their offset: moving the parent from 100 to 130 takes
// a child at 140 to 170.
void Entity::MoveBy(int32_t dx, int32_t dy) {
  if (dx || dy) dirty_ = true;
  geometry_.worldX += dx;
  geometry_.worldY += dy;
  ForEachFollower(link_flag::kMove, [&](Entity& c, const EntityChildLink&) { c.MoveBy(dx, dy); });
}

void Entity::SetSize(int32_t width, int32_t height) {
  // Followers change by the difference, not to the same size: a parent widened from 100 to 120
  // makes a child of 40 wide 60.
  const int32_t dw = width - geometry_.width, dh = height - geometry_.height;
  if (dw || dh) dirty_ = true;
  geometry_.width = width;
  geometry_.height = height;
  ForEachFollower(link_flag::kSize, [&](Entity& c, const EntityChildLink&) { c.ResizeBy(dw, dh); });
}

void Entity::ResizeBy(int32_t dw, int32_t dh) {
  if (dw || dh) dirty_ = true;
  geometry_.width += dw;
  geometry_.height += dh;
  ForEachFollower(link_flag::kSize, [&](Entity& c, const EntityChildLink&) { c.ResizeBy(dw, dh); });
}

void Entity::ScaleSize(double fx, double fy) {
  if (fx != 1.0 || fy != 1.0) dirty_ = true;
  // The cast drops the fraction, so scaling does not always reverse: 15 scaled by 0.5 gives 7, and
  // by 2 then gives 14.
  geometry_.width = int32_t(geometry_.width * fx);
  geometry_.height = int32_t(geometry_.height * fy);
  ForEachFollower(link_flag::kSize, [&](Entity& c, const EntityChildLink&) { c.ScaleSize(fx, fy); });
}

void Entity::SetAngle(double degrees) { RotateBy(degrees - geometry_.angle); }

void Entity::RotateBy(double delta) {
  if (delta == 0) return;
  dirty_ = true;
  geometry_.angle += delta;
  const int32_t cx = geometry_.worldX, cy = geometry_.worldY;
  ForEachFollower(link_flag::kRotation, [&](Entity& c, const EntityChildLink&) { RotateChildAbout(&c, cx, cy, delta); });
}

// Moves the child around the pivot, then turns it by the same delta. Both steps use the child's
// own methods, so its followers come along.
void Entity::RotateChildAbout(Entity* child, int32_t cx, int32_t cy, double delta) {
  if (!child) return;
  const POINT p = RotatePoint(child->geometry_.worldX, child->geometry_.worldY, cx, cy, delta, 1);
  child->SetPosition(p.x, p.y);
  child->RotateBy(delta);
}

// Children take the same factor, replacing their own. The dirty mark is not needed, since Commit
// sends the factor either way.
void Entity::SetDisplayFactor(double factor) {
  factor_ = factor;
  ForEachFollower(link_flag::kFactor, [&](Entity& c, const EntityChildLink&) { c.SetDisplayFactor(factor); });
}

void Entity::SetInputState(uint32_t value) {
  inputState_ = value;
  if (renderer_ && layer_ != -1) renderer_->SetItemInput(layer_, item_, value);
  ForEachFollower(link_flag::kInput, [&](Entity& c, const EntityChildLink&) { c.SetInputState(value); });
}

void Entity::Show() {
  visible_ = 1;
  if (!manager_) return;
  for (EntityChildLink& link : links_) {
    const bool follows = (link.flags & link_flag::kShowHide) || (link.flags & link_flag::kHiddenByParent);
    if (!follows) continue;
    if ((link.flags & link_flag::kSameLayer) && !SameLayerHolds(link)) continue;
    // The mark is used up here, so a later Show revives the child only after Hide has set it
    // again.
    link.flags &= ~link_flag::kHiddenByParent;
    if (Entity* c = manager_->GetEntity(link.childId)) c->Show();
  }
}

void Entity::Hide() {
  visible_ = 0;
  if (!manager_) return;
  for (EntityChildLink& link : links_) {
    if ((link.flags & link_flag::kSameLayer) && !SameLayerHolds(link)) continue;
    Entity* c = manager_->GetEntity(link.childId);
    if (!c) continue;
    if (link.flags & link_flag::kShowHide) {
      // This link hides the child whatever its state, and Show brings it back in the same way.
      c->Hide();
    } else if ((link.flags & link_flag::kHideWithParent) && c->visible_) {
      // Only a visible child is marked, so one that was already hidden by itself stays hidden when
      // the parent is shown again.
      link.flags |= link_flag::kHiddenByParent;
      c->Hide();
    }
  }
}

void Entity::SetFlags(uint32_t value) {
  // This replaces the whole word, so the clip bit from SetClipRect is lost unless the value
  // carries it.
  geometry_.flags = value;
  dirty_ = true;
}

// Passing on the difference keeps the order between parent and children: going from 5 to 8 shifts
// a child at 6 to 9.
void Entity::SetZOrder(int32_t value) { ShiftZOrder(value - geometry_.z); }

void Entity::ShiftZOrder(int32_t delta) {
  if (delta == 0) return;
  dirty_ = true;
  geometry_.z += delta;
  ForEachFollower(link_flag::kZOrder, [&](Entity& c, const EntityChildLink&) { c.ShiftZOrder(delta); });
}

void Entity::SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  geometry_.clip = {left, top, right, bottom};
  geometry_.flags |= kGeometryClip;
  dirty_ = true;
  ForEachFollower(link_flag::kClip,
                  [&](Entity& c, const EntityChildLink&) { c.SetClipRect(left, top, right, bottom); });
}

int Entity::Commit() {
  // Without an item the children are not committed either, and the dirty mark waits for a later
  // call.
  if (!item_ || !renderer_) return 0;
  if (dirty_) {
    // Size changes do not refresh the radius, so it is worked out again before the geometry is
    // sent.
    UpdateRadius();
    renderer_->UpdateItemGeometry(layer_, item_, visible_, factor_, &geometry_);
  } else {
    renderer_->UpdateItem(layer_, item_, visible_, factor_);
  }
  dirty_ = false;
  ForEachFollower(link_flag::kCommit, [&](Entity& c, const EntityChildLink&) { c.Commit(); });
  return 1;
}

uint32_t Entity::AddChild(Entity* child, uint32_t flags) {
  if (!child || child == this || !manager_) return 0;
  const EntityChildLink link{child->id_, child->item_, flags};
  // This check comes before the old parent is dropped, so a refused link leaves the child where it
  // was.
  if ((flags & link_flag::kSameLayer) && !SameLayerHolds(link)) return 0;
  // This also removes an earlier link from this same parent, so adding a child twice replaces its
  // flags instead of making a duplicate.
  child->UnlinkFromParent();
  child->parentId_ = id_;
  links_.push_back(link);
  return uint32_t(links_.size());
}

uint32_t Entity::RemoveChild(uint32_t childId) {
  const auto it = std::find_if(links_.begin(), links_.end(),
                               [childId](const EntityChildLink& l) { return l.childId == childId; });
  // A result of 0 means either that the child was not linked or that its link was the last one.
  if (it == links_.end()) return 0;
  if (Entity* child = manager_ ? manager_->GetEntity(childId) : nullptr)
    if (child->parentId_ == id_) child->parentId_ = 0;
  links_.erase(it);
  return uint32_t(links_.size());
}

Entity* Entity::GetChild(uint32_t i) const {
  if (i >= links_.size() || !manager_) return nullptr;
  return manager_->GetEntity(links_[i].childId);
}

Entity* Entity::GetParent() const { return parentId_ && manager_ ? manager_->GetEntity(parentId_) : nullptr; }

POINT Entity::ScreenToLayer(int32_t x, int32_t y) const {
  if (!renderer_ || layer_ == -1) return {x, y};
  return renderer_->ScreenToLayer(layer_, x, y);
}
