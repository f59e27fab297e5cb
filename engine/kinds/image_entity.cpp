/*
 * Shows one frame at a time of an image whose frames are stacked vertically. SetImage creates the
 * payload and points the render descriptor at it; the frame methods then look the image up by id
 * and move the payload's source position. DrawImageKind reads that same payload, so a frame change
 * needs no new descriptor. Without a payload or an image to be found, the frame methods return 0.
 */
#include "engine/kinds/image_entity.h"

#include "engine/image/image_record.h"
#include "engine/kinds/image_lookup.h"
#include "engine/render/kind_drawing.h"
#include "engine/render/render_surface.h"
#include "engine/transform/pixel_transform.h"

namespace {

constexpr uint32_t kImageKindWord = 32;
constexpr uint32_t kDefaultFrameDuration = 100;

}  // namespace

const ImageRecord* ImageEntity::Image() const { return payload_ ? LookUpImage(*this, payload_->imageId) : nullptr; }

COLORREF ImageEntity::SetImage(uint32_t imageId, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                               COLORREF blend) {
  if (!payload_) {
    payload_ = std::make_unique<ImagePayload>();
    NewRenderDesc();
  }
  *payload_ = ImagePayload{imageId, sourceX, sourceY, width, height, blend, 0};
  RenderDesc* desc = MutableRenderDesc();
  *desc = RenderDesc{entity_type::kImage, imageId, kImageKindWord, width, height, payload_.get(), blend};
  return blend;
}

void ImageEntity::SetDrawValue(COLORREF colour) {
  if (payload_) payload_->blend = colour;
}

uint32_t ImageEntity::GetFrameCount() const {
  const ImageRecord* image = Image();
  return image ? image->frameCount : 0;
}

// Gives 0 when the image has no durations, whereas FrameDuration falls back to 100 then.
uint32_t ImageEntity::DurationOf(const ImageRecord& image, uint32_t index) const {
  if (!(image.flags & kImageDurations) || index >= image.durations.size()) return 0;
  return image.durations[index];
}

uint32_t ImageEntity::SelectFrame(uint32_t index) {
  const ImageRecord* image = Image();
  // An image without frames has nothing to select (and nothing to divide by).
  if (!image || image->frameCount == 0) return 0;
  // Only the low 16 bits count, and they wrap: index 5 of 4 frames selects frame 1.
  const uint16_t frame = uint16_t((index & 0xFFFF) % image->frameCount);
  payload_->frame = frame;
  payload_->sourceX = 0;
  // The height is that of a single frame, so frame 3 of a 48-pixel image starts at row 144.
  payload_->sourceY = int32_t(image->height) * frame;
  Commit();
  return DurationOf(*image, frame);
}

uint32_t ImageEntity::NextFrame() {
  const ImageRecord* image = Image();
  if (!image || image->frameCount == 0) return 0;
  const uint16_t frame = uint16_t((payload_->frame + 1u) % image->frameCount);
  payload_->frame = frame;
  payload_->sourceX = 0;
  payload_->sourceY = int32_t(image->height) * frame;
  if (IsShown() && IsVisible()) Commit();
  return DurationOf(*image, frame);
}

uint32_t ImageEntity::FrameDuration(uint32_t index) const {
  const ImageRecord* image = Image();
  if (!image) return 0;
  if (!(image->flags & kImageDurations) || image->durations.empty()) return kDefaultFrameDuration;
  return DurationOf(*image, index);
}

uint32_t ImageEntity::TotalDuration() const {
  const ImageRecord* image = Image();
  if (!image || image->frameCount < 2) return 0;
  uint32_t total = 0;
  for (uint32_t i = 0; i < image->frameCount; ++i) total += FrameDuration(i);
  return total;
}

// Adds the frames from a up to but not including b: 1 to 3 covers frames 1 and 2. It doesn't wrap,
// so a above b gives 0.
uint32_t ImageEntity::DurationBetween(uint32_t a, uint32_t b) const {
  const ImageRecord* image = Image();
  if (!image || image->frameCount < 2 || b >= image->frameCount || a == b) return 0;
  uint32_t total = 0;
  for (uint32_t i = a; i < b; ++i) total += FrameDuration(i);
  return total;
}

// Times past the end wrap. With durations 100, 50 and 200, t = 470 becomes 120, the running sum
// passes it at 150, and frame 1 is selected.
uint32_t ImageEntity::SelectFrameAtTime(uint32_t t) {
  const ImageRecord* image = Image();
  if (t == 0 || !image || image->frameCount < 2) return 0;
  const uint32_t total = TotalDuration();
  if (total == 0) return 0;  // all durations 0: no frame is ever current
  const uint32_t at = t % total;
  uint32_t sum = 0, frame = 0;
  for (; frame < image->frameCount; ++frame) {
    sum += FrameDuration(frame);
    if (sum > at) break;
  }
  if (frame == payload_->frame) return 0;
  return SelectFrame(frame);
}

void DrawImageKind(const KindDrawing& d, const RenderDesc& desc, EntityGeometry g, double factor) {
  const auto* payload = static_cast<const ImagePayload*>(desc.payload);
  if (!payload || payload->imageId == 0) return;
  const ImageRecord* image = d.surface.FindImage(payload->imageId);
  if (!image) return;
  PixelTransform(d.target, g, *image, payload->sourceX, payload->sourceY, payload->width, payload->height, factor,
                 payload->blend, &d.area);
}
