// A set of pixels kept as horizontal bands of sorted, disjoint x-spans: the
// shape behind HRGN, clip regions and window update regions.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/wintypes.h"
#include "platform/gdi/wide_geometry.h"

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
  // Edges beyond the int range are brought back to it.
  static RegionData FromRect(const WideRect& r) { return FromRect(Saturate(r)); }
  // The shapes below are made row by row, and only the rows and columns
  // `within` are made: the part of a shape a clip can show.
  // Pixel centres inside the polygon (even-odd or winding fill).
  static RegionData FromPolygon(std::span<const WidePoint> points, bool winding, const RECT& within);
  // A rectangle with corners rounded by an ellipse of ew x eh (an ellipse
  // when that is the rectangle's size); its straight middle is one band.
  static RegionData FromRoundRect(const WideRect& r, int64_t ew, int64_t eh, const RECT& within);
  // The rows FromRoundRect walks one by one: those of the rounded corners.
  static int64_t RoundedRows(const WideRect& r, int64_t eh);

  bool Empty() const { return bands_.empty(); }
  bool Contains(int x, int y) const;
  bool IntersectsRect(const RECT& r) const;
  RECT Bounds() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  // Edges pushed past the int range stop at it; what is pushed off it is lost.
  void Offset(int64_t dx, int64_t dy);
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
