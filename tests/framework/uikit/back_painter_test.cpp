// The gradient painter: its colour runs, zero-length segments and bands,
// wrapping by an offset, and the bands it paints in each direction.
#include "framework/uikit/back_painter.h"

#include <gtest/gtest.h>

#include "support/pictures.h"

namespace {

using Runs = CBackPainter::Runs;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Pixels covered by all runs together, so a case can check coverage without listing its colours.
int Total(const Runs& runs) {
  int n = 0;
  for (const auto& r : runs) n += r.length;
  return n;
}

TEST(BackPainter, BlackToWhiteStepsAPixelAtATime) {
  CBackPainter painter;
  painter.SetColors({kBlack, kWhite});
  // Each channel is 255 * i / 100 rounded down: pixel 1 gives 2 and pixel 99 gives 252, so white
  // itself is never reached.
  Runs runs = painter.BuildRuns(100, 0, 100, CBackPainter::kUnlimitedSteps);
  ASSERT_EQ(runs.size(), 100u);
  EXPECT_EQ(runs.front(), (CBackPainter::Run{kBlack, 1}));
  EXPECT_EQ(runs[1].colour, RGB(2, 2, 2));
  EXPECT_EQ(runs.back(), (CBackPainter::Run{RGB(252, 252, 252), 1}));
}

TEST(BackPainter, RunsCoverTheWindowExactly) {
  struct Case {
    std::vector<COLORREF> stops;
    int length, start, end, steps;
    Runs expected;  // empty: only the total is checked
    int total;
  };
  // Columns are stops, length, start, end, steps, expected runs and total. The end is exclusive:
  // black to RGB(2, 0, 0) over 10 pixels is two runs of five, and the window 3 to 8 keeps pixels
  // 3-4 of the first and 5-7 of the second.
  const Case cases[] = {
      {{}, 50, 0, 50, 1000, {}, 0},
      {{kRed}, 50, 10, 50, 1000, {{kRed, 40}}, 40},
      {{kRed, kRed, kWhite}, 120, 0, 60, 1000, {{kRed, 60}}, 60},   // a flat segment is one run
      {{kRed, kWhite}, 0, 0, 0, 1000, {}, 0},                      // zero-length gradient
      {{kRed, kWhite, kBlack}, 1, 0, 1, 1000, {}, 1},              // a segment of zero pixels
      {{kRed, kWhite}, 10, 0, 10, 1, {{kRed, 10}}, 10},            // one step allowed
      {{kBlack, RGB(2, 0, 0)}, 10, 3, 8, 1000, {{kBlack, 2}, {RGB(1, 0, 0), 3}}, 5},
      {{kBlack, kWhite}, 100, 40, 30, 1000, {}, 0},                // empty window
  };
  for (const auto& c : cases) {
    CBackPainter painter;
    painter.SetColors(c.stops);
    Runs runs = painter.BuildRuns(c.length, c.start, c.end, c.steps);
    EXPECT_EQ(Total(runs), c.total) << c.length << " " << c.start << " " << c.end;
    if (!c.expected.empty()) {
      EXPECT_EQ(runs, c.expected);
    }
  }
}

TEST(BackPainter, AnOffsetWrapsTheGradientRound) {
  CBackPainter painter;
  painter.SetColors({kBlack, RGB(2, 0, 0)});  // two runs of five pixels
  // Pixel i shows the gradient at (i + 3) mod 10: 0-1 read 3-4, 2-6 read 5-9, and 7-9 wrap to 0-2.
  // Offsets 13 and -7 must give the same runs, being 3 modulo the length.
  const Runs expected = {{kBlack, 2}, {RGB(1, 0, 0), 5}, {kBlack, 3}};
  EXPECT_EQ(painter.BuildShiftedRuns(3, 10, 0, 10, 1000), expected);
  EXPECT_EQ(painter.BuildShiftedRuns(13, 10, 0, 10, 1000), expected);
  EXPECT_EQ(painter.BuildShiftedRuns(-7, 10, 0, 10, 1000), expected);
  // A length of zero leaves nothing to wrap by, so the result is empty although the window is 10
  // pixels.
  EXPECT_TRUE(painter.BuildShiftedRuns(3, 0, 0, 10, 1000).empty());
}

TEST(BackPainter, PaintsBandsFromTheChosenEdge) {
  Canvas canvas(100, 120);
  CDC* dc = CDC::FromHandle(canvas.dc());
  CBackPainter painter;
  // Three stops split the 120 rows into two segments of 60. The first is flat red, and the second
  // starts at red too, so row 60 is still red and row 119 is its step 59.
  painter.SetColors({kRed, kRed, kWhite});
  painter.mode = CBackPainter::kFromTop;
  painter.Draw(dc, CRect(0, 0, 100, 120));
  EXPECT_EQ(canvas.Count(CRect(0, 0, 100, 60), kRed), 100 * 60);
  EXPECT_EQ(canvas.At(50, 119), RGB(255, 250, 250));  // 255 x 59 / 60
  EXPECT_EQ(canvas.At(0, 60), kRed);

  // Offsets now count leftwards over the 100-pixel width: x = 99 is offset 0, black, and x = 0 is
  // offset 99, where 255 * 99 / 100 gives 252.
  painter.mode = CBackPainter::kFromRight;
  painter.SetColors({kBlack, kWhite});
  painter.Draw(dc, CRect(0, 0, 100, 120));
  EXPECT_EQ(canvas.At(99, 5), kBlack);
  EXPECT_EQ(canvas.At(0, 5), RGB(252, 252, 252));

  painter.SetColors({kRed});
  painter.Draw(dc, CRect(10, 10, 10, 50));  // an empty rectangle paints nothing
  painter.Draw(dc, CRect(0, 0, 100, 120));
  EXPECT_EQ(canvas.Count(CRect(0, 0, 100, 120), kRed), 100 * 120);
}

}  // namespace
