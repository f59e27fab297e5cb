/*
 * Tracks which items of one layer are drawn, in what order, and which screen areas have to be
 * painted again. items_ owns the items, while zList_ and drawList_ hold pointers into it. Each
 * item has a pointer to the entity's live geometry and a copy of it; ordering, drawing and hit
 * tests use the copy. A geometry update records the old place and the new one in dirty_ and moves
 * the item in zList_. MergeDirtyRects later turns the records into rectangles, whereas a change of
 * view discards them and rebuilds the list from the live geometry.
 */
#include "engine/render/render_layer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/plane_geometry.h"
#include "engine/image/image_record.h"
#include "engine/kinds/kind_payloads.h"
#include "platform/core/rect.h"

namespace {

bool Overlaps(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

namespace {

int64_t Area(const RECT& r) { return int64_t(r.right - r.left) * (r.bottom - r.top); }

}  // namespace

void MergeDirtyRect(std::vector<RECT>& rects, const RECT& r) {
  for (RECT& l : rects) {
    RECT u;
    if (!UnionRect(&u, &r, &l)) continue;
    if (EqualRect(&u, &r)) {
      l = r;
      return;
    }
    if (EqualRect(&u, &l)) return;
    // Joined only when the union costs no more than the two apart: two
    // places far apart on one row are not redrawn with the whole row.
    if (Area(u) <= Area(r) + Area(l)) {
      // 0..10 and 10..20 on one row of height 10 join, 200 against 200. With 50..60 as the second,
      // the union costs 600 and both stay apart.
      l = u;
      return;
    }
  }
  rects.push_back(r);
}

// The view's radius is its half diagonal, used to test rotated items: half sizes 400 and 300 give
// 500.
void RenderLayer::SetView(const ViewState& view) {
  view_ = view;
  viewRadius_ = view.halfWidth == 0 || view.halfHeight == 0
                    ? 0
                    : int32_t(std::sqrt(double(view.halfWidth) * view.halfWidth +
                                        double(view.halfHeight) * view.halfHeight) + 0.5);
  Recompute();
}

void RenderLayer::SetCentre(const ViewState& view) {
  view_.centreX = view.centreX;
  view_.centreY = view.centreY;
  Recompute();
}

// Also writes the item's screen position into g, whatever the answer, so callers must run it
// before they copy the geometry. With halfWidth 400 and centreX 1000, worldX 1100 lands at x 500.
bool RenderLayer::IsVisible(EntityGeometry& g) const {
  g.x = int32_t(int64_t(view_.halfWidth) + g.worldX - view_.centreX);
  g.y = int32_t(int64_t(view_.halfHeight) + g.worldY - view_.centreY);
  if (g.angle == 0) {
    const int64_t hw = (int64_t(g.width) + 1) / 2, hh = (int64_t(g.height) + 1) / 2;
    if (g.x + hw < 0 || g.x - hw >= view_.width || g.y + hh < 0 || g.y - hh >= view_.height) return false;
  } else {
    // Parked entities lie 100000 pixels away: the squares need 64 bits.
    const int64_t dx = int64_t(g.worldX) - view_.centreX, dy = int64_t(g.worldY) - view_.centreY;
    // A rotated item is tested as a circle against the circle round the view, so it can count as
    // visible a little beyond the view's edges.
    const int64_t reach = int64_t(viewRadius_) + int64_t(g.radius);
    if (dx * dx + dy * dy >= reach * reach) return false;
  }
  if (!(g.flags & kGeometryClip)) return true;
  if (g.angle == 0) {
    const int32_t left = g.x - (g.width + 1) / 2, top = g.y - (g.height + 1) / 2;
    return Overlaps({left, top, left + g.width + 1, top + g.height + 1}, g.clip);
  }
  return RotatedBoxMeetsRect(g.x, g.y, g.width, g.height, g.angle, g.clip);
}

void RenderLayer::MarkOnScreen(EntityGeometry& g, bool on) const {
  if (on) g.flags |= kGeometryOnScreen | kGeometryOnScreenHigh;
  else g.flags &= ~(kGeometryOnScreen | kGeometryOnScreenHigh);
}

// Returns 0 for a null geometry; handles start at 1. A hidden or off-screen item still gets its
// handle but leaves no dirty record.
uint32_t RenderLayer::AddItem(uint32_t entityId, EntityGeometry* geometry, double factor, int shown,
                              const RenderDesc* desc) {
  if (!geometry) return 0;
  const uint32_t handle = nextHandle_++;
  RenderItem& item = items_[handle];
  item.handle = handle;
  item.entityId = entityId;
  item.onScreen = IsVisible(*geometry);
  MarkOnScreen(*geometry, item.onScreen);
  // Taken after IsVisible and MarkOnScreen, so the copy has the screen position and the flags.
  item.copy = *geometry;
  item.live = geometry;
  item.shown = shown != 0;
  item.factor = factor;
  item.desc = desc;
  if (item.onScreen && item.shown) {
    InsertOrdered(&item);
    dirty_.push_back(item.copy);
  }
  return handle;
}

// Keeps the modal threshold in step with the z of the modal item. It sits one below: with z 50 the
// threshold is 49, and HitTest wants more than that, so the modal item itself still answers.
void RenderLayer::AfterUpdate(RenderItem& item, int showMode) {
  if (item.handle != modalHandle_) return;
  threshold_ = uint32_t(item.live->z - 1);
  if (showMode == kItemHide) RemoveModal(item.handle);
}

// Needs the order below: the old place is recorded from copy before copy is overwritten, and the
// item leaves zList_ and comes back so that a new z finds its position. A showMode that is neither
// kItemHide nor kItemShow keeps the present state.
void RenderLayer::UpdateItemGeometry(uint32_t handle, int showMode, double factor, EntityGeometry* geometry) {
  const auto it = items_.find(handle);
  if (it == items_.end() || !geometry) return;
  RenderItem& item = it->second;
  const bool onScreen = IsVisible(*geometry);
  const bool shown = showMode == kItemHide ? false : showMode == kItemShow ? true : item.shown;
  const bool wasDrawn = item.onScreen && item.shown;
  if (wasDrawn) dirty_.push_back(item.copy);
  if (onScreen && shown) dirty_.push_back(*geometry);
  if (wasDrawn) RemoveOrdered(handle);
  item.shown = shown;
  item.onScreen = onScreen;
  MarkOnScreen(*geometry, onScreen);
  item.copy = *geometry;
  item.live = geometry;
  item.factor = factor;
  if (onScreen && shown) InsertOrdered(&item);
  AfterUpdate(item, showMode);
}

// Geometry is not read again here, so one dirty record covers the place before and after. Taking
// the item out and back in matters because InsertOrdered refuses a factor of 0 or less.
void RenderLayer::UpdateItem(uint32_t handle, int showMode, double factor) {
  const auto it = items_.find(handle);
  if (it == items_.end()) return;
  RenderItem& item = it->second;
  const bool shown = showMode == kItemHide ? false : showMode == kItemShow ? true : item.shown;
  if (item.onScreen && (item.shown || shown)) dirty_.push_back(item.copy);
  if (item.onScreen && item.shown) RemoveOrdered(handle);
  item.shown = shown;
  item.factor = factor;
  if (item.onScreen && shown) InsertOrdered(&item);
  AfterUpdate(item, showMode);
}

void RenderLayer::RemoveItem(uint32_t handle) {
  const auto it = items_.find(handle);
  if (it == items_.end()) return;
  if (it->second.onScreen && it->second.shown) {
    // The area last drawn is the committed one.
    dirty_.push_back(it->second.copy);
    RemoveOrdered(handle);
  }
  items_.erase(it);
  input_.erase(handle);
  RemoveModal(handle);
  std::erase_if(drawList_, [handle](const RenderItem* i) { return i->handle == handle; });
}

// Any value but 0 switches input on; the value itself is not kept. Switching off the current modal
// item also lifts its threshold.
int RenderLayer::SetItemInput(uint32_t handle, uint32_t value) {
  const auto it = items_.find(handle);
  if (it == items_.end()) return 0;
  if (value == 0) {
    input_.erase(handle);
    if (handle == modalHandle_) modalHandle_ = threshold_ = 0;
  } else {
    input_.emplace(handle, it->second.entityId);
  }
  return 1;
}

// Handle 0 empties the stack. A handle already further down moves to the top instead of standing
// there twice.
void RenderLayer::PushModal(uint32_t handle) {
  if (handle == 0) {
    modal_.clear();
    modalHandle_ = threshold_ = 0;
    return;
  }
  const auto it = items_.find(handle);
  if (it == items_.end() || handle == modalHandle_) return;
  std::erase(modal_, handle);
  modal_.push_back(handle);
  modalHandle_ = handle;
  threshold_ = uint32_t(it->second.live->z - 1);
}

// Only removing the top changes who is modal: from {3, 7}, taking out 7 hands over to 3, while
// taking out 3 leaves 7 in charge.
void RenderLayer::RemoveModal(uint32_t handle) {
  const bool wasTop = !modal_.empty() && modal_.back() == handle;
  std::erase(modal_, handle);
  if (!wasTop) return;
  modalHandle_ = threshold_ = 0;
  if (modal_.empty()) return;
  const auto it = items_.find(modal_.back());
  if (it == items_.end()) return;
  modalHandle_ = it->first;
  threshold_ = uint32_t(it->second.live->z - 1);
}

uint32_t RenderLayer::GetModalEntity() const { return modalHandle_ ? GetItemEntity(modalHandle_) : 0; }

uint32_t RenderLayer::GetItemEntity(uint32_t handle) const {
  const auto it = items_.find(handle);
  return it == items_.end() ? 0 : it->second.entityId;
}

const RenderItem* RenderLayer::FindEntry(uint32_t handle) const {
  const auto it = items_.find(handle);
  return it == items_.end() ? nullptr : &it->second;
}

// Sets a flag and adds no dirty record, so by itself it does not make the surface render.
void RenderLayer::MarkForRedraw(uint32_t handle) {
  const auto it = items_.find(handle);
  if (it != items_.end()) it->second.force = true;
}

// Pending records hold screen positions of the former view and are dropped. Items now in view are
// recorded at their new place, hidden ones included; items out of view keep their old copy.
void RenderLayer::Recompute() {
  zList_.clear();
  dirty_.clear();
  for (auto& [handle, item] : items_) {
    const bool visible = IsVisible(*item.live);
    item.onScreen = visible;
    MarkOnScreen(*item.live, visible);
    if (!visible) continue;
    item.copy = *item.live;
    if (item.shown) InsertOrdered(&item);
    dirty_.push_back(item.copy);
  }
}

// Keeps zList_ ascending by z, then by entity id, so higher items are drawn later and on top.
// Items equal in both keep their order of insertion. Uses copy.z, which has to be current.
void RenderLayer::InsertOrdered(RenderItem* item) {
  if (!item->desc || item->factor <= 0) return;
  const int32_t z = item->copy.z;
  const auto at = std::find_if(zList_.begin(), zList_.end(), [&](const RenderItem* e) {
    return e->copy.z > z || (e->copy.z == z && e->entityId > item->entityId);
  });
  zList_.insert(at, item);
}

void RenderLayer::RemoveOrdered(uint32_t handle) {
  const auto it = std::find_if(zList_.begin(), zList_.end(), [handle](const RenderItem* e) { return e->handle == handle; });
  if (it != zList_.end()) zList_.erase(it);
}

POINT RenderLayer::ScreenToLayer(int32_t x, int32_t y) const {
  return {x - view_.halfWidth + view_.centreX, y - view_.halfHeight + view_.centreY};
}

POINT RenderLayer::LayerToScreen(int32_t x, int32_t y) const {
  return {x + view_.halfWidth - view_.centreX, y + view_.halfHeight - view_.centreY};
}

// Returns 0 and leaves rect alone when it lies wholly outside the view; otherwise rect is
// converted and cut to the view.
int RenderLayer::RectToScreen(RECT& rect) const {
  if (rect.right < view_.centreX - view_.halfWidth || rect.left > view_.centreX + view_.halfWidth ||
      rect.top > view_.centreY + view_.halfHeight || rect.bottom < view_.centreY - view_.halfHeight)
    return 0;
  const POINT tl = LayerToScreen(rect.left, rect.top), br = LayerToScreen(rect.right, rect.bottom);
  rect = {std::max<LONG>(0, tl.x), std::max<LONG>(0, tl.y), std::min<LONG>(view_.width, br.x),
          std::min<LONG>(view_.height, br.y)};
  return 1;
}

RECT RenderLayer::DirtyRectOf(EntityGeometry& g) const {
  RECT r;
  if (g.angle != 0) {
    // A rotated item is covered by the square round its bounding circle; a missing radius is
    // worked out here and stored in the record.
    if (g.radius < 1) g.radius = BoundingRadius(g.width, g.height);
    const int32_t radius = int32_t(g.radius);
    r = {g.x - radius, g.y - radius, g.x + radius, g.y + radius};
  } else {
    // Width 5 at x 10 spans 7 to 12: the odd pixel goes to the left of the centre.
    const int32_t left = g.x - (g.width + 1) / 2, top = g.y - (g.height + 1) / 2;
    r = {left, top, left + g.width, top + g.height};
  }
  if (g.flags & kGeometryClip) {
    RECT clip = g.clip;
    OffsetRect(&clip, -clip_.left, -clip_.top);
    RECT cut;
    if (!IntersectRect(&cut, &r, &clip)) return RECT{};
    r = cut;
  }
  return r;
}

void RenderLayer::MergeDirtyRects(std::vector<RECT>& rects) {
  const RECT screen{0, 0, view_.width, view_.height};
  for (EntityGeometry& record : dirty_) {
    const RECT r = DirtyRectOf(record);
    // Only what lies on the surface is redrawn and copied.
    RECT cut;
    if (IntersectRect(&cut, &r, &screen)) MergeDirtyRect(rects, cut);
  }
  dirty_.clear();
}

bool RenderLayer::ItemMeetsRect(const RenderItem& item, const RECT& rect) {
  const EntityGeometry& g = item.copy;
  if (g.angle == 0) {
    const int32_t left = g.x - (g.width + 1) / 2, top = g.y - (g.height + 1) / 2;
    return Overlaps({left, top, left + g.width + 1, top + g.height + 1}, rect);
  }
  return RotatedBoxMeetsRect(g.x, g.y, g.width, g.height, g.angle, rect);
}

void RenderLayer::CollectDrawList(const std::vector<RECT>& rects) {
  drawList_.clear();
  for (RenderItem* item : zList_) {
    if (item->force) {
      item->force = false;
      drawList_.push_back(item);
      continue;
    }
    for (const RECT& r : rects)
      if (ItemMeetsRect(*item, r)) {
        drawList_.push_back(item);
        break;
      }
  }
}

void RenderLayer::CollectAll() {
  drawList_.clear();
  for (RenderItem* item : zList_) {
    item->force = false;
    drawList_.push_back(item);
  }
}

// Looks for the input item with the highest z above the threshold. Equal z does not replace the
// current best, so the item with the lower handle wins.
uint32_t RenderLayer::HitTest(int32_t x, int32_t y, const ImageLookup& images) const {
  const POINT p = ScreenToLayer(x, y);
  uint32_t best = 0, bestZ = threshold_;
  for (const auto& [handle, entityId] : input_) {
    const auto it = items_.find(handle);
    if (it == items_.end()) continue;
    const RenderItem& item = it->second;
    if (!item.shown || !item.onScreen) continue;
    const EntityGeometry& g = item.copy;
    double px = p.x, py = p.y;
    // The point is turned back into the item's unrotated frame, which leaves a plain box test.
    if (g.angle != 0) {
      const DoublePoint back = RotatePointAsDoubles(p.x, p.y, g.worldX, g.worldY, g.angle, 0);
      px = back.x;
      py = back.y;
    }
    const double hw = (g.width + 1) / 2, hh = (g.height + 1) / 2;
    // Both ends are exclusive: width 4 round worldX 100 takes 99, 100 and 101.
    if (!(g.worldX - hw < px && px < g.worldX + hw && g.worldY - hh < py && py < g.worldY + hh)) continue;
    if (uint32_t(g.z) <= bestZ) continue;
    // A miss on a transparent pixel lets a lower item answer.
    if ((g.flags & kGeometryHitOpaque) && !HitPixel(p.x, p.y, item, images)) continue;
    best = entityId;
    bestZ = uint32_t(g.z);
  }
  return best;
}

bool RenderLayer::HitPixel(int32_t x, int32_t y, const RenderItem& item, const ImageLookup& images) const {
  const RenderDesc* desc = item.desc;
  if (!desc || !desc->payload) return false;
  const EntityGeometry& g = item.copy;
  const POINT back = RotatePoint(x, y, g.worldX, g.worldY, g.angle, 0);
  const int64_t px = int64_t(back.x) + (g.width + 1) / 2 - g.worldX;
  const int64_t py = int64_t(back.y) + (g.height + 1) / 2 - g.worldY;
  if (px < 0 || py < 0) return false;
  if (desc->kind == entity_type::kImage) {
    const auto* payload = static_cast<const ImagePayload*>(desc->payload);
    const ImageRecord* image = images ? images(payload->imageId) : nullptr;
    if (!image || image->frameCount == 0) return false;
    // The box may be drawn larger than the image: outside it nothing is hit.
    const uint16_t frame = uint16_t(payload->frame % image->frameCount);
    // Frames lie one below the other: with 3 frames of height 20, frame 7 wraps to 1 and py 5
    // becomes row 25.
    const int64_t row = int64_t(frame) * image->height + py;
    if (px >= image->width || py >= image->height) return false;
    const uint64_t index = uint64_t(row) * image->width + uint64_t(px);
    const uint32_t bpp = image->BytesPerPixel();
    if ((index + 1) * bpp > image->pixels.size()) return false;
    const uint8_t* pixel = image->pixels.data() + index * bpp;
    if (!image->IsPaletted()) return pixel[3] != 0;
    if (bpp == 1) return pixel[0] != image->colourKey;
    return pixel[0] != image->colourKey && pixel[1] != 0;
  }
  if (desc->kind == entity_type::kPlane) {
    const auto* plane = static_cast<const PlanePayload*>(desc->payload);
    if (px >= plane->Width() || py >= plane->Height() || plane->image.pixels.size() < plane->PixelCount() * 4)
      return false;
    // The top byte is alpha, which the plane sets to 0 for its transparent colour.
    return (plane->Pixels()[size_t(py) * size_t(plane->Width()) + size_t(px)] >> 24) != 0;
  }
  return false;
}
