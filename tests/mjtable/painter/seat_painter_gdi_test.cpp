// The GDI table's seat names and dealer mark, drawn into a picture and
// checked region by region.
#include <gtest/gtest.h>

#include "mjtable/game_info.h"
#include "mjtable/seat_painter.h"
#include "mjtable/support/fake_mj_app.h"
#include "support/pictures.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr COLORREF kCloth = RGB(0, 64, 0);
// The dealer mark's cells: one colour per view position, magenta corners.
constexpr COLORREF kCellColours[4] = {RGB(200, 0, 0), RGB(0, 0, 200), RGB(120, 60, 0), RGB(0, 160, 160)};
// Width and height of one cell in pixels; the strip is four cells in a row, 96 by 24, with the
// cell for view v starting at x = 24 * v.
constexpr int kCell = 24;

class DealerInfo : public CMJGameInfo {
 public:
  int GetDealerChair() override { return dealer; }
  int dealer = 0;
};

// A painter whose skin hands out a drawn dealer-mark strip.
class StripPainter : public CMJSeatPainter {
 public:
  // Builds a fresh strip on each call and keeps no handle to it, so the caller holds the only one.
  // It also notes the requested name, which lets a test check what the painter asked for.
  HBITMAP LoadSkinBitmap(const char* name) override {
    asked = name;
    HDC screen = GetDC(nullptr);
    // Made to match the screen DC, because a new memory DC starts with a one-bit bitmap and a
    // bitmap matched to that would lose the cell colours.
    HBITMAP strip = CreateCompatibleBitmap(screen, kCell * 4, kCell);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, strip);
    for (int v = 0; v < 4; ++v) {
      RECT cell{v * kCell, 0, (v + 1) * kCell, kCell};
      HBRUSH fill = CreateSolidBrush(kCellColours[v]);
      FillRect(dc, &cell, fill);
      DeleteObject(fill);
      // A 4 by 4 patch in the key colour: pixel (1, 1) of a cell falls inside it and pixel (12,
      // 12) outside, which are the two points the mark is tested at.
      RECT corner{v * kCell, 0, v * kCell + 4, 4};
      HBRUSH key = CreateSolidBrush(kDealerMarkKey);
      FillRect(dc, &corner, key);
      DeleteObject(key);
    }
    // The strip must leave this DC before it is handed on, since a bitmap can be selected into
    // only one DC at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return strip;
  }
  std::string asked;
};

// Blue alone separates yellow from white, and values from 100 to 150 count as neither. The cloth
// and the four cell colours match neither test, so a drawn mark can't be mistaken for text.
bool IsYellow(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) > 150 && GetBValue(c) < 100; }
bool IsWhite(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) > 150 && GetBValue(c) > 150; }

// The rectangle is clipped to the canvas first, so parts outside it add nothing and an empty
// rectangle gives 0.
int CountWhere(const Canvas& canvas, const RECT& r, bool (*test)(COLORREF)) {
  int n = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(kHeight, int(r.bottom)); ++y)
    for (int x = std::max(0, int(r.left)); x < std::min(kWidth, int(r.right)); ++x) n += test(canvas.At(x, y));
  return n;
}

class SeatPainterGdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.painter = &painter;
    app.info = &info;
    painter.SetApp(&app);
    info.SetApp(&app);
    painter.SetTableViewType(kTableViewGdi);
    // The hand areas of a 1024 x 768 GDI table.
    app.log.hand_areas = {RECT{10, 127, 59, 553}, RECT{299, 4, 725, 53}, RECT{965, 127, 1014, 553},
                          RECT{212, 694, 812, 764}};
    // With own chair 1, views 0 to 3 hold chairs 2, 3, 0 and 1.
    app.chair = 1;
    RECT all{0, 0, kWidth, kHeight};
    HBRUSH cloth = CreateSolidBrush(kCloth);
    FillRect(canvas.dc(), &all, cloth);
    DeleteObject(cloth);
  }
  RECT Box(int view) {
    // Zeroed because the painter leaves the rectangle alone for a view it doesn't know; such a
    // view then gives an empty box.
    RECT r{};
    painter.GetSeatNameRect(view, r);
    return r;
  }
  RECT Mark(int view) {
    const SeatNameBlock& b = painter.Block(view);
    return RECT{b.nMarkX, b.nMarkY, b.nMarkX + kCell, b.nMarkY + kCell};
  }
  void Save(const char* name) { canvas.SavePng(ShotPath(shots, name)); }

  mj_test::FakeMJApp app;
  StripPainter painter;
  DealerInfo info;
  Canvas canvas{kWidth, kHeight};
  TempFolder shots;
};

TEST_F(SeatPainterGdiTest, NewHandShowsYellowNamesAndTheDealerMarkAtItsSeatOnly) {
  painter.LoadSeatData();
  painter.LoadDealerMark();
  EXPECT_EQ(painter.asked, "MJ_ZHUANG");
  info.dealer = 3;  // own chair 1: chair 3 sits at the top
  // Sets the started and dealer flags from the game info, so it has to come before the painting
  // below, which shows them as yellow text and a mark.
  painter.RefreshAllSeats();
  painter.RefreshSeats(canvas.dc());
  Save("seat_names_new_hand.png");

  for (int view = 0; view < 4; ++view) {
    const RECT box = Box(view);
    EXPECT_GT(CountWhere(canvas, box, IsYellow), 10) << view;
    EXPECT_EQ(CountWhere(canvas, box, IsWhite), 0) << view;
    EXPECT_EQ(painter.Block(view).strDisplayText, painter.Block(view).strName);
  }
  // The top seat's mark is its own cell; the magenta corner is left out.
  const RECT mark = Mark(kMJViewTop);
  EXPECT_EQ(canvas.At(mark.left + 12, mark.top + 12), kCellColours[kMJViewTop]);
  EXPECT_EQ(canvas.At(mark.left + 1, mark.top + 1), kCloth);
  for (int view : {kMJViewLeft, kMJViewRight, kMJViewOwn})
    for (COLORREF c : kCellColours) EXPECT_EQ(canvas.Count(Box(view), c), 0) << view;
  // Nothing is drawn away from the name boxes.
  EXPECT_EQ(canvas.Count(RECT{300, 300, 700, 500}, kCloth), 400 * 200);
}

TEST_F(SeatPainterGdiTest, SideNamesRunAlongTheirEdge) {
  painter.LoadSeatData();
  painter.SetAllStarted(0);
  painter.RefreshSeats(canvas.dc());
  Save("seat_names_sides.png");
  // Names not yet started are white; the side names stand taller than wide.
  for (int view = 0; view < 4; ++view) {
    const RECT box = Box(view);
    // The bounds start inside out, so the first white pixel sets all four. If no pixel is white,
    // left stays 1024 and right 0, and the assertion after the loop fails.
    int left = kWidth, right = 0, top = kHeight, bottom = 0;
    for (int y = int(box.top); y < int(box.bottom); ++y)
      for (int x = int(box.left); x < int(box.right); ++x)
        if (IsWhite(canvas.At(x, y))) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_LT(left, right) << view;
    const bool side = view == kMJViewLeft || view == kMJViewRight;
    // Comparing the two truth values checks both ways: side names must be taller than wide, and
    // the top and own names must not be.
    EXPECT_EQ(bottom - top > right - left, side) << view;
  }
}

TEST_F(SeatPainterGdiTest, ThreePlayersAndTheEngineTableLeaveSeatsUndrawn) {
  painter.SetPlayerCount(3);
  painter.LoadSeatData();
  painter.RefreshSeats(canvas.dc());
  // The top hand area spans x 299 to 725 and ends at y 53, so its box is 387 to 637 by 53 to 77.
  // All 6000 pixels must still be cloth.
  EXPECT_EQ(canvas.Count(Box(kMJViewTop), kCloth), 250 * 24);
  EXPECT_GT(CountWhere(canvas, Box(kMJViewOwn), IsWhite), 10);

  // A second canvas is needed because the first already carries the own name's white pixels.
  Canvas engine{kWidth, kHeight};
  painter.SetTableViewType(kTableViewEngine);
  painter.DrawSeatInfo(engine.dc(), kMJViewOwn);
  EXPECT_EQ(CountWhere(engine, Box(kMJViewOwn), IsWhite), 0);
}

// The dealer flag is set without LoadDealerMark having run, so the painter has no strip to copy
// from; the missing mark must not stop the name.
TEST_F(SeatPainterGdiTest, ADealerWithoutASkinMarkStillGetsItsName) {
  painter.LoadSeatData();
  painter.SetDealerMark(1, 1);  // own seat, but no mark was loaded
  painter.RefreshSeats(canvas.dc());
  EXPECT_GT(CountWhere(canvas, Box(kMJViewOwn), IsWhite), 10);
  for (COLORREF c : kCellColours) EXPECT_EQ(canvas.Count(Box(kMJViewOwn), c), 0);
}

}  // namespace
