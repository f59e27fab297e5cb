// One of the render surface's five layers: the render items of the
// entities attached to it, the visible ones in z order, the screen areas
// that changed (dirty records), the items that take input, a modal stack,
// and hit tests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/transform/pixel_target.h"

struct RenderDesc;
struct ImageRecord;

// The surface's view: half size, size, centre, world size.
struct ViewState {
  int32_t halfWidth = 0, halfHeight = 0;
  int32_t width = 0, height = 0;
  int32_t centreX = 0, centreY = 0;
  int32_t worldWidth = 0, worldHeight = 0;
};

struct RenderItem {
  uint32_t handle = 0;
  uint32_t entityId = 0;
  EntityGeometry copy;             // as of the last add or geometry update
  EntityGeometry* live = nullptr;  // the entity's own geometry; the entity removes its item before it goes
  bool shown = false;
  bool onScreen = false;
  bool force = false;
  double factor = 1.0;
  const RenderDesc* desc = nullptr;
};

// Looks up the image of an image id for the pixel hit test.
using ImageLookup = std::function<const ImageRecord*(uint32_t id)>;

// Show modes of UpdateItem / UpdateItemGeometry.
constexpr int kItemHide = 0, kItemShow = 1;

class RenderLayer {
 public:
  RenderLayer() = default;
  RenderLayer(const RenderLayer&) = delete;
  RenderLayer& operator=(const RenderLayer&) = delete;

  void SetView(const ViewState& view);
  void SetCentre(const ViewState& view);
  void SetClipRect(const RECT& rect) { clip_ = rect; }
  const RECT& GetClipRect() const { return clip_; }

  uint32_t AddItem(uint32_t entityId, EntityGeometry* geometry, double factor, int shown, const RenderDesc* desc);
  void UpdateItemGeometry(uint32_t handle, int showMode, double factor, EntityGeometry* geometry);
  void UpdateItem(uint32_t handle, int showMode, double factor);
  void RemoveItem(uint32_t handle);
  int SetItemInput(uint32_t handle, uint32_t value);
  void PushModal(uint32_t handle);
  void RemoveModal(uint32_t handle);
  uint32_t GetModalEntity() const;
  uint32_t GetItemEntity(uint32_t handle) const;
  const RenderItem* FindEntry(uint32_t handle) const;
  void MarkForRedraw(uint32_t handle);

  POINT ScreenToLayer(int32_t x, int32_t y) const;
  POINT LayerToScreen(int32_t x, int32_t y) const;
  int RectToScreen(RECT& rect) const;

  bool HasDirty() const { return !dirty_.empty(); }
  // Merges the dirty records into `rects` and forgets them.
  void MergeDirtyRects(std::vector<RECT>& rects);
  void DropDirty() { dirty_.clear(); }
  // The z-ordered items that meet one of `rects`, and forced ones.
  void CollectDrawList(const std::vector<RECT>& rects);
  void CollectAll();
  const std::vector<const RenderItem*>& DrawList() const { return drawList_; }
  void ClearDrawList() { drawList_.clear(); }
  const std::vector<RenderItem*>& ZList() const { return zList_; }
  // Whether a z-list item meets a screen rectangle (from the live geometry).
  static bool ItemMeetsRect(const RenderItem& item, const RECT& rect);

  uint32_t HitTest(int32_t x, int32_t y, const ImageLookup& images) const;

  // The screen rectangle a dirty record stands for.
  RECT DirtyRectOf(EntityGeometry& record) const;
  bool IsVisible(EntityGeometry& g) const;
  size_t ItemCount() const { return items_.size(); }
  size_t DirtyCount() const { return dirty_.size(); }

 private:
  void Recompute();
  void InsertOrdered(RenderItem* item);
  void RemoveOrdered(uint32_t handle);
  void MarkOnScreen(EntityGeometry& g, bool on) const;
  void AfterUpdate(RenderItem& item, int showMode);
  bool HitPixel(int32_t x, int32_t y, const RenderItem& item, const ImageLookup& images) const;

  ViewState view_;
  int32_t viewRadius_ = 0;
  RECT clip_{};
  uint32_t nextHandle_ = 1;
  uint32_t modalHandle_ = 0;
  uint32_t threshold_ = 0;
  std::map<uint32_t, RenderItem> items_;
  std::vector<RenderItem*> zList_;
  std::vector<EntityGeometry> dirty_;
  std::map<uint32_t, uint32_t> input_;
  std::vector<uint32_t> modal_;
  std::vector<const RenderItem*> drawList_;
};

// Merges one rectangle into a dirty list: swallowed by one that holds it,
// swallowing the first it holds, or joined with the first whose union is
// no larger than the two apart (overlapping or edge to edge); else appended.
void MergeDirtyRect(std::vector<RECT>& rects, const RECT& r);
