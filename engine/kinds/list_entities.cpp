/*
 * Sets up two list kinds and draws one of them. Each Setup gives the entity a new payload that the
 * render descriptor points to. DrawPooledListKind writes the points straight into the target's
 * pixels, blended by their alpha and the display factor, after clipping them in view coordinates
 * and again to the drawn area.
 */
#include "engine/kinds/list_entities.h"

#include <algorithm>

#include "engine/render/kind_drawing.h"
#include "engine/render/render_surface.h"
#include "platform/core/rect.h"

namespace {

constexpr uint32_t kPooledKindWord = 36, kPrimitiveKindWord = 4, kListExtra = 2;

}  // namespace

void PooledListEntity::Setup() {
  ReleasePayload();
  payload_ = std::make_unique<PooledListPayload>();
  *NewRenderDesc() = RenderDesc{entity_type::kPooledList, 0, kPooledKindWord, 0, 0, payload_.get(), kListExtra};
}

void PrimitiveListEntity::Setup(const PrimitiveRecord* records, uint32_t count) {
  // Releasing first runs the release functions of the records held so far.
  ReleasePayload();
  payload_ = std::make_unique<std::vector<PrimitiveRecord>>();
  if (records) payload_->assign(records, records + count);
  *NewRenderDesc() = RenderDesc{entity_type::kPrimitiveList, 0, kPrimitiveKindWord, 0, 0, payload_.get(), kListExtra};
}

void PrimitiveListEntity::ReleasePayload() {
  if (!payload_) return;
  // The list takes charge of each argument: its release function, if set, runs once when the list
  // is dropped.
  for (const PrimitiveRecord& r : *payload_)
    if (r.release) r.release(r.argument);
  payload_.reset();
}

void DrawPooledListKind(const KindDrawing& d, const RenderDesc& desc, const EntityGeometry& g, double factor) {
  const auto* payload = static_cast<const PooledListPayload*>(desc.payload);
  if (!payload) return;
  const ViewState view = d.surface.GetViewState();
  RECT window{view.centreX - view.halfWidth, view.centreY - view.halfHeight, 0, 0};
  window.right = window.left + d.target.width;
  window.bottom = window.top + d.target.height;
  if (g.flags & kGeometryClip) {
    RECT cut;
    if (!IntersectRect(&cut, &window, &g.clip)) return;
    window = cut;
  }
  // Scales the factor to 0..255: 1.0 gives 255 and 0.5 gives 127.
  const uint32_t f = uint32_t(factor * 255) & 255;
  const bool full = f == 255;
  for (const PooledPoint& p : payload->points) {
    if (p.x < window.left || p.x >= window.right || p.y < window.top || p.y >= window.bottom) continue;
    const int32_t sx = p.x - (view.centreX - view.halfWidth), sy = p.y - (view.centreY - view.halfHeight);
    if (sx < d.area.left || sx >= d.area.right || sy < d.area.top || sy >= d.area.bottom) continue;
    uint32_t& px = d.target.pixels[size_t(sy) * size_t(d.target.width) + size_t(sx)];
    uint32_t a = p.alpha;
    if (!full) a = (f * a) >> 8;
    if (full && a == 255) {
      px = 0xFF000000u | uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue;
      continue;
    }
    // Shifting by 8 divides by 256, not 255, so results come out slightly low: colour 255 at alpha
    // 99 over 0 gives 98.
    const auto mix = [a](uint32_t c, uint32_t q) { return (c * a + q * (255 - a)) >> 8; };
    px = 0xFF000000u | mix(p.red, (px >> 16) & 255) << 16 | mix(p.green, (px >> 8) & 255) << 8 | mix(p.blue, px & 255);
  }
}
