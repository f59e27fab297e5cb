// The skinned splitter's bars: bitmaps tiled from the device origin, the
// bar colour of modes 1 and 4, borders by mode.
#include "framework/uikit/skin_splitter_wnd.h"

#include <gtest/gtest.h>

#include "support/pictures.h"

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

}  // namespace
