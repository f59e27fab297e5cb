// The pixel transfer family behind PixelTransform: one source reader per
// pixel format, one writer per destination rule, three ways to walk the
// destination (unrotated, nearest rotation, smooth rotation).
#pragma once

#include <cstdint>

#include "engine/transform/pixel_target.h"

namespace transfer {

enum class Format { Colour, Index1, Index2 };
enum class Rule { Key, Alpha, MaskedAlpha, Invert };

struct Source {
  const uint8_t* pixels = nullptr;
  int32_t rowLength = 0;  // pixels per row
  int32_t x = 0, y = 0;   // where the drawn rectangle starts
  int32_t width = 0, height = 0;
  Format format = Format::Colour;
  const uint8_t* palette = nullptr;  // red, green, blue
  uint32_t key = 0;                  // index key of paletted sources
};

struct Fade {
  double factor = 1;
  COLORREF blend = 0x00FF00FF;
};

// Unrotated: the rectangle at (left, top) cut to the clip rectangle.
void Unrotated(PixelTarget& t, const RECT& clip, int32_t left, int32_t top, const Source& s, Rule rule, Fade fade);
// Nearest rotation into the 2R x 2R square from (left, top).
void Nearest(PixelTarget& t, const RECT& clip, int32_t left, int32_t top, const Source& s, double angle, Rule rule,
             Fade fade);
// Smooth (bilinear) rotation, written with BlendPixel; no key, no blend colour.
void Smooth(PixelTarget& t, const RECT& clip, int32_t left, int32_t top, const Source& s, double angle, double factor);
// Plain row copy of a colour source, clipped, without any test.
void CopyRows(PixelTarget& t, const RECT& clip, int32_t left, int32_t top, const Source& s);

}  // namespace transfer
