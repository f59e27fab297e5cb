// A linear colour gradient through several stops, painted as bands of solid
// colour along one of four directions (the sliding notice's background).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/gdi/gdi_classes.h"

class CBackPainter {
 public:
  enum Mode : int { kFromLeft = 0, kFromRight = 1, kFromTop = 2, kFromBottom = 3 };
  static constexpr int kUnlimitedSteps = 0x7FFFFFFF;

  struct Run {
    COLORREF colour = 0;
    int length = 0;  // pixels
    bool operator==(const Run&) const = default;
  };
  using Runs = std::vector<Run>;

  virtual ~CBackPainter() = default;

  void SetColors(std::initializer_list<COLORREF> stops);
  void SetColors(const std::vector<COLORREF>& stops);

  // Paints the gradient from position `start` to `end` (-1: the whole
  // extent) into `rect`; `offset` scrolls it cyclically.
  virtual void Draw(CDC* dc, const CRect& rect, int start = 0, int end = -1, int offset = 0);
  // The runs of a gradient `length` pixels long, inside [start, end],
  // started `offset` pixels in and wrapped around.
  virtual Runs BuildShiftedRuns(int offset, int length, int start, int end, int step_limit) const;
  virtual Runs BuildRuns(int length, int start, int end, int step_limit) const;
  // The runs of one segment from `a` to `b`, `segment` pixels long, inside
  // [from, to] of it.
  virtual void InterpolateSegment(Runs& runs, COLORREF a, COLORREF b, int segment, int from, int to, int step_limit) const;

  int mode = kFromLeft;
  float scale = 1.0f;

 private:
  CRect BandRect(const CRect& rect, int position, int length) const;

  std::vector<COLORREF> stops_;
  std::vector<double> shares_;  // percent per segment between two stops
};
