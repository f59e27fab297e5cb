/*
 * Paints a rectangle as a gradient through colour stops, laid down as solid bands. Draw turns the
 * rectangle's extent and the scale into a gradient length, gets the visible runs from
 * BuildShiftedRuns, and places each one with BandRect according to the mode. A run holds only a
 * colour and a length, so its position follows from the runs before it and their order must be
 * kept. Without stops from SetColors nothing is painted.
 */
#include "framework/uikit/back_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/wide_geometry.h"

namespace {

constexpr int kLowColourBits = 8;

int Component(COLORREF colour, int shift) { return int((colour >> shift) & 0xFF); }

// Moves each channel step/steps of the way from `a` to `b`. The arithmetic is signed, so a falling
// channel works too: from 200 to 100 at step 1 of 4 gives 175.
COLORREF Blend(COLORREF a, COLORREF b, int64_t step, int64_t steps) {
  COLORREF out = 0;
  for (int shift : {0, 8, 16}) {
    int64_t from = Component(a, shift);
    int64_t value = from + (Component(b, shift) - from) * step / steps;
    out |= COLORREF(value) << shift;
  }
  return out;
}

}  // namespace

void CBackPainter::SetColors(std::initializer_list<COLORREF> stops) { SetColors(std::vector<COLORREF>(stops)); }

void CBackPainter::SetColors(const std::vector<COLORREF>& stops) {
  stops_ = stops;
  shares_.clear();
  // Shares are percentages of the length, one for each pair of neighbouring stops, so three stops
  // give 50 and 50. Fewer than two stops leave no pair and would make the divisor zero or wrap it
  // round.
  if (stops_.size() >= 2) shares_.assign(stops_.size() - 1, 100.0 / double(stops_.size() - 1));
}

void CBackPainter::InterpolateSegment(Runs& runs, COLORREF a, COLORREF b, int segment, int from, int to,
                                      int step_limit) const {
  if (segment <= 0 || from >= to) return;  // a zero-length segment has no steps to divide into
  int widest = 0;
  for (int shift : {0, 8, 16}) widest = std::max(widest, std::abs(Component(a, shift) - Component(b, shift)));
  // More steps than the widest channel difference would repeat colours, and more than the
  // segment's pixels would give empty bands. The minimum of 1 keeps the divisor valid when both
  // colours are equal.
  const int64_t steps = std::max(1, std::min({widest, step_limit, segment}));
  for (int64_t j = 0; j < steps; ++j) {
    // Ten pixels in three steps end at 3, 6 and 10. The bands meet because each begins where the
    // same formula ended the previous one.
    int64_t step_end = j == steps - 1 ? segment : int64_t{segment} * (j + 1) / steps;
    if (step_end <= from) continue;
    int64_t step_begin = int64_t{segment} * j / steps;
    int64_t length = std::min<int64_t>(step_end, to) - std::max<int64_t>(step_begin, from);
    // Blend gets `j`, which stays below `steps`, so colour `b` is not reached here; the next
    // segment, if there is one, starts with it.
    if (length > 0) runs.push_back({Blend(a, b, j, steps), int(length)});
    if (step_end >= to) break;
  }
}

CBackPainter::Runs CBackPainter::BuildRuns(int length, int start, int end, int step_limit) const {
  Runs runs;
  start = std::max(start, 0);
  end = std::min(end, length);
  if (stops_.empty() || start >= end) return runs;
  if (stops_.size() == 1) {
    runs.push_back({stops_[0], end - start});
    return runs;
  }
  const int per_segment = std::max(1, step_limit / int(shares_.size()));
  double sum = 0;
  int segment_begin = 0;
  for (size_t i = 0; i < shares_.size(); ++i) {
    sum += shares_[i];
    // The last segment ends at `length` itself, so rounding in the summed shares cannot leave a
    // gap. Two equal shares of 101 pixels end at 50 and 101.
    int segment_end = i + 1 == shares_.size() ? length : std::clamp(int(double(length) * sum / 100.0), 0, length);
    if (segment_end > start) {
      InterpolateSegment(runs, stops_[i], stops_[i + 1], segment_end - segment_begin,
                         std::max(start, segment_begin) - segment_begin, std::min(end, segment_end) - segment_begin,
                         per_segment);
    }
    if (segment_end >= end) break;
    segment_begin = segment_end;
  }
  return runs;
}

CBackPainter::Runs CBackPainter::BuildShiftedRuns(int offset, int length, int start, int end, int step_limit) const {
  if (length <= 0) return {};
  // The remainder keeps the sign of the offset, so negative ones are lifted into range: -3 with
  // length 10 becomes 7.
  offset %= length;
  if (offset < 0) offset += length;
  if (offset == 0 || stops_.size() < 2) return BuildRuns(length, start, end, step_limit);
  // The whole gradient, read from `offset` round to where it began, then cut
  // to the window.
  Runs whole = BuildRuns(length, 0, length, step_limit);
  Runs rotated;
  int position = 0;
  size_t cut = 0;
  for (; cut < whole.size() && position + whole[cut].length <= offset; ++cut) position += whole[cut].length;
  if (cut < whole.size()) {
    // The run containing the offset is split, its front part going to the end. Runs of 4 and 6
    // pixels with offset 7 become 3, 4 and 3, still 10 in all.
    int inside = offset - position;
    rotated.push_back({whole[cut].colour, whole[cut].length - inside});
    rotated.insert(rotated.end(), whole.begin() + long(cut) + 1, whole.end());
    rotated.insert(rotated.end(), whole.begin(), whole.begin() + long(cut));
    if (inside > 0) rotated.push_back({whole[cut].colour, inside});
  }
  Runs runs;
  start = std::max(start, 0);
  end = std::min(end, length);
  position = 0;
  for (const Run& run : rotated) {
    int from = std::max(position, start);
    int to = std::min(position + run.length, end);
    if (to > from) runs.push_back({run.colour, to - from});
    position += run.length;
  }
  return runs;
}

CRect CBackPainter::BandRect(const CRect& rect, int position, int length) const {
  // In 64 bits: the rectangle may span the whole int range.
  const int64_t from = position, to = int64_t(position) + length;
  auto band = [](int64_t l, int64_t t, int64_t r, int64_t b) { return CRect(gdi::Saturate(gdi::WideRect{l, t, r, b})); };
  // Positions count from the edge the gradient starts at, so from the right, position 0 and length
  // 5 cover the last five columns.
  switch (mode) {
    case kFromRight: return band(rect.right - to, rect.top, rect.right - from, rect.bottom);
    case kFromTop: return band(rect.left, rect.top + from, rect.right, rect.top + to);
    case kFromBottom: return band(rect.left, rect.bottom - to, rect.right, rect.bottom - from);
    default: return band(rect.left + from, rect.top, rect.left + to, rect.bottom);
  }
}

void CBackPainter::Draw(CDC* dc, const CRect& rect, int start, int end, int offset) {
  const bool vertical = mode == kFromTop || mode == kFromBottom;
  const int extent = gdi::Saturate(vertical ? int64_t(rect.bottom) - rect.top : int64_t(rect.right) - rect.left);
  if (end == -1) end = extent;
  if (extent <= 0 || start >= end) return;
  // A device without a palette and with fewer than 8 bits per pixel gets one solid fill in the
  // first colour.
  if ((dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) == 0 &&
      dc->GetDeviceCaps(BITSPIXEL) * dc->GetDeviceCaps(PLANES) < kLowColourBits) {
    if (!stops_.empty()) dc->FillSolidRect(BandRect(rect, start, gdi::Saturate(int64_t(end) - start)), stops_[0]);
    return;
  }
  const double scaled = double(extent) * double(scale);
  // The cap of 1e9 keeps the conversion to int in range. A scale that is not finite gives length
  // 0, for which no runs are built.
  const int length = std::isfinite(scaled) ? int(std::clamp(scaled, 0.0, 1e9)) : 0;
  int position = start;
  for (const Run& run : BuildShiftedRuns(offset, length, start, end, kUnlimitedSteps)) {
    dc->FillSolidRect(BandRect(rect, position, run.length), run.colour);
    position += run.length;
  }
}
