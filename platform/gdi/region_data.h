// A set of pixels kept as horizontal bands of sorted, disjoint x-spans: the
// shape behind HRGN, clip regions and window update regions.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/wintypes.h"

namespace gdi {

struct Span {
  int x0;  // inclusive
  int x1;  // exclusive
  bool operator==(const Span&) const = default;
};

struct Band {
  int y0;  // inclusive
  int y1;  // exclusive
  std::vector<Span> spans;
};

enum class RegionOp { And, Or, Xor, Diff };

class RegionData {
 public:
  RegionData() = default;
  static RegionData FromRect(const RECT& r);
  // Pixel centres inside the polygon (even-odd or winding fill).
  static RegionData FromPolygon(std::span<const POINT> points, bool winding);
  // One span per row from `top` down; an empty span leaves its row out.
  static RegionData FromRowSpans(int top, std::span<const Span> rows);

  bool Empty() const { return bands_.empty(); }
  bool Contains(int x, int y) const;
  bool IntersectsRect(const RECT& r) const;
  RECT Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  void Offset(int dx, int dy);
  const std::vector<Band>& bands() const { return bands_; }
  // The rectangles of the region, band by band.
  std::vector<RECT> Rects() const;
  // The spans of row y clipped to [x0, x1); empty when outside.
  template <typename F>
  void ForEachSpanInRow(int y, int x0, int x1, F&& f) const;

  static RegionData Combine(const RegionData& a, const RegionData& b, RegionOp op);
  RegionData Intersect(const RECT& r) const { return Combine(*this, FromRect(r), RegionOp::And); }
  bool operator==(const RegionData& other) const;

 private:
  const Band* FindBand(int y) const;
  void AppendBand(int y0, int y1, std::vector<Span>&& spans);

  std::vector<Band> bands_;
};

template <typename F>
void RegionData::ForEachSpanInRow(int y, int x0, int x1, F&& f) const {
  const Band* band = FindBand(y);
  if (!band) return;
  for (const Span& s : band->spans) {
    if (s.x1 <= x0) continue;
    if (s.x0 >= x1) break;
    f(s.x0 < x0 ? x0 : s.x0, s.x1 > x1 ? x1 : s.x1);
  }
}

}  // namespace gdi
