// The payloads that entity kinds hang on their render descriptor, as the
// renderer and the hit test read them. Images are held by resource id and
// looked up when drawn, never by a pointer a release could leave dangling.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/image/image_record.h"
#include "platform/core/wintypes.h"

struct ImagePayload {
  uint32_t imageId = 0;
  int32_t sourceX = 0, sourceY = 0, width = 0, height = 0;
  COLORREF blend = 0x00FF00FF;
  uint16_t frame = 0;
};

// A plane's pixels are an image with its own alpha, so the renderer draws
// them through the transforms like any image.
struct PlanePayload {
  ImageRecord image;  // width x height 0xAARRGGBB words, kImageOwnAlpha
  COLORREF backColour = 0;
  COLORREF transparent = 0x00FF00FF;
  COLORREF blend = 0x00FF00FF;
  int32_t Width() const { return image.width; }
  int32_t Height() const { return image.height; }
  size_t PixelCount() const { return size_t(image.width) * image.height; }
  uint32_t* Pixels() { return reinterpret_cast<uint32_t*>(image.pixels.data()); }
  const uint32_t* Pixels() const { return reinterpret_cast<const uint32_t*>(image.pixels.data()); }
};
