// Where pictures are drawn, and the destination geometry of one drawing.
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

struct PixelTarget {
  uint32_t* pixels = nullptr;  // 0xAARRGGBB words
  int32_t width = 0;           // row length
  int32_t height = 0;
  int32_t bytesPerPixel = 4;
  uint32_t colourKey = 0;
};

// Geometry flags read by the transforms.
constexpr uint32_t kGeometryClip = 2;
constexpr uint32_t kGeometryOverOpaque = 8;
constexpr uint32_t kGeometrySmooth = 32;
constexpr uint32_t kGeometryInvert = 0x800;

// Geometry flags of the render layers.
constexpr uint32_t kGeometryHitOpaque = 4;  // hit only where the pixel is opaque
constexpr uint32_t kGeometryOnScreen = 0x10;
constexpr uint32_t kGeometryOnScreenHigh = 0x10000000;

// An entity's geometry: what the render layers and the transforms read.
struct EntityGeometry {
  double angle = 0;  // degrees
  int32_t x = 0, y = 0;  // screen centre, written by the layer's visibility test
  int32_t width = 0, height = 0;  // destination size
  double radius = 0;  // computed when 0 or less
  uint32_t flags = 0;
  RECT clip{};
  int32_t worldX = 0, worldY = 0;  // world centre; the clip rectangle is in world space
  int32_t z = 0;  // drawing order inside the layer
};
