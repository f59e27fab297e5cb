// The wait bar: its six fading cells, and the frames it shows as the timer
// ticks (the ticks sent by hand stand in for the clock).
#include "framework/uikit/wait_bar.h"

#include <gtest/gtest.h>

#include "platform/afx/afx_fixture.h"
#include "platform/display/display.h"
#include "platform/gdi/paint.h"
#include "support/shot_path.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

std::array<COLORREF, 6> Cells(const CWaitBar& bar) {
  std::array<COLORREF, 6> out;
  for (int i = 0; i < 6; ++i) out[size_t(i)] = bar.CellColor(i);
  return out;
}

TEST(WaitBarCells, FadeFromTheBaseCellTowardsTheFadeColour) {
  struct Case {
    COLORREF base, fade;
    std::array<COLORREF, 6> cells;
  };
  const Case cases[] = {
      {kRed, kWhite, {kWhite, RGB(255, 170, 170), RGB(255, 85, 85), kRed, RGB(255, 85, 85), RGB(255, 170, 170)}},
      {RGB(9, 9, 9), RGB(9, 9, 9), {RGB(9, 9, 9), RGB(9, 9, 9), RGB(9, 9, 9), RGB(9, 9, 9), RGB(9, 9, 9), RGB(9, 9, 9)}},
      // A step that would pass the fade colour stops at it.
      {RGB(100, 0, 0), RGB(0, 0, 0), {RGB(1, 0, 0), RGB(34, 0, 0), RGB(67, 0, 0), RGB(100, 0, 0), RGB(67, 0, 0), RGB(34, 0, 0)}},
      {RGB(2, 0, 0), RGB(0, 0, 0), {RGB(2, 0, 0), RGB(2, 0, 0), RGB(2, 0, 0), RGB(2, 0, 0), RGB(2, 0, 0), RGB(2, 0, 0)}},
  };
  for (const auto& c : cases) {
    CWaitBar bar;
    bar.SetColors(c.base, c.fade);
    EXPECT_EQ(Cells(bar), c.cells) << std::hex << c.base;
  }
}

class WaitBar : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "wait", WS_POPUP | WS_VISIBLE, 40, 50, 120, 40, nullptr, nullptr));
    ASSERT_TRUE(bar.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &host, 1001));
    bar.SetColors(kRed, kWhite);
    bar.UpdateWindow();
  }
  void TearDown() override {
    host.DestroyWindow();
    Screen::TearDown();
  }
  // The colour in the middle of each cell as shown on the screen.
  std::array<COLORREF, 6> Shown() {
    auto surface = win::TopLevelSurface(host.m_hWnd);
    std::array<COLORREF, 6> out{};
    if (!surface) return out;
    const int centres[] = {8, 24, 40, 56, 72, 90};  // cells of 16 pixels, the last one 20
    for (int i = 0; i < 6; ++i) {
      uint32_t p = surface->Row(20)[10 + centres[i]] & 0xFFFFFF;
      out[size_t(i)] = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    return out;
  }
  CWnd host;
  CWaitBar bar;
};

TEST_F(WaitBar, EachTickMovesTheBrightCellOnAndSixComeBackRound) {
  const auto first = Cells(bar);
  EXPECT_EQ(Shown(), first);
  bar.SendMessage(WM_TIMER, CWaitBar::kTimerId);
  EXPECT_EQ(bar.CellColor(4), kRed);
  EXPECT_EQ(bar.CellColor(0), first[5]);
  EXPECT_EQ(Shown(), Cells(bar));
  bar.SendMessage(WM_TIMER, 7);  // not its timer
  EXPECT_EQ(bar.CellColor(4), kRed);
  for (int i = 0; i < 5; ++i) bar.SendMessage(WM_TIMER, CWaitBar::kTimerId);
  EXPECT_EQ(Cells(bar), first);
  bar.forward = FALSE;
  bar.SendMessage(WM_TIMER, CWaitBar::kTimerId);
  EXPECT_EQ(bar.CellColor(2), kRed);
  TempFolder shots;
  display::SavePng(host.m_hWnd, ShotPath(shots, "wait_bar.png"));
}

}  // namespace
