// The engine's renderer: a 32-bit frame buffer, a background, five layers
// of render items drawn in z order, and dirty rectangles: only what changed
// is redrawn and only the changed rectangles are copied to the target DC.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/render_layer.h"
#include "engine/transform/pixel_target.h"
#include "platform/core/wintypes.h"
#include "platform/gdi/gdi_types.h"

class CDC;
class ResourceManager;
struct ImageRecord;

// Background modes.
namespace background_mode {
constexpr int kTargetPicture = 1, kScaledImage = 2, kColour = 4, kImageAndCentre = 5;
}
constexpr uint32_t kBackgroundCached = 1;  // keep the drawn background in the cache

constexpr int kLayerCount = 5;
constexpr int kFocusLayer = 4;

class RenderSurface {
 public:
  RenderSurface();
  ~RenderSurface();
  RenderSurface(const RenderSurface&) = delete;
  RenderSurface& operator=(const RenderSurface&) = delete;

  // Images are looked up here by id; the default is the engine's manager.
  void SetResourceManager(ResourceManager* resources) { resources_ = resources; }
  ResourceManager* GetResourceManager() const { return resources_; }
  const ImageRecord* FindImage(uint32_t id) const;

  void Init(CDC* device, int32_t width, int32_t height);
  // The frame takes a new size at once (a resized view); a world the size of
  // the view follows it.
  void Resize(int32_t width, int32_t height);
  // 0 after drawing; -1 when nothing is dirty (nothing drawn).
  int Render(uint32_t time, CDC* target);
  void SetFullScreenMode(int on) { fullScreen_ = on != 0; }
  int GetFullScreenMode() const { return fullScreen_ ? 1 : 0; }
  uint32_t SetBackgroundMode(int mode);
  void SetBackgroundColor(COLORREF colour);
  uint32_t SetBackgroundImage(uint32_t imageId, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
  // The name the table client uses (its cloth).
  uint32_t DrawEntityImage(uint32_t imageId, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    return SetBackgroundImage(imageId, x, y, width, height, flags);
  }
  void SetViewCentre(int32_t x, int32_t y, int redrawCache);
  void ScrollView(int32_t dx, int32_t dy);
  void SetWorldSize(int32_t width, int32_t height);
  ViewState GetViewState() const { return view_; }
  void RefreshBackground();
  // The background alone at the frame's size, as it stands behind every
  // item (row by row, one pixel a word); empty before the surface is made.
  std::vector<uint32_t> BackgroundPixels();
  void AddDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void InvalidateAll();
  uint32_t HitTest(int32_t x, int32_t y) const;
  int TestAndClearRedraw();
  int GetRedraw() const { return redraw_; }
  uint32_t GetRenderTime() const { return renderTime_; }
  void SetRenderTime(uint32_t time) { renderTime_ = time; }

  // Layer wrappers; an invalid layer does nothing.
  uint32_t AddItem(int32_t layer, uint32_t entityId, EntityGeometry* geometry, double factor, int shown,
                   const struct RenderDesc* desc);
  void UpdateItem(int32_t layer, uint32_t handle, int showMode, double factor);
  void UpdateItemGeometry(int32_t layer, uint32_t handle, int showMode, double factor, EntityGeometry* geometry);
  void RemoveItem(int32_t layer, uint32_t handle);
  int SetItemInput(int32_t layer, uint32_t handle, uint32_t value);
  uint32_t GetLayerEntry(int32_t layer, uint32_t handle) const;
  void MarkItemForRedraw(int32_t layer, uint32_t handle);
  POINT ScreenToLayer(int32_t layer, int32_t x, int32_t y) const;
  POINT LayerToScreen(int32_t layer, int32_t x, int32_t y) const;
  int LayerRectToScreen(int32_t layer, RECT& rect) const;
  void PushModal(uint32_t handle) { layers_[kFocusLayer].PushModal(handle); }
  void RemoveModal(uint32_t handle) { layers_[kFocusLayer].RemoveModal(handle); }
  uint32_t GetModalEntity() const { return layers_[kFocusLayer].GetModalEntity(); }
  const RenderLayer* GetLayer(int32_t layer) const;

  void ReleaseBuffers();
  PixelTarget& Frame() { return frame_; }
  const std::vector<RECT>& DirtyRects() const { return dirtyRects_; }
  bool HasDirtyLayers() const;

 private:
  bool ValidLayer(int32_t layer) const { return layer >= 0 && layer < kLayerCount; }
  void CreateBuffers(int32_t width, int32_t height);
  bool EnsureSize(int32_t width, int32_t height);
  void ClampView();
  void SetLayerView(int i);
  void CollectDirtyRects();
  void DrawBackground(PixelTarget& target, const RECT& area);
  void PrepareBackground(const RECT& area);
  void FillBox(PixelTarget& target, const RECT& box, uint32_t pixel);
  void DrawTileGrid(PixelTarget& target, const RECT& area);
  void DrawItem(const RenderItem& item, const RECT& area);

  struct Tile {
    uint32_t imageId = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
  };

  ResourceManager* resources_;
  HDC memoryDc_ = nullptr;
  HBITMAP memoryBitmap_ = nullptr;
  HGDIOBJ previousBitmap_ = nullptr;
  int redraw_ = 0;
  bool fullScreen_ = false;
  int backgroundMode_ = background_mode::kColour;
  PixelTarget frame_;  // the memory bitmap's own bits
  std::unique_ptr<uint32_t[]> cache_;
  std::array<Tile, 100> tiles_{};
  int imagesSet_ = 0;
  int32_t tileWidth_ = 0, tileHeight_ = 0, tileColumns_ = 0, tileRows_ = 0;
  uint32_t backgroundFlags_ = 0;
  COLORREF backgroundColour_ = 0;
  ViewState view_;
  std::array<RenderLayer, kLayerCount> layers_;
  std::vector<RECT> dirtyRects_;
  std::vector<RECT> explicitDirty_;  // AddDirtyRect's rectangles, kept exact
  uint32_t renderTime_ = 0;
};
