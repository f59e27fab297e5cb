// Plane geometry shared by entities, render layers and widgets: rotation of
// a point about a centre (y axis down on screen), segment crossing, and the
// bounding radius of a box.
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

// The renderer's angle constant: degrees x 3.14159 / 180, not full pi.
constexpr double kEnginePi = 3.14159;

// Adds 0.5 to a positive value, subtracts it from one that is zero or
// negative, then truncates toward zero.
int32_t RoundHalfAway(double value);

// Rotates (px, py) about (cx, cy): direction nonzero turns forward, 0 back.
POINT RotatePoint(int32_t px, int32_t py, int32_t cx, int32_t cy, double angle, int direction);
struct DoublePoint {
  double x = 0, y = 0;
};
DoublePoint RotatePointAsDoubles(int32_t px, int32_t py, int32_t cx, int32_t cy, double angle, int direction);

// 1 proper crossing (point written when asked), 2 touching, 0 none.
int IntersectSegments(DoublePoint a, DoublePoint b, DoublePoint c, DoublePoint d, DoublePoint* crossing = nullptr);

// trunc(sqrt(((h+1)/2)^2 + ((w+1)/2)^2) + 0.5), integer halves; 0 when a side is below 1.
int32_t BoundingRadius(int32_t width, int32_t height);

// Whether a box of `width` x `height` centred at (cx, cy) and turned by
// `angle` meets `rect` (crossing or touching edges, centre inside, or the
// rectangle's centre inside the unturned box).
bool RotatedBoxMeetsRect(int32_t cx, int32_t cy, int32_t width, int32_t height, double angle, const RECT& rect);
