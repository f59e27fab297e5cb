/*
 * Exercises device contexts and the objects selected into them: who may delete what and when, what
 * SaveDC brings back, how bitmaps lay out their rows, and what simple drawing leaves behind. The
 * tests call the GDI functions directly, then the CDC, CBitmap and CPen wrappers over the same
 * handles. An object selected into a DC is normally swapped back out before it is deleted, and the
 * Selection tests pin down what happens otherwise. The screen size is shared by the whole process,
 * so the test that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/surface_fixture.h"

namespace {

TEST(Selection, BitmapInADcCannotBeDeletedOrSelectedElsewhere) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(nullptr, 8, 8);
  HGDIOBJ old = SelectObject(a, bmp);
  ASSERT_NE(old, nullptr);
  // The failed selection must leave the bitmap in a, since the next delete is still refused and
  // the swap below still returns it.
  EXPECT_EQ(SelectObject(b, bmp), nullptr);  // one DC at a time
  EXPECT_FALSE(DeleteObject(bmp));
  // Putting the old bitmap back hands bmp out again and ends its selection, which is what lets the
  // next delete succeed.
  EXPECT_EQ(SelectObject(a, old), bmp);
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_FALSE(DeleteObject(bmp));  // a stale handle is refused
  EXPECT_EQ(SelectObject(a, bmp), nullptr);
  DeleteDC(a);
  DeleteDC(b);
}

TEST(Selection, DeletedBrushStaysUsableWhileSelected) {
  TestSurface s(4, 4);
  HBRUSH brush = CreateSolidBrush(RGB(9, 8, 7));
  HGDIOBJ old = SelectObject(s.dc, brush);
  // Unlike a bitmap, a selected brush accepts the delete at once, yet the DC must go on painting
  // with it until another brush is selected.
  EXPECT_TRUE(DeleteObject(brush));
  PatBlt(s.dc, 0, 0, 4, 4, PATCOPY);
  EXPECT_EQ(s.At(3, 3), 0x090807u);
  SelectObject(s.dc, old);
}

TEST(Selection, DeleteDcReleasesItsBitmap) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 2, 2);
  SelectObject(dc, bmp);
  // The bitmap was never swapped out. Deleting the DC has to end the selection, or the bitmap
  // could not be deleted afterwards.
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(bmp));
}

TEST(SaveDC, RestoreBringsBackSelectionColoursAndClip) {
  TestSurface s(8, 8);
  HFONT font = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  HBITMAP other = CreateCompatibleBitmap(s.dc, 3, 3);
  // Taken before the first change, so it records the surface's own bitmap, the default font and
  // colours, and the unclipped state. The first saved level is 1.
  int level = SaveDC(s.dc);
  ASSERT_EQ(level, 1);
  HGDIOBJ old_font = SelectObject(s.dc, font);
  SelectObject(s.dc, other);
  SetTextColor(s.dc, RGB(1, 2, 3));
  SetBkMode(s.dc, TRANSPARENT);
  IntersectClipRect(s.dc, 0, 0, 1, 1);
  // -1 means the most recently saved state, here the same one as level 1. Restoring also uses it
  // up.
  EXPECT_TRUE(RestoreDC(s.dc, -1));
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_FONT), old_font);
  EXPECT_EQ(GetCurrentObject(s.dc, OBJ_BITMAP), static_cast<HGDIOBJ>(s.bitmap));
  EXPECT_EQ(GetTextColor(s.dc), 0u);
  EXPECT_EQ(GetBkMode(s.dc), OPAQUE);
  RECT box{};
  GetClipBox(s.dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 8, 8}));
  EXPECT_FALSE(RestoreDC(s.dc, 1));  // nothing saved any more
  // Succeeds only if RestoreDC really swapped this bitmap out, because a selected bitmap refuses
  // deletion.
  EXPECT_TRUE(DeleteObject(other));  // no longer selected anywhere
  EXPECT_TRUE(DeleteObject(font));
}

TEST(Bitmaps, GetObjectDescribesDdbsAndDibSections) {
  HBITMAP ddb = CreateCompatibleBitmap(nullptr, 5, 3);
  BITMAP bm{};
  ASSERT_EQ(GetObject(ddb, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // Five pixels of 32 bits take 5 * 4 = 20 bytes a row.
  EXPECT_EQ(bm.bmWidthBytes, 20);
  // A device-dependent bitmap exposes no pixel memory, whereas the DIB section below reports the
  // address of its bits.
  EXPECT_EQ(bm.bmBits, nullptr);
  DeleteObject(ddb);

  TestSurface up(4, 2, true);
  ASSERT_EQ(GetObject(up.bitmap, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmBits, up.bits);
  DIBSECTION ds{};
  // The size passed selects the answer: the same handle fills a BITMAP above and the larger
  // DIBSECTION here. The positive biHeight marks the rows as bottom-up.
  ASSERT_EQ(GetObject(up.bitmap, sizeof ds, &ds), int(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biHeight, 2);
}

TEST(Bitmaps, BottomUpDibKeepsItsLastRowFirstInMemory) {
  TestSurface up(2, 2, true);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT top_row{0, 0, 2, 1};
  FillRect(up.dc, &top_row, red);
  EXPECT_EQ(up.bits[0], 0u);            // memory row 0 is the bottom row
  EXPECT_EQ(up.bits[2], 0xFF0000u);     // the top row is last
  // GetBitmapBits gives rows top-down whatever the memory order.
  uint32_t rows[4] = {};
  // Asks for all four pixels. With two to a row, rows[0] starts the top row and rows[2] the bottom
  // one, the reverse of up.bits.
  EXPECT_EQ(GetBitmapBits(up.bitmap, sizeof rows, rows), LONG(sizeof rows));
  EXPECT_EQ(rows[0], 0xFF0000u);
  EXPECT_EQ(rows[2], 0u);
  DeleteObject(red);
}

TEST(Bitmaps, GetDibitsFollowsTheRequestedOrientationAndDepth) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 3, 2);
  const uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};  // rows top-down
  SetBitmapBits(bmp, sizeof pixels, pixels);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = 2;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  uint32_t out[6] = {};
  // The result is the number of rows copied. Bottom-up output starts with the lower row 4 5 6, so
  // out[0] is 4, and the top row starts at out[3].
  EXPECT_EQ(GetDIBits(dc, bmp, 0, 2, out, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(out[0], 4u);
  EXPECT_EQ(out[3], 1u);
  // A negative height asks for top-down rows, so pixel 1 now comes first.
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biBitCount = 24;
  // Three pixels of 3 bytes take 9 bytes, padded to 12, so the second row starts at packed[12].
  // Blue is stored first, so the small test values show up in each pixel's first byte.
  uint8_t packed[2 * 12] = {};  // rows padded to 4 bytes
  EXPECT_EQ(GetDIBits(dc, bmp, 0, 2, packed, &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(packed[0], 1);
  EXPECT_EQ(packed[12], 4);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST(Bitmaps, UntrustedSizesAreRefused) {
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, -4, 4), nullptr);
  // At 4 bytes a pixel this would need 40,000,000,000 bytes, more than a 32-bit size can express.
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 100000, 100000), nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biBitCount = 8;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  // Short buffers are copied only as far as they go.
  HBITMAP bmp = CreateCompatibleBitmap(nullptr, 4, 4);
  uint32_t small[3] = {7, 7, 7};
  // The buffer holds 12 bytes and the bitmap 64. The return value counts the bytes actually
  // copied, not the size of the bitmap.
  EXPECT_EQ(SetBitmapBits(bmp, sizeof small, small), LONG(sizeof small));
  EXPECT_EQ(GetBitmapBits(bmp, sizeof small, small), LONG(sizeof small));
  DeleteObject(bmp);
}

TEST(Screen, CapsAndMetricsFollowTheScreenSize) {
  EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 96);
  // Remembered so the last line can restore it; other tests in this process would otherwise see
  // 1280 x 960.
  SIZE before = gdi::GetScreenSize();
  gdi::SetScreenSize(1280, 960);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetDeviceCaps(nullptr, VERTRES), 960);
  RECT work{};
  // The work area is the full screen, with nothing taken off for a taskbar.
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, (RECT{0, 0, 1280, 960}));
  gdi::SetScreenSize(before.cx, before.cy);
}

TEST(Drawing, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  TestSurface s(6, 6);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old_pen = SelectObject(s.dc, pen);
  HGDIOBJ old_brush = SelectObject(s.dc, brush);
  // Covers pixels 1 to 4 each way: the pen takes the outer ring, and the brush fills only 2 and 3.
  Rectangle(s.dc, 1, 1, 5, 5);
  EXPECT_EQ(s.At(1, 1), 0xFF0000u);
  EXPECT_EQ(s.At(4, 4), 0xFF0000u);
  EXPECT_EQ(s.At(2, 2), 0x0000FFu);
  EXPECT_EQ(s.At(5, 5), 0u);  // right and bottom are exclusive
  MoveToEx(s.dc, 0, 0, nullptr);
  LineTo(s.dc, 0, 3);  // the end point is left out
  EXPECT_EQ(s.At(0, 2), 0xFF0000u);
  EXPECT_EQ(s.At(0, 3), 0u);
  // Pen and brush leave the DC before they are deleted, so the DC is not left holding deleted
  // objects.
  SelectObject(s.dc, old_pen);
  SelectObject(s.dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(Drawing, FillSolidRectAndDraw3dRect) {
  TestSurface s(5, 5);
  CDC* dc = CDC::FromHandle(s.dc);
  dc->FillSolidRect(CRect(0, 0, 5, 5), RGB(10, 20, 30));
  EXPECT_EQ(s.At(4, 4), 0x0A141Eu);
  // The first colour draws the top and left edges, the second the bottom and right. The top right
  // corner belongs to the right edge, so (4, 0) is black.
  dc->Draw3dRect(CRect(0, 0, 5, 5), RGB(255, 255, 255), RGB(0, 0, 0));
  EXPECT_EQ(s.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(s.At(4, 4), 0u);
  EXPECT_EQ(s.At(4, 0), 0u);
  EXPECT_EQ(s.At(2, 2), 0x0A141Eu);
}

TEST(Wrappers, CdcSelectReturnsThePreviousObjectAndOwnsItsDc) {
  // Declared outside the block so that it outlives the DC, which lets the last checks show that
  // deleting the DC leaves the bitmap alive.
  CBitmap bitmap;
  {
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&mem, 4, 4));
    CBitmap* old = mem.SelectObject(&bitmap);
    ASSERT_NE(old, nullptr);
    CPen pen(PS_SOLID, 1, RGB(1, 1, 1));
    CPen* old_pen = mem.SelectObject(&pen);
    // Swaps the pen out before its destructor runs; locals are destroyed in reverse order, so pen
    // goes before mem. Handles are compared rather than wrapper pointers, as what matters is the
    // object underneath.
    EXPECT_EQ(mem.SelectObject(old_pen)->m_hObject, pen.m_hObject);
    mem.SelectObject(old);
  }  // the CDC deletes its DC
  BITMAP bm{};
  EXPECT_EQ(bitmap.GetBitmap(&bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 4);
}

}  // namespace
