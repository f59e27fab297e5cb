/*
 * Works out where a drawing lands in its target and how a sample is blended over a target pixel.
 * An unrotated drawing gets a box of its exact size around the centre, while a rotated one gets a
 * square reaching half the diagonal each way.
 */
#include <algorithm>
#include <cmath>

#include "engine/transform/pixel_transform.h"

double GeometryRadius(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  // Whole halves, rounded up: 5 by 7 gives 3 and 4, hence a radius of 5.5.
  const double hw = (width + 1) / 2, hh = (height + 1) / 2;
  return std::sqrt(hw * hw + hh * hh) + 0.5;
}

RECT GeometryBox(EntityGeometry& g) {
  if (g.angle != 0) {
    // A radius of 1 or more is reused, so a changed size takes effect only after the radius is
    // reset.
    if (g.radius < 1) g.radius = GeometryRadius(g.width, g.height);
    const int32_t r = int32_t(g.radius);
    return {g.x - r, g.y - r, g.x + r, g.y + r};
  }
  const int32_t left = g.x - (g.width + 1) / 2, top = g.y - (g.height + 1) / 2;
  return {left, top, left + g.width, top + g.height};
}

RECT GeometryClipRect(const PixelTarget& target, const EntityGeometry& g) {
  const int32_t dx = g.worldX - g.x, dy = g.worldY - g.y;
  return {std::max<LONG>(0, g.clip.left + dx), std::max<LONG>(0, g.clip.top + dy),
          std::min<LONG>(target.width, g.clip.right + dx), std::min<LONG>(target.height, g.clip.bottom + dy)};
}

uint32_t BlendPixel(uint32_t target, uint32_t sample, uint32_t factorByte) {
  const uint32_t a = ((sample >> 24) * factorByte) >> 8;
  if ((target >> 24) == 0) return (sample & 0x00FFFFFFu) | (a << 24);
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t t = (target >> shift) & 255, s = (sample >> shift) & 255;
    out |= (((t * (255 - a) + s * a) >> 8) & 255) << shift;
  }
  return out | (std::max(a, 255 - a) << 24);
}
