/*
 * Draws into a small memory bitmap and reads single pixels back to check tiling, plain filling and
 * drawing with a key colour. The pattern encodes each pixel's own position in its colour, so a
 * wrong offset shows as a wrong colour. Each test owns the pattern it makes and deletes it at the
 * end, while the canvas frees itself.
 */
#include <gtest/gtest.h>

#include "framework/draw_utils.h"

namespace {

// A 4 x 4 bitmap whose pixel (x, y) has red x and green y.
HBITMAP Pattern() {
  HDC screen = GetDC(nullptr);
  // Made from the screen DC, since a new memory DC holds a monochrome bitmap and would yield a
  // monochrome one.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(dc, x, y, RGB(x * 10, y * 10, 0));
  // The bitmap must leave this DC before a caller can select it into another. The caller then has
  // to delete it.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// A 20 x 20 drawing target. The tests expect pixels nobody has drawn on to be black.
struct Canvas {
  Canvas() {
    HDC screen = GetDC(nullptr);
    bitmap = CreateCompatibleBitmap(screen, 20, 20);
    dc = CreateCompatibleDC(screen);
    old = SelectObject(dc, bitmap);
    ReleaseDC(nullptr, screen);
  }
  // The old bitmap goes back first, because a bitmap still selected into a DC cannot be deleted.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

TEST(TileBitmapTest, TilesOnAGridAnchoredAtTheOrigin) {
  HBITMAP pattern = Pattern();
  Canvas canvas;
  // The corner (3, 5) must show pattern pixel (3, 1), not (0, 0). Right and bottom are exclusive,
  // so x = 11 stays untouched.
  RECT rect{3, 5, 11, 10};
  TileBitmap(canvas.dc, rect, pattern, RGB(1, 2, 3));
  // Every covered pixel shows the pattern at its own position modulo 4,
  // so that neighbouring rectangles join without a seam.
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      ASSERT_EQ(GetPixel(canvas.dc, x, y), RGB((x % 4) * 10, (y % 4) * 10, 0)) << x << "," << y;
  EXPECT_EQ(GetPixel(canvas.dc, 11, 5), RGB(0, 0, 0));  // outside stays
  DeleteObject(pattern);
}

TEST(TileBitmapTest, FillsWithoutABitmap) {
  Canvas canvas;
  RECT rect{2, 2, 6, 6};
  TileBitmap(canvas.dc, rect, nullptr, RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(canvas.dc, 2, 2), RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(canvas.dc, 5, 5), RGB(9, 8, 7));
  EXPECT_EQ(GetPixel(canvas.dc, 6, 6), RGB(0, 0, 0));
}

TEST(TransparentBitmapTest, KeyColourLeavesTheTarget) {
  HBITMAP pattern = Pattern();
  Canvas canvas;
  RECT all{0, 0, 20, 20};
  // This grey occurs nowhere in the pattern, so finding it at the key pixel proves that nothing
  // was drawn there.
  TileBitmap(canvas.dc, all, nullptr, RGB(200, 200, 200));
  HDC source = CreateCompatibleDC(canvas.dc);
  HGDIOBJ old = SelectObject(source, pattern);
  DrawTransparentBitmap(canvas.dc, 10, 10, 4, 4, source, 0, 0, RGB(10, 10, 0));
  EXPECT_EQ(GetPixel(canvas.dc, 11, 11), RGB(200, 200, 200));  // the key pixel (1, 1)
  EXPECT_EQ(GetPixel(canvas.dc, 12, 11), RGB(20, 10, 0));
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(pattern);
}

}  // namespace
