// Points and rectangles in 64 bits. Logical coordinates anywhere in the int
// range, moved by the window and viewport origins and the window's place on
// its surface, reach past int: they are kept wide until they are cut to a
// clip, which lies within a surface, and only then narrowed.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/core/wintypes.h"

namespace gdi {

struct WidePoint {
  int64_t x = 0;
  int64_t y = 0;
};

struct WideRect {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;
  bool Empty() const { return left >= right || top >= bottom; }
};

inline WideRect Widen(const RECT& r) { return WideRect{r.left, r.top, r.right, r.bottom}; }

inline WideRect Intersect(const WideRect& a, const WideRect& b) {
  return WideRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
}

// The nearest int: for coordinates that may be pushed out of range, where
// the edge beyond it shows nothing anyway.
inline int Saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

inline RECT Saturate(const WideRect& r) {
  return RECT{Saturate(r.left), Saturate(r.top), Saturate(r.right), Saturate(r.bottom)};
}

}  // namespace gdi
