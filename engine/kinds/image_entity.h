// Image entities: one frame of an image resource, frames stacked
// vertically. The image is held by id and looked up when needed.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/entity.h"
#include "engine/kinds/kind_payloads.h"

struct ImageRecord;

// The payload is created by SetImage and owned here, while the render descriptor holds a bare
// pointer to it. Until then the getters give 0 and the frame methods change nothing.
class ImageEntity : public Entity {
 public:
  ImageEntity() : Entity(entity_type::kImage) {}

  COLORREF SetImage(uint32_t imageId, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                    COLORREF blend);
  // The unnamed sixth argument is ignored.
  COLORREF SetImageVirtual(uint32_t imageId, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height, int32_t,
                           COLORREF blend) {
    return SetImage(imageId, sourceX, sourceY, width, height, blend);
  }
  // Changes the payload only, without a commit; before SetImage it does nothing.
  void SetDrawValue(COLORREF colour);
  COLORREF GetDrawValue() const { return payload_ ? payload_->blend : 0; }
  uint16_t GetFrameIndex() const { return payload_ ? payload_->frame : 0; }
  uint32_t GetFrameCount() const;
  uint32_t SelectFrame(uint32_t index);
  uint32_t NextFrame();
  uint32_t FrameDuration(uint32_t index) const;
  uint32_t TotalDuration() const;
  uint32_t DurationBetween(uint32_t a, uint32_t b) const;
  // Returns the new frame's duration, or 0 when the frame stays as it is.
  uint32_t SelectFrameAtTime(uint32_t t);
  const ImagePayload* Payload() const { return payload_.get(); }

 protected:
  void ReleasePayload() override { payload_.reset(); }

 private:
  const ImageRecord* Image() const;
  uint32_t DurationOf(const ImageRecord& image, uint32_t index) const;

  std::unique_ptr<ImagePayload> payload_;
};
