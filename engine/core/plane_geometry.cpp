/*
 * Turns points about a centre and tests segments and boxes against each other. Rotation is worked
 * out in doubles and rounded to whole pixels, so the box test runs on corners already snapped to
 * the grid. It compares edges by signed areas and falls back on the two centres when no edges
 * meet.
 */
#include "engine/core/plane_geometry.h"

#include <cmath>

namespace {

constexpr double kZero = 1e-7;

int SignOf(double v) {
  if (std::fabs(v) < kZero) return 0;
  return v > 0 ? 1 : -1;
}

double Cross(DoublePoint o, DoublePoint a, DoublePoint b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// P lies within segment AB when the vectors from P to the ends point apart.
bool Within(DoublePoint p, DoublePoint a, DoublePoint b) {
  return (a.x - p.x) * (b.x - p.x) + (a.y - p.y) * (b.y - p.y) < kZero;
}

}  // namespace

// 2.5 becomes 3 and -2.5 becomes -3.
int32_t RoundHalfAway(double value) { return value > 0 ? int32_t(value + 0.5) : int32_t(value - 0.5); }

DoublePoint RotatePointAsDoubles(int32_t px, int32_t py, int32_t cx, int32_t cy, double angle, int direction) {
  const POINT p = RotatePoint(px, py, cx, cy, angle, direction);
  return {double(p.x), double(p.y)};
}

POINT RotatePoint(int32_t px, int32_t py, int32_t cx, int32_t cy, double angle, int direction) {
  if (angle == 0) return {px, py};
  const double a = angle * kEnginePi / 180;
  // The y distance is taken upward, so a positive angle with a nonzero direction turns
  // counterclockwise on screen: (10, 0) about (0, 0) by 90 degrees gives ry 10 and the result (0,
  // -10).
  const double dx = double(px) - cx, dy = double(cy) - py;
  const double c = std::cos(a), s = std::sin(a);
  double rx, ry;
  if (direction) {
    rx = dx * c - dy * s;
    ry = dx * s + dy * c;
  } else {
    rx = dx * c + dy * s;
    ry = dy * c - dx * s;
  }
  return {LONG(RoundHalfAway(rx) + int64_t(cx)), LONG(int64_t(cy) - RoundHalfAway(ry))};
}

int IntersectSegments(DoublePoint a, DoublePoint b, DoublePoint c, DoublePoint d, DoublePoint* crossing) {
  // d1 and d2 tell on which side of AB the points C and D lie, d3 and d4 where A and B lie against
  // CD.
  const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
  const int s1 = SignOf(d1), s2 = SignOf(d2), s3 = SignOf(d3), s4 = SignOf(d4);
  if (s1 * s2 == -1 && s3 * s4 == -1) {
    if (crossing) {
      // C and D are weighted by each other's distance from AB: A (0, 0), B (4, 0), C (1, -1), D
      // (1, 3) give d1 -4, d2 12 and the point (1, 0). The signs differ here, so the divisor is
      // not zero.
      crossing->x = (c.x * d2 - d.x * d1) / (d2 - d1);
      crossing->y = (c.y * d2 - d.y * d1) / (d2 - d1);
    }
    return 1;
  }
  // Within only means something for a point already on the segment's line, hence the zero test
  // first. Overlapping collinear segments also end here.
  if (s1 == 0 && Within(c, a, b)) return 2;
  if (s2 == 0 && Within(d, a, b)) return 2;
  if (s3 == 0 && Within(a, c, d)) return 2;
  if (s4 == 0 && Within(b, c, d)) return 2;
  return 0;
}

int32_t BoundingRadius(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return 0;
  // The halves are cut to integers: 6 by 8 gives 3 and 4, so the radius is 5.
  const double hw = (width + 1) / 2, hh = (height + 1) / 2;
  return int32_t(std::sqrt(hh * hh + hw * hw) + 0.5);
}

bool RotatedBoxMeetsRect(int32_t cx, int32_t cy, int32_t width, int32_t height, double angle, const RECT& rect) {
  const int32_t left = cx - (width + 1) / 2, top = cy - (height + 1) / 2;
  const int32_t right = left + width + 1, bottom = top + height + 1;
  const POINT corner[4] = {RotatePoint(left, top, cx, cy, angle, 1), RotatePoint(right, top, cx, cy, angle, 1),
                           RotatePoint(right, bottom, cx, cy, angle, 1), RotatePoint(left, bottom, cx, cy, angle, 1)};
  const DoublePoint box[4] = {{double(corner[0].x), double(corner[0].y)},
                              {double(corner[1].x), double(corner[1].y)},
                              {double(corner[2].x), double(corner[2].y)},
                              {double(corner[3].x), double(corner[3].y)}};
  const DoublePoint edge[4] = {{double(rect.left), double(rect.top)},
                               {double(rect.right), double(rect.top)},
                               {double(rect.right), double(rect.bottom)},
                               {double(rect.left), double(rect.bottom)}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (IntersectSegments(box[i], box[(i + 1) % 4], edge[j], edge[(j + 1) % 4])) return true;
  // Edges also miss each other when one shape holds the other, so each centre is tried against the
  // other shape. The rectangle's centre is turned back by the angle to compare it with the
  // unturned box.
  if (cx >= rect.left && cx < rect.right && cy >= rect.top && cy < rect.bottom) return true;
  const POINT centre = RotatePoint((rect.left + rect.right + 1) / 2, (rect.top + rect.bottom + 1) / 2, cx, cy, angle, 0);
  return centre.x >= left && centre.x < right && centre.y >= top && centre.y < bottom;
}
