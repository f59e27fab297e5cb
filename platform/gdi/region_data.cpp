/*
 * Builds, combines and queries pixel sets stored as bands from top to bottom, each with its spans
 * from left to right. The shape makers and Combine add their rows through AppendBand, which drops
 * empty rows and joins equal neighbours, so a plain rectangle stays one band however it was made.
 * Lookups and sweeps rely on that order and on no stored band or span being empty. All edges are
 * half-open, so shapes that merely touch share no pixel.
 */
#include "platform/gdi/region_data.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace gdi {

namespace {

// The first span starting beyond x ends the search, which is right only while the spans are
// sorted.
bool InSpans(const std::vector<Span>& spans, int x) {
  for (const Span& s : spans) {
    if (x < s.x0) return false;
    if (x < s.x1) return true;
  }
  return false;
}

// Boolean combination of two sorted span lists by sweeping their edges.
std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, RegionOp op) {
  std::vector<int> xs;
  xs.reserve((a.size() + b.size()) * 2);
  for (const Span& s : a) xs.insert(xs.end(), {s.x0, s.x1});
  for (const Span& s : b) xs.insert(xs.end(), {s.x0, s.x1});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  // Membership in a and b can change only at an edge, so testing the left end of each piece
  // settles all of it. For [0, 10) and [5, 15) the edges are 0, 5, 10, 15; Xor keeps [0, 5) and
  // [10, 15).
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int x = xs[i];
    bool ia = InSpans(a, x), ib = InSpans(b, x);
    bool in = false;
    switch (op) {
      case RegionOp::And: in = ia && ib; break;
      case RegionOp::Or: in = ia || ib; break;
      case RegionOp::Xor: in = ia != ib; break;
      case RegionOp::Diff: in = ia && !ib; break;
    }
    if (!in) continue;
    // Pieces that touch are joined, so Or of the same two lists gives one span [0, 15) instead of
    // three.
    if (!out.empty() && out.back().x1 == x) {
      out.back().x1 = xs[i + 1];
    } else {
      out.push_back({x, xs[i + 1]});
    }
  }
  return out;
}

}  // namespace

RegionData RegionData::FromRect(const RECT& r) {
  RegionData d;
  // A rectangle without area, or with its edges reversed, leaves the region empty.
  if (r.left < r.right && r.top < r.bottom) d.bands_.push_back({r.top, r.bottom, {{r.left, r.right}}});
  return d;
}

RegionData RegionData::FromPolygon(std::span<const WidePoint> pts, bool winding, const RECT& within) {
  RegionData d;
  if (pts.size() < 3) return d;
  int64_t ymin = INT64_MAX, ymax = INT64_MIN;
  for (const WidePoint& p : pts) {
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  struct Crossing {
    double x;
    int dir;
  };
  std::vector<Crossing> xs;
  const int top = int(std::max<int64_t>(ymin, within.top)), bottom = int(std::min<int64_t>(ymax, within.bottom));
  for (int y = top; y < bottom; ++y) {
    // Each row is sampled at the height of its pixel centres. For the triangle (0, 0), (4, 0), (0,
    // 4), row 0 is cut at y = 0.5, where the edges cross at x = 0 and x = 3.5, giving the span [0,
    // 3).
    double cy = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < pts.size(); ++i) {
      const WidePoint& a = pts[i];
      const WidePoint& b = pts[(i + 1) % pts.size()];
      // A horizontal edge crosses no row centre, and its height of zero would be a divisor below.
      if (a.y == b.y) continue;
      bool down = a.y < b.y;
      double ylo = double(down ? a.y : b.y), yhi = double(down ? b.y : a.y);
      if (cy < ylo || cy >= yhi) continue;
      double t = (cy - double(a.y)) / double(b.y - a.y);
      xs.push_back({double(a.x) + t * double(b.x - a.x), down ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    // Pixel x is inside when its centre x + 0.5 lies within a crossing pair.
    auto column = [&](double x) {
      // Clamping comes before the conversion because a double outside the int range cannot be
      // converted to int.
      return int(std::clamp(std::ceil(x - 0.5), double(within.left), double(within.right)));
    };
    std::vector<Span> spans;
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // With winding fill the edge directions are summed and any sum but zero is inside; with
      // even-odd fill the crossings are counted and an odd count is inside.
      wind += winding ? xs[i].dir : 1;
      bool inside = winding ? wind != 0 : (wind & 1) != 0;
      if (!inside) continue;
      int x0 = column(xs[i].x);
      int x1 = column(xs[i + 1].x);
      // Two crossings with no pixel centre between them give no span.
      if (x0 >= x1) continue;
      // Overlapping outlines can yield neighbouring pairs that touch, which are merged to keep the
      // spans disjoint.
      if (!spans.empty() && spans.back().x1 >= x0) {
        spans.back().x1 = std::max(spans.back().x1, x1);
      } else {
        spans.push_back({x0, x1});
      }
    }
    d.AppendBand(y, y + 1, std::move(spans));
  }
  return d;
}

// A corner ellipse taller than the rectangle counts only as the rectangle's height, the same limit
// FromRoundRect applies.
int64_t RegionData::RoundedRows(const WideRect& r, int64_t eh) {
  return std::clamp<int64_t>(eh, 0, std::max<int64_t>(0, r.bottom - r.top));
}

RegionData RegionData::FromRoundRect(const WideRect& r, int64_t ew, int64_t eh, const RECT& within) {
  RegionData d;
  if (r.Empty()) return d;
  ew = std::clamp<int64_t>(ew, 0, r.right - r.left);
  eh = std::clamp<int64_t>(eh, 0, r.bottom - r.top);
  const double a = double(ew) / 2.0, c = double(eh) / 2.0;
  const double top = double(r.top), bottom = double(r.bottom);
  // How far row y's span stands in from the rectangle's sides.
  auto inset = [&](int64_t y) -> int64_t {
    double cy = double(y) + 0.5, dy = 0;
    if (cy < top + c) dy = (top + c) - cy;
    else if (cy > bottom - c) dy = cy - (bottom - c);
    if (dy <= 0 || c <= 0) return 0;
    // Solves the ellipse equation for the inset at distance dy from the corner's centre line. With
    // ew = eh = 10, row 0 has dy = 4.5 and f = 0.19, so the inset is 5 - 5 * 0.436 = 2.82, rounded
    // to 3. The max keeps a rounding error from reaching the square root as a negative.
    double f = 1.0 - (dy / c) * (dy / c);
    return std::llround(a - a * std::sqrt(std::max(0.0, f)));
  };
  auto span = [&](int64_t in) {
    return Span{int(std::clamp<int64_t>(r.left + in, within.left, within.right)),
                int(std::clamp<int64_t>(r.right - in, within.left, within.right))};
  };
  // Rows past the top corner's and before the bottom corner's stand in by nothing.
  const int64_t middle_top = r.top + eh / 2, middle_bottom = r.bottom - eh / 2;
  const int64_t y_end = std::min<int64_t>(r.bottom, within.bottom);
  for (int64_t y = std::max<int64_t>(r.top, within.top); y < y_end; ++y) {
    // The straight rows go in as a single band, so a tall rectangle costs only its corner rows.
    // With an odd eh of 5, rows 0 and 1 are the top corner; the centre of row 2 already has no
    // inset.
    if (y >= middle_top && y < middle_bottom) {
      const int64_t to = std::min(middle_bottom, y_end);
      Span s = span(0);
      if (s.x0 < s.x1) d.AppendBand(int(y), int(to), {s});
      // The loop's own increment then continues at the first row after the band.
      y = to - 1;
      continue;
    }
    Span s = span(inset(y));
    if (s.x0 < s.x1) d.AppendBand(int(y), int(y) + 1, {s});
  }
  return d;
}

// Rows must arrive from top to bottom without overlap, since only the last band is compared and
// nothing is sorted here.
void RegionData::AppendBand(int y0, int y1, std::vector<Span>&& spans) {
  if (spans.empty() || y0 >= y1) return;
  if (!bands_.empty() && bands_.back().y1 == y0 && bands_.back().spans == spans) {
    bands_.back().y1 = y1;
    return;
  }
  bands_.push_back({y0, y1, std::move(spans)});
}

const Band* RegionData::FindBand(int y) const {
  // Finds the first band ending below y; y may still lie in a gap above it. With bands [0, 2) and
  // [5, 8), y = 3 finds the second band and is rejected by its y0.
  auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                             [](int v, const Band& b) { return v < b.y1; });
  if (it == bands_.end() || y < it->y0) return nullptr;
  return &*it;
}

bool RegionData::Contains(int x, int y) const {
  const Band* b = FindBand(y);
  return b && InSpans(b->spans, x);
}

bool RegionData::IntersectsRect(const RECT& r) const {
  for (const Band& b : bands_) {
    if (b.y1 <= r.top || b.y0 >= r.bottom) continue;
    for (const Span& s : b.spans) {
      if (s.x1 > r.left && s.x0 < r.right) return true;
    }
  }
  return false;
}

RECT RegionData::Bounds() const {
  if (bands_.empty()) return RECT{};
  RECT r{INT_MAX, bands_.front().y0, INT_MIN, bands_.back().y1};
  for (const Band& b : bands_) {
    // The spans are sorted, so the first and last of each band are enough; front and back need the
    // spans to be non-empty.
    r.left = std::min<LONG>(r.left, b.spans.front().x0);
    r.right = std::max<LONG>(r.right, b.spans.back().x1);
  }
  return r;
}

int RegionData::Kind() const {
  if (bands_.empty()) return 1;  // NULLREGION
  if (bands_.size() == 1 && bands_[0].spans.size() == 1) return 2;  // SIMPLEREGION
  return 3;
}

void RegionData::Offset(int64_t dx, int64_t dy) {
  if (dx == 0 && dy == 0) return;
  std::vector<Band> moved;
  moved.reserve(bands_.size());
  for (Band& b : bands_) {
    Band m{Saturate(b.y0 + dy), Saturate(b.y1 + dy), {}};
    // A band or span squeezed flat against the end of the range is dropped, as an empty one would
    // break Bounds and FindBand.
    if (m.y0 >= m.y1) continue;
    for (const Span& s : b.spans) {
      Span n{Saturate(s.x0 + dx), Saturate(s.x1 + dx)};
      if (n.x0 < n.x1) m.spans.push_back(n);
    }
    if (!m.spans.empty()) moved.push_back(std::move(m));
  }
  bands_ = std::move(moved);
}

std::vector<RECT> RegionData::Rects() const {
  std::vector<RECT> out;
  for (const Band& b : bands_) {
    for (const Span& s : b.spans) out.push_back(RECT{s.x0, b.y0, s.x1, b.y1});
  }
  return out;
}

RegionData RegionData::Combine(const RegionData& a, const RegionData& b, RegionOp op) {
  // Fast paths for the common clip cases.
  if (op == RegionOp::And && (a.Empty() || b.Empty())) return {};
  if (op == RegionOp::Or || op == RegionOp::Xor) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
  }
  if (op == RegionOp::Diff && (a.Empty() || b.Empty())) return a;

  std::vector<int> ys;
  for (const Band& x : a.bands_) ys.insert(ys.end(), {x.y0, x.y1});
  for (const Band& x : b.bands_) ys.insert(ys.end(), {x.y0, x.y1});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  static const std::vector<Span> kNone;
  RegionData out;
  // Between neighbouring edges neither region changes from row to row, so one span combination
  // serves the whole strip. Strips cut only by an edge that made no difference are joined again by
  // AppendBand.
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const Band* ba = a.FindBand(ys[i]);
    const Band* bb = b.FindBand(ys[i]);
    if (!ba && !bb) continue;
    out.AppendBand(ys[i], ys[i + 1], CombineSpans(ba ? ba->spans : kNone, bb ? bb->spans : kNone, op));
  }
  return out;
}

// Compares how the regions are cut into bands and spans, not pixel by pixel, so it depends on the
// joining done while they are built.
bool RegionData::operator==(const RegionData& other) const {
  if (bands_.size() != other.bands_.size()) return false;
  for (size_t i = 0; i < bands_.size(); ++i) {
    const Band& l = bands_[i];
    const Band& r = other.bands_[i];
    if (l.y0 != r.y0 || l.y1 != r.y1 || l.spans != r.spans) return false;
  }
  return true;
}

}  // namespace gdi
