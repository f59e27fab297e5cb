/*
 * Paints the layers into a 32-bit frame buffer and copies the changed parts to a device context.
 * Changes gather in two places, rectangles from AddDirtyRect and records inside the layers. Render
 * merges both, repaints the background in each rectangle and draws the items of layers 1 to 4 over
 * it. view_ holds the view's size and centre; layers 0 to 2 scroll with it, while later ones stay
 * fixed to the screen. Init or a change of size builds the buffers, and a cached background shows
 * a change only after RefreshBackground.
 */
#include "engine/render/render_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine_result.h"
#include "engine/core/entity.h"
#include "engine/core/plane_geometry.h"
#include "engine/render/kind_drawing.h"
#include "engine/resource/resource_manager.h"
#include "engine/transform/pixel_transform.h"
#include "engine/util/dib_section.h"
#include "engine/util/system_calls.h"
#include "platform/gdi/gdi.h"

namespace {

uint32_t OpaquePixel(COLORREF c) {
  return 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// Yields an inverted rectangle when the two lie apart; Empty recognises that, and loops from left
// to right do not run.
RECT Cut(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Which layer draws in which order, and which answers a hit first.
constexpr int kDrawOrder[] = {1, 2, 3, 4};
// The reverse of the drawing order, so what is painted last answers first. Layer 0 is in neither
// list.
constexpr int kHitOrder[] = {4, 3, 2, 1};

}  // namespace

RenderSurface::RenderSurface() : resources_(&ResourceManager::GetInstance()) {}

RenderSurface::~RenderSurface() { ReleaseBuffers(); }

const ImageRecord* RenderSurface::FindImage(uint32_t id) const {
  return id && resources_ ? resources_->GetImage(id) : nullptr;
}

void RenderSurface::Init(CDC*, int32_t width, int32_t height) {
  tiles_ = {};
  SetWorldSize(width, height);
  CreateBuffers(width, height);
  // The extra 1 is cut back by ClampView for even sizes: 800 asks for 401 and gets 400, while 801
  // keeps 401.
  SetViewCentre(width / 2 + 1, height / 2 + 1, 1);
}

void RenderSurface::ReleaseBuffers() {
  if (memoryDc_) {
    // GDI does not delete a bitmap that is still selected into a context, so the previous one goes
    // back in first.
    SelectObject(memoryDc_, previousBitmap_);
    DeleteDC(memoryDc_);
  }
  if (memoryBitmap_) DeleteObject(memoryBitmap_);
  memoryDc_ = nullptr;
  memoryBitmap_ = nullptr;
  previousBitmap_ = nullptr;
  frame_ = PixelTarget{};
  cache_.reset();
}

void RenderSurface::CreateBuffers(int32_t width, int32_t height) {
  ReleaseBuffers();
  width = std::max(width, 0);
  height = std::max(height, 0);
  memoryDc_ = CreateCompatibleDC(nullptr);
  SetGraphicsMode(memoryDc_, GM_ADVANCED);
  SetBkMode(memoryDc_, TRANSPARENT);
  // The display is 32 bits deep here: the frame buffer is the bitmap's own
  // memory, so no conversion copy runs per frame.
  uint32_t* bits = nullptr;
  // The bitmap is at least 1 x 1 even for an empty view, while frame_ keeps the real size of 0.
  // With null bits frame_ is empty and Render returns -1.
  memoryBitmap_ = CreateTopDownBitmap(memoryDc_, std::max(width, 1), std::max(height, 1), &bits);
  if (memoryBitmap_) previousBitmap_ = SelectObject(memoryDc_, memoryBitmap_);
  frame_ = PixelTarget{bits, bits ? width : 0, bits ? height : 0, 4, kNoColourKey};
  // A world the size of its view is the view's own: it grows and shrinks
  // with it, so that what a scene lays out for the view's size is what the
  // view shows. A larger world (one that scrolls) keeps its size.
  const bool world_is_view = view_.worldWidth == view_.width && view_.worldHeight == view_.height;
  view_.halfWidth = width / 2;
  view_.halfHeight = height / 2;
  view_.width = width;
  view_.height = height;
  if (world_is_view) {
    view_.worldWidth = width;
    view_.worldHeight = height;
    for (int i = 0; i < 3; ++i) layers_[i].SetClipRect({0, 0, width, height});
  }
  ClampView();
  for (int i = 0; i < kLayerCount; ++i) SetLayerView(i);
  // One word more than the pixels need, so a view of size 0 still has a buffer. The words are
  // unset until RefreshBackground fills them.
  cache_.reset(new uint32_t[size_t(width) * size_t(height) + 1]);
  if (backgroundFlags_ & kBackgroundCached) RefreshBackground();
}

void RenderSurface::Resize(int32_t width, int32_t height) {
  if (EnsureSize(width, height)) InvalidateAll();
}

// True means the buffers were rebuilt and the old picture is lost, so the callers invalidate
// everything.
bool RenderSurface::EnsureSize(int32_t width, int32_t height) {
  if (width == frame_.width && height == frame_.height && memoryDc_) return false;
  CreateBuffers(width, height);
  return true;
}

// The left and top checks come second and win when the world is smaller than the view: with world
// 600, halfWidth 400 and centre 300, the centre goes to 200, then to 400, and the world starts at
// the left edge.
void RenderSurface::ClampView() {
  if (view_.halfWidth + view_.centreX > view_.worldWidth) view_.centreX = view_.worldWidth - view_.halfWidth;
  if (view_.centreX - view_.halfWidth < 0) view_.centreX = view_.halfWidth;
  if (view_.halfHeight + view_.centreY > view_.worldHeight) view_.centreY = view_.worldHeight - view_.halfHeight;
  if (view_.centreY - view_.halfHeight < 0) view_.centreY = view_.halfHeight;
}

// From layer 3 on the centre equals the half size, so layer and screen coordinates are the same
// and scrolling has no effect.
void RenderSurface::SetLayerView(int i) {
  if (i < 3) {
    layers_[i].SetView(view_);
    return;
  }
  ViewState screen = view_;
  screen.centreX = view_.halfWidth;
  screen.centreY = view_.halfHeight;
  screen.worldWidth = view_.width;
  screen.worldHeight = view_.height;
  layers_[i].SetView(screen);
  layers_[i].SetClipRect({0, 0, view_.width, view_.height});
}

// Only the clip goes to the layers here. The clamped centre reaches them through SetCentre, which
// Init and SetBackgroundImage bring about afterwards.
void RenderSurface::SetWorldSize(int32_t width, int32_t height) {
  view_.worldWidth = width;
  view_.worldHeight = height;
  ClampView();
  for (int i = 0; i < 3; ++i) layers_[i].SetClipRect({0, 0, width, height});
}

void RenderSurface::SetViewCentre(int32_t x, int32_t y, int redrawCache) {
  view_.centreX = x;
  view_.centreY = y;
  ClampView();
  if ((backgroundFlags_ & kBackgroundCached) && redrawCache) RefreshBackground();
  for (int i = 0; i < 3; ++i) layers_[i].SetCentre(view_);
}

// A step past the edge of the world is cut by ClampView. Unlike SetViewCentre, this refreshes a
// cached background without being asked.
void RenderSurface::ScrollView(int32_t dx, int32_t dy) {
  view_.centreX += dx;
  view_.centreY += dy;
  ClampView();
  if (backgroundFlags_ & kBackgroundCached) RefreshBackground();
  for (int i = 0; i < 3; ++i) layers_[i].SetCentre(view_);
}

uint32_t RenderSurface::SetBackgroundMode(int mode) {
  backgroundMode_ = mode;
  if (backgroundFlags_ & kBackgroundCached) RefreshBackground();
  InvalidateAll();
  return kEngineSuccess;
}

void RenderSurface::SetBackgroundColor(COLORREF colour) {
  backgroundColour_ = colour;
  if (backgroundFlags_ & kBackgroundCached) RefreshBackground();
  InvalidateAll();
}

// Frames of an image lie one below the other and count as one tall picture: 4 frames of height 32
// make 128, and y 100 leaves 28. A missing image or a corner outside it changes nothing and
// returns 0.
uint32_t RenderSurface::SetBackgroundImage(uint32_t imageId, int32_t x, int32_t y, int32_t width, int32_t height,
                                           uint32_t flags) {
  const ImageRecord* image = FindImage(imageId);
  if (!image) return 0;
  const int32_t fullHeight = image->frameCount > 1 ? int32_t(image->height) * image->frameCount : image->height;
  const int32_t availableWidth = image->width - x, availableHeight = fullHeight - y;
  if (availableWidth < 0 || availableHeight < 0 || x < 0 || y < 0) return 0;
  // The view goes back to the start and the world shrinks to the view, which leaves nothing to
  // scroll.
  view_.centreX = view_.halfWidth;
  view_.centreY = view_.halfHeight;
  SetWorldSize(view_.width, view_.height);
  for (int i = 0; i < 3; ++i) layers_[i].SetCentre(view_);
  tiles_[0] = {imageId, x, y, std::min(width, availableWidth), std::min(height, availableHeight)};
  backgroundFlags_ = flags;
  backgroundMode_ = background_mode::kScaledImage;
  imagesSet_ = 1;
  tileWidth_ = availableWidth;
  tileHeight_ = availableHeight;
  tileColumns_ = tileRows_ = 1;
  if (flags & kBackgroundCached) RefreshBackground();
  AddDirtyRect(0, 0, view_.width, view_.height);
  return kEngineSuccess;
}

// The cache has the frame's size, and PrepareBackground relies on that to use one offset for both.
void RenderSurface::RefreshBackground() {
  if (!(backgroundFlags_ & kBackgroundCached) || !cache_ || frame_.width <= 0) return;
  PixelTarget cache{cache_.get(), frame_.width, frame_.height, 4, kNoColourKey};
  DrawBackground(cache, {0, 0, frame_.width, frame_.height});
}

std::vector<uint32_t> RenderSurface::BackgroundPixels() {
  if (frame_.width <= 0 || frame_.height <= 0) return {};
  std::vector<uint32_t> pixels(size_t(frame_.width) * size_t(frame_.height));
  PixelTarget target{pixels.data(), frame_.width, frame_.height, 4, kNoColourKey};
  DrawBackground(target, {0, 0, frame_.width, frame_.height});
  return pixels;
}

void RenderSurface::FillBox(PixelTarget& target, const RECT& box, uint32_t pixel) {
  const RECT r = Cut(box, {0, 0, target.width, target.height});
  if (Empty(r)) return;
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::fill_n(target.pixels + size_t(y) * size_t(target.width) + size_t(r.left), size_t(r.right - r.left), pixel);
}

// Works in the target's coordinates and writes only inside area. The image modes clear first, as
// an image may be missing or leave parts uncovered.
void RenderSurface::DrawBackground(PixelTarget& target, const RECT& area) {
  const auto zero = [&] { FillBox(target, area, 0); };
  auto scaled = [&](const Tile& tile, int32_t width, int32_t height) {
    const ImageRecord* image = FindImage(tile.imageId);
    if (!image) return false;
    EntityGeometry g;
    g.x = view_.halfWidth;
    g.y = view_.halfHeight;
    g.width = width;
    g.height = height;
    PixelTransform(target, g, *image, tile.x, tile.y, tile.width, tile.height, 1.0, kNoColourKey, &area);
    return true;
  };
  switch (backgroundMode_) {
    case background_mode::kColour:
      FillBox(target, area, OpaquePixel(backgroundColour_));
      return;
    case background_mode::kScaledImage:
      zero();
      if (imagesSet_ >= 1) scaled(tiles_[0], view_.width, view_.height);
      return;
    case background_mode::kImageAndCentre:
      zero();
      // The second image is drawn over the first at tile size, centred, and only if the first was
      // found.
      if (imagesSet_ == 2 && scaled(tiles_[0], view_.width, view_.height)) scaled(tiles_[1], tileWidth_, tileHeight_);
      return;
    default:
      if (imagesSet_ < 1) zero();
      else DrawTileGrid(target, area);
  }
}

void RenderSurface::DrawTileGrid(PixelTarget& target, const RECT& area) {
  if (tileWidth_ <= 0 || tileHeight_ <= 0) return;
  const int32_t windowLeft = view_.centreX - view_.halfWidth, windowTop = view_.centreY - view_.halfHeight;
  const RECT window{windowLeft + area.left, windowTop + area.top, windowLeft + area.right, windowTop + area.bottom};
  // The last row and column come from the last pixel inside: with tiles of 100, a window from 250
  // to 800 covers columns 2 to 7.
  for (int32_t r = window.top / tileHeight_; r <= (window.bottom - 1) / tileHeight_; ++r)
    for (int32_t c = window.left / tileWidth_; c <= (window.right - 1) / tileWidth_; ++c) {
      // The table holds 100 tiles; a grid that does not cover the world stays black.
      const int64_t index = int64_t(tileColumns_) * r + c;
      if (index < 0 || index >= int64_t(tiles_.size())) continue;
      const Tile& tile = tiles_[size_t(index)];
      const ImageRecord* image = FindImage(tile.imageId);
      // Pixels are copied as 32-bit words, which paletted images do not have.
      if (!image || image->IsPaletted()) continue;
      const RECT world = Cut({c * tileWidth_, r * tileHeight_, (c + 1) * tileWidth_, (r + 1) * tileHeight_}, window);
      for (int32_t y = world.top; y < world.bottom; ++y)
        for (int32_t x = world.left; x < world.right; ++x) {
          const int64_t sx = tile.x + x - c * tileWidth_, sy = tile.y + y - r * tileHeight_;
          // The right edge needs its own check, or the index would run on into the next row. The
          // lower edge follows from the buffer's length, so rows of later frames are usable too.
          if (sx >= image->width || sy * image->width + sx >= int64_t(image->pixels.size() / 4)) continue;
          uint32_t word;
          std::memcpy(&word, image->pixels.data() + (sy * image->width + sx) * 4, 4);
          target.pixels[size_t(y - windowTop) * size_t(target.width) + size_t(x - windowLeft)] = word;
        }
    }
}

// area must already be cut to the frame, as the row copies rely on it; CollectDirtyRects sees to
// that.
void RenderSurface::PrepareBackground(const RECT& area) {
  if ((backgroundFlags_ & kBackgroundCached) && cache_) {
    for (int32_t y = area.top; y < area.bottom; ++y) {
      const size_t at = size_t(y) * size_t(frame_.width) + size_t(area.left);
      std::memcpy(frame_.pixels + at, cache_.get() + at, size_t(area.right - area.left) * 4);
    }
    return;
  }
  DrawBackground(frame_, area);
}

void RenderSurface::AddDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  explicitDirty_.push_back({left, top, right, bottom});
  redraw_ = 1;
}

void RenderSurface::InvalidateAll() { AddDirtyRect(0, 0, frame_.width, frame_.height); }

bool RenderSurface::HasDirtyLayers() const {
  if (!explicitDirty_.empty()) return true;
  for (const RenderLayer& layer : layers_)
    if (layer.HasDirty()) return true;
  return false;
}

// Reading the records also uses them up, so this runs once per rendered frame, after the frame has
// its final size.
void RenderSurface::CollectDirtyRects() {
  dirtyRects_.clear();
  const RECT screen{0, 0, frame_.width, frame_.height};
  if (fullScreen_) {
    dirtyRects_.push_back(screen);
    // Nothing else reads the records in this mode; keep them bounded.
    explicitDirty_.clear();
    for (RenderLayer& layer : layers_) layer.DropDirty();
    return;
  }
  for (const RECT& r : explicitDirty_) {
    const RECT cut = Cut(r, screen);
    if (!Empty(cut)) MergeDirtyRect(dirtyRects_, cut);
  }
  explicitDirty_.clear();
  for (RenderLayer& layer : layers_) layer.MergeDirtyRects(dirtyRects_);
}

// Returns -1 when nothing is dirty or there is no frame buffer, 0 after drawing. With a target the
// buffers take the size of the bitmap selected into it; without one the picture stays in the frame
// buffer.
int RenderSurface::Render(uint32_t time, CDC* target) {
  renderTime_ = time;
  if (!HasDirtyLayers()) return -1;
  int32_t width = frame_.width, height = frame_.height;
  HDC targetDc = target ? target->GetSafeHdc() : nullptr;
  if (targetDc) {
    BITMAP info{};
    if (HGDIOBJ bitmap = GetCurrentObject(targetDc, OBJ_BITMAP); bitmap && GetObject(bitmap, sizeof info, &info)) {
      width = info.bmWidth;
      height = info.bmHeight;
    }
  }
  if (EnsureSize(width, height)) InvalidateAll();
  CollectDirtyRects();
  if (!frame_.pixels) return -1;
  // In this mode the target's present picture is the background, so it is fetched whole before any
  // item is drawn.
  if (backgroundMode_ == background_mode::kTargetPicture && targetDc)
    BitBlt(memoryDc_, 0, 0, frame_.width, frame_.height, targetDc, 0, 0, SRCCOPY);
  // Rectangle by rectangle: the background, then every item that meets it,
  // drawn only inside it. Overlapping rectangles are simply drawn again.
  for (const RECT& area : dirtyRects_) {
    if (backgroundMode_ != background_mode::kTargetPicture) PrepareBackground(area);
    for (int i : kDrawOrder)
      for (const RenderItem* item : layers_[size_t(i)].ZList()) {
        // force skips the overlap test only; the item is still drawn inside area alone.
        if (item->force || RenderLayer::ItemMeetsRect(*item, area)) DrawItem(*item, area);
      }
  }
  // Cleared after the last rectangle, so a forced item takes part in each of them.
  for (RenderLayer& layer : layers_)
    for (RenderItem* item : layer.ZList()) item->force = false;
  if (targetDc) BlitRects(targetDc, memoryDc_, dirtyRects_);
  redraw_ = 1;
  return 0;
}

void RenderSurface::DrawItem(const RenderItem& item, const RECT& area) {
  const RenderDesc* desc = item.desc;
  if (!desc) return;
  const KindDrawing d{*this, frame_, area};
  switch (desc->kind) {
    case entity_type::kImage:
      DrawImageKind(d, *desc, item.copy, item.factor);
      return;
    case entity_type::kFrameAnim:
      DrawFrameAnimKind(d, *desc, item.copy, item.factor);
      return;
    case entity_type::kPooledList:
      DrawPooledListKind(d, *desc, item.copy, item.factor);
      return;
    // Draws another item's content with this item's geometry and factor. The other need not be
    // shown or on screen. Mirrors of mirrors are refused, which ends the recursion after one step.
    case entity_type::kMirror: {
      const auto* target = static_cast<const uint32_t*>(desc->payload);  // {handle, layer}
      if (!target || !ValidLayer(int32_t(target[1]))) return;
      const RenderItem* other = layers_[target[1]].FindEntry(target[0]);
      if (!other || !other->desc || other->desc->kind == entity_type::kMirror) return;
      RenderItem mirrored = *other;
      mirrored.copy = item.copy;
      mirrored.factor = item.factor;
      DrawItem(mirrored, area);
      return;
    }
    case entity_type::kPlane:
      DrawPlaneKind(d, *desc, item.copy, item.factor);
      return;
    case entity_type::kParticle:
      DrawParticleKind(d, *desc);
      return;
    default:
      return;
  }
}

// The first layer with a hit ends the search, so z counts only within a layer, and a modal
// threshold in one layer does not hold back the others.
uint32_t RenderSurface::HitTest(int32_t x, int32_t y) const {
  const ImageLookup images = [this](uint32_t id) { return FindImage(id); };
  for (int i : kHitOrder)
    if (const uint32_t id = layers_[size_t(i)].HitTest(x, y, images)) return id;
  return 0;
}

// Reports a pending redraw once; AddDirtyRect and a finished Render set it again.
int RenderSurface::TestAndClearRedraw() {
  if (!redraw_) return 0;
  redraw_ = 0;
  return 1;
}

uint32_t RenderSurface::AddItem(int32_t layer, uint32_t entityId, EntityGeometry* geometry, double factor, int shown,
                                const RenderDesc* desc) {
  return ValidLayer(layer) ? layers_[size_t(layer)].AddItem(entityId, geometry, factor, shown, desc) : 0;
}

void RenderSurface::UpdateItem(int32_t layer, uint32_t handle, int showMode, double factor) {
  if (ValidLayer(layer)) layers_[size_t(layer)].UpdateItem(handle, showMode, factor);
}

void RenderSurface::UpdateItemGeometry(int32_t layer, uint32_t handle, int showMode, double factor,
                                       EntityGeometry* geometry) {
  if (ValidLayer(layer)) layers_[size_t(layer)].UpdateItemGeometry(handle, showMode, factor, geometry);
}

void RenderSurface::RemoveItem(int32_t layer, uint32_t handle) {
  if (ValidLayer(layer)) layers_[size_t(layer)].RemoveItem(handle);
}

int RenderSurface::SetItemInput(int32_t layer, uint32_t handle, uint32_t value) {
  return ValidLayer(layer) ? layers_[size_t(layer)].SetItemInput(handle, value) : 0;
}

uint32_t RenderSurface::GetLayerEntry(int32_t layer, uint32_t handle) const {
  return ValidLayer(layer) ? layers_[size_t(layer)].GetItemEntity(handle) : 0;
}

void RenderSurface::MarkItemForRedraw(int32_t layer, uint32_t handle) {
  if (ValidLayer(layer)) layers_[size_t(layer)].MarkForRedraw(handle);
}

// Without a valid layer the point comes back unchanged.
POINT RenderSurface::ScreenToLayer(int32_t layer, int32_t x, int32_t y) const {
  return ValidLayer(layer) ? layers_[size_t(layer)].ScreenToLayer(x, y) : POINT{x, y};
}

POINT RenderSurface::LayerToScreen(int32_t layer, int32_t x, int32_t y) const {
  return ValidLayer(layer) ? layers_[size_t(layer)].LayerToScreen(x, y) : POINT{x, y};
}

// 0 covers both an invalid layer and a rectangle outside the view.
int RenderSurface::LayerRectToScreen(int32_t layer, RECT& rect) const {
  return ValidLayer(layer) ? layers_[size_t(layer)].RectToScreen(rect) : 0;
}

const RenderLayer* RenderSurface::GetLayer(int32_t layer) const {
  return ValidLayer(layer) ? &layers_[size_t(layer)] : nullptr;
}
