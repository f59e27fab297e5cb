// The skinned splitter's bars: bitmaps tiled from the device origin, the
// bar colour of modes 1 and 4, borders by mode.
#include "framework/uikit/skin_splitter_wnd.h"

#include <gtest/gtest.h>

#include "platform/afx/afx_fixture.h"
#include "platform/afx/doc_view.h"
#include "platform/gdi/paint.h"
#include "support/pictures.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"

namespace {

const COLORREF kColumns[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};

// A 4 x 3 bitmap whose columns have the four colours above.
HBITMAP StripedBitmap() {
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 4, 3);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int x = 0; x < 4; ++x) {
    HBRUSH brush = CreateSolidBrush(kColumns[x]);
    RECT column{x, 0, x + 1, 3};
    FillRect(dc, &column, brush);
    DeleteObject(brush);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

TEST(SkinSplitter, TilesStartAtTheDeviceOrigin) {
  HBITMAP stripes = StripedBitmap();
  Canvas canvas(40, 20);
  TileBitmap(canvas.dc(), stripes, CRect(10, 5, 21, 12));
  for (int x = 10; x < 21; ++x) EXPECT_EQ(canvas.At(x, 7), kColumns[x % 4]) << x;  // x 10 is source column 2
  EXPECT_EQ(canvas.At(9, 7), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(21, 7), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(15, 12), RGB(0, 0, 0));
  TileBitmap(canvas.dc(), nullptr, CRect(0, 0, 40, 20));  // nothing, no fault
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
  DeleteObject(stripes);
}

TEST(SkinSplitter, BarsByDrawingMode) {
  HBITMAP stripes = StripedBitmap();
  CSkinSplitterWnd splitter;
  splitter.SetBarBitmaps(stripes, nullptr);
  splitter.SetBarColor(RGB(9, 99, 199));
  Canvas canvas(40, 40);
  CDC* dc = CDC::FromHandle(canvas.dc());
  splitter.SetDrawMode(2);
  splitter.OnDrawSplitter(dc, CSplitterWnd::splitBar, CRect(10, 0, 15, 40));  // upright: vertical bitmap
  EXPECT_EQ(canvas.At(10, 20), kColumns[2]);
  splitter.OnDrawSplitter(dc, CSplitterWnd::splitBar, CRect(0, 30, 40, 35));  // lying: no bitmap given
  EXPECT_NE(canvas.At(20, 32), kColumns[0]);
  splitter.SetDrawMode(4);
  splitter.OnDrawSplitter(dc, CSplitterWnd::splitBar, CRect(20, 0, 25, 20));
  EXPECT_EQ(canvas.Count(CRect(20, 0, 25, 20), RGB(9, 99, 199)), 5 * 20);
  splitter.OnDrawSplitter(nullptr, CSplitterWnd::splitBar, CRect(20, 0, 25, 20));  // invalidation only
  DeleteObject(stripes);
}

// A pane with nothing in it.
class CEmptyPane : public CView {
  DECLARE_DYNCREATE(CEmptyPane)
 public:
  void OnDraw(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
  }
};
IMPLEMENT_DYNCREATE(CEmptyPane, CView)

// One row, two columns, in a parent 302 x 202 (the inside is 300 x 200
// within the one-pixel border).
class SkinSplitterOnScreen : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 302, 202, nullptr, nullptr));
    ASSERT_TRUE(splitter.CreateStatic(&parent, 1, 2));
    ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(CEmptyPane), SIZE{200, 0}, nullptr));
    ASSERT_TRUE(splitter.CreateView(0, 1, RUNTIME_CLASS(CEmptyPane), SIZE{0, 0}, nullptr));
    splitter.SetColumnInfo(0, 200, 10);
    splitter.MoveWindow(0, 0, 302, 202);
  }
  void TearDown() override {
    parent.DestroyWindow();
    Screen::TearDown();
  }
  std::pair<int, int> Widths() const {
    int first = 0, second = 0, min = 0;
    splitter.GetColumnInfo(0, first, min);
    splitter.GetColumnInfo(1, second, min);
    return {first, second};
  }
  CWnd parent;
  CSkinSplitterWnd splitter;
};

TEST_F(SkinSplitterOnScreen, ColumnsShareTheInsideAndTheBarIsTiled) {
  HBITMAP stripes = StripedBitmap();
  splitter.SetDrawMode(2);
  splitter.SetBarBitmaps(stripes, nullptr);
  splitter.RecalcLayout();
  EXPECT_EQ(Widths(), std::make_pair(200, 95));
  splitter.UpdateWindow();
  parent.UpdateWindow();
  auto surface = win::TopLevelSurface(parent.m_hWnd);
  ASSERT_TRUE(surface);
  auto at = [&](int x, int y) {
    uint32_t p = surface->Row(y)[x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  };
  TempFolder pictures;
  EXPECT_TRUE(display::SavePng(parent.m_hWnd, ShotPath(pictures, "skin_splitter.png")));
  // The bar: 5 pixels after the first column (1 + 200), tiled from the
  // window's origin.
  for (int x = 201; x < 206; ++x) EXPECT_EQ(at(x, 100), kColumns[x % 4]) << x;
  EXPECT_EQ(at(150, 100), RGB(255, 255, 255));
  EXPECT_EQ(at(250, 100), RGB(255, 255, 255));

  // A second column that cannot have its minimum gives its room to the first.
  splitter.SetColumnInfo(1, 0, 120);
  splitter.RecalcLayout();
  EXPECT_EQ(Widths(), std::make_pair(297, 0));
  DeleteObject(stripes);
}

}  // namespace
