/*
 * Checks the pixel-copying calls by drawing between small in-memory surfaces and reading single
 * pixels back. Plain copies are compared with a per-pixel model of clipping, or with short rows
 * worked out by hand. Stretched copies are checked for averaging, edge handling and mirroring, and
 * for giving the same pixels with and without a clip. Pixel values are written as 0xRRGGBB, while
 * the colours passed to GDI use RGB(), which keeps red in the low byte. Each test builds its own
 * surfaces, so no drawing carries over from one test to the next.
 */
#include <gtest/gtest.h>

#include "platform/gdi/surface_fixture.h"

namespace {

// Source pixels carry their own coordinates, so a copied pixel says where
// it came from.
uint32_t Tag(int x, int y) { return 0x00100000u | uint32_t(y) << 8 | uint32_t(x); }

// One copy to try: x, y, w and h give the target rectangle, sx and sy the source corner that lands
// on x, y. Target and source positions may be negative or run past the surface.
struct BlitCase {
  const char* name;
  int x, y, w, h, sx, sy;
};

TEST(BitBlt, ClipsAtEveryEdgeOfTargetAndSource) {
  const BlitCase cases[] = {
      {"inside", 2, 3, 4, 4, 1, 1},
      {"past left", -3, 2, 6, 3, 0, 0},
      {"past top", 2, -2, 3, 5, 0, 0},
      {"past right", 8, 1, 6, 3, 0, 0},
      {"past bottom", 1, 7, 3, 6, 0, 0},
      {"source past left", 2, 2, 4, 4, -2, 0},
      {"source past top", 2, 2, 4, 4, 0, -3},
      {"source past right", 0, 0, 6, 3, 13, 0},
      {"source past bottom", 0, 0, 3, 6, 0, 13},
      {"whole target covered", -5, -5, 30, 30, 0, 0},
  };
  TestSurface src(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) src.At(x, y) = Tag(x, y);
  for (const BlitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestSurface dst(10, 10);
    // The background differs from every Tag value, since tags for a 16 x 16 source stay between
    // 0x100000 and 0x100F0F. An uncopied pixel therefore cannot pass for a copied one.
    dst.Fill(0xABCDEF);
    ASSERT_TRUE(BitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, SRCCOPY));
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        // Maps a target pixel back to its source. In "past left" (x = -3, w = 6, sx = 0) target
        // column 0 comes from source column 3, and columns 0 to 2 are copied. Clipping the left
        // edge must therefore move the source start too, not just shorten the width.
        int sx = x - c.x + c.sx, sy = y - c.y + c.sy;
        // A pixel changes only if it lies in the target rectangle and its source pixel exists. In
        // "source past right" (sx = 13, w = 6) only source columns 13 to 15 exist, so target
        // columns 3 to 5 keep the background.
        bool copied = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h && sx >= 0 && sx < 16 &&
                      sy >= 0 && sy < 16;
        ASSERT_EQ(dst.At(x, y), copied ? Tag(sx, sy) : 0xABCDEFu) << x << "," << y;
      }
    }
  }
}

TEST(BitBlt, OverlappingCopyWithinOneSurface) {
  TestSurface s(8, 1);
  for (int x = 0; x < 8; ++x) s.At(x, 0) = uint32_t(x);
  // Source and target share columns 2 to 5. A plain left-to-right copy would read pixels it had
  // already overwritten and give 0 1 0 1 0 1 0 1, so the result must be as if the source were read
  // first.
  BitBlt(s.dc, 2, 0, 6, 1, s.dc, 0, 0, SRCCOPY);
  const uint32_t want[8] = {0, 1, 0, 1, 2, 3, 4, 5};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s.At(x, 0), want[x]);
}

TEST(BitBlt, ClipRegionLimitsTheCopy) {
  TestSurface src(8, 8), dst(8, 8);
  src.Fill(0x112233);
  HRGN clip = CreateRectRgn(2, 2, 5, 6);
  SelectClipRgn(dst.dc, clip);
  DeleteObject(clip);  // the DC keeps its own copy
  BitBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.Ink(0), (RECT{2, 2, 5, 6}));
  // A null region removes the clip, so the same copy now reaches the whole surface.
  SelectClipRgn(dst.dc, nullptr);
  BitBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.Ink(0), (RECT{0, 0, 8, 8}));
}

// The classic mask route: a monochrome mask from the key colour, then
// SRCAND / SRCPAINT onto the picture.
TEST(BitBlt, MaskRouteLeavesKeyColourOut) {
  const uint32_t key = 0x0000FF;  // pure blue
  TestSurface sprite(4, 1), dst(4, 1);
  sprite.At(0, 0) = key;
  sprite.At(1, 0) = 0xFF0000;
  sprite.At(2, 0) = key;
  sprite.At(3, 0) = 0x00FF00;
  dst.Fill(0x808080);

  HDC mask_dc = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
  // The previous bitmap is kept so that it can go back in before the mask is deleted; a bitmap
  // still selected into a DC cannot be deleted.
  HGDIOBJ old_mask = SelectObject(mask_dc, mask);
  // In a colour to monochrome copy, pixels equal to the source DC's background colour become 1 and
  // the others 0. With blue as background the mask reads 1 0 1 0.
  SetBkColor(sprite.dc, RGB(0, 0, 255));
  BitBlt(mask_dc, 0, 0, 4, 1, sprite.dc, 0, 0, SRCCOPY);  // key -> white
  // Mask onto the picture: white keeps the background, black clears it.
  SetBkColor(dst.dc, RGB(255, 255, 255));
  // Copying monochrome to colour turns 0 bits into the target's text colour and 1 bits into its
  // background colour. After the AND the picture reads 808080, 0, 808080, 0, leaving holes where
  // the sprite goes.
  SetTextColor(dst.dc, RGB(0, 0, 0));
  BitBlt(dst.dc, 0, 0, 4, 1, mask_dc, 0, 0, SRCAND);
  // Sprite with its key blacked out, ORed in.
  SetBkColor(sprite.dc, RGB(0, 0, 0));
  // The colours are swapped against the step before, so here the AND blacks out the key pixels and
  // keeps the others. The sprite becomes 0, FF0000, 0, 00FF00, and ORing zeros leaves the
  // background as it is.
  SetTextColor(sprite.dc, RGB(255, 255, 255));
  BitBlt(sprite.dc, 0, 0, 4, 1, mask_dc, 0, 0, SRCAND);
  BitBlt(dst.dc, 0, 0, 4, 1, sprite.dc, 0, 0, SRCPAINT);

  EXPECT_EQ(dst.At(0, 0), 0x808080u);
  EXPECT_EQ(dst.At(1, 0), 0xFF0000u);
  EXPECT_EQ(dst.At(2, 0), 0x808080u);
  EXPECT_EQ(dst.At(3, 0), 0x00FF00u);
  SelectObject(mask_dc, old_mask);
  DeleteObject(mask);
  DeleteDC(mask_dc);
}

TEST(TransparentBlt, SkipsTheKeyColour) {
  TestSurface src(3, 1), dst(3, 1);
  src.At(0, 0) = 0xFF00FF;
  src.At(1, 0) = 0x123456;
  src.At(2, 0) = 0xFF00FF;
  dst.Fill(0x010101);
  ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, RGB(255, 0, 255)));
  EXPECT_EQ(dst.At(0, 0), 0x010101u);
  EXPECT_EQ(dst.At(1, 0), 0x123456u);
  EXPECT_EQ(dst.At(2, 0), 0x010101u);
}

TEST(PatBlt, PaintsTheSelectedBrush) {
  TestSurface dst(4, 4);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(dst.dc, brush);
  PatBlt(dst.dc, 1, 1, 2, 2, PATCOPY);
  EXPECT_EQ(dst.At(1, 1), 0x010203u);
  EXPECT_EQ(dst.At(0, 0), 0u);
  // DSTINVERT uses only the target's own pixels, not the selected brush. Pixel (0, 0) was still 0,
  // so it turns white.
  PatBlt(dst.dc, 0, 0, 4, 4, DSTINVERT);
  // The top byte is no part of the colour, so it is masked off before comparing.
  EXPECT_EQ(dst.At(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  SelectObject(dst.dc, old);
  DeleteObject(brush);
}

// Reads the lowest byte, which stands for the whole pixel because the stretch tests use greys with
// equal channels.
uint8_t Channel(uint32_t p) { return uint8_t(p & 0xFF); }

TEST(StretchBlt, HalftoneAveragesTheAreaEachPixelCovers) {
  // A 4 x 4 checkerboard of single pixels halves to flat grey.
  TestSurface src(4, 4), dst(2, 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.At(x, y) = ((x + y) % 2) ? 0xFFFFFF : 0;
  SetStretchBltMode(dst.dc, HALFTONE);
  StretchBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, 4, 4, SRCCOPY);
  // Each target pixel covers a 2 x 2 block with two white and two black pixels: 510 / 4 = 127.5,
  // hence the tolerance of 1.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_NEAR(Channel(dst.At(x, y)), 128, 1);
}

TEST(StretchBlt, HalftoneDoesNotWrapAtTheEdges) {
  // Black left column, white right column, scaled 2 -> 5 wide.
  TestSurface src(2, 2), dst(5, 2);
  for (int y = 0; y < 2; ++y) {
    src.At(0, y) = 0;
    src.At(1, y) = 0xFFFFFF;
  }
  SetStretchBltMode(dst.dc, HALFTONE);
  // Each target pixel covers 2 / 5 = 0.4 source pixels, so pixel 2 spans 0.8 to 1.2. A filter that
  // wrapped round would mix white into pixel 0 and black into pixel 4.
  StretchBlt(dst.dc, 0, 0, 5, 2, src.dc, 0, 0, 2, 2, SRCCOPY);
  // Pixel 2 straddles the middle: half of each. The edges keep their own.
  const int want[5] = {0, 0, 128, 255, 255};
  for (int x = 0; x < 5; ++x) EXPECT_NEAR(Channel(dst.At(x, 0)), want[x], 1) << x;
}

TEST(StretchBlt, HalftoneUpscaleIsSmoothAndMonotonic) {
  TestSurface src(4, 1), dst(10, 1);
  // Greys of 0, 80, 160 and 240. The end pixels must keep 0 and 240 exactly, and no step between
  // them may go down.
  for (int x = 0; x < 4; ++x) src.At(x, 0) = uint32_t(x * 80) * 0x010101u;
  SetStretchBltMode(dst.dc, HALFTONE);
  StretchBlt(dst.dc, 0, 0, 10, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(Channel(dst.At(0, 0)), 0);
  EXPECT_EQ(Channel(dst.At(9, 0)), 240);
  for (int x = 1; x < 10; ++x) EXPECT_GE(Channel(dst.At(x, 0)), Channel(dst.At(x - 1, 0)));
}

TEST(StretchBlt, ColorOnColorPicksNearestPixels) {
  TestSurface src(2, 1), dst(4, 1);
  src.At(0, 0) = 0x111111;
  src.At(1, 0) = 0x222222;
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  StretchBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
  const uint32_t want[4] = {0x111111, 0x111111, 0x222222, 0x222222};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 0), want[x]);
  // A negative width mirrors.
  StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
  // Starting at column 3 with width -4, the copy runs leftwards: source pixel 0 ends up on the
  // right and pixel 1 on the left.
  EXPECT_EQ(dst.At(0, 0), 0x222222u);
  EXPECT_EQ(dst.At(3, 0), 0x111111u);
}

TEST(StretchBlt, ClippedStretchMatchesTheUnclippedPixels) {
  TestSurface src(7, 5), whole(13, 11), part(13, 11);
  // An uneven pattern, so that a sampling position shifted by the clip would show up as a
  // different grey.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) src.At(x, y) = uint32_t((x * 37 + y * 91) & 0xFF) * 0x010101u;
  for (TestSurface* d : {&whole, &part}) SetStretchBltMode(d->dc, HALFTONE);
  StretchBlt(whole.dc, 0, 0, 13, 11, src.dc, 0, 0, 7, 5, SRCCOPY);
  IntersectClipRect(part.dc, 3, 2, 9, 8);
  // The clip must limit only which pixels are written. If the scale or starting point were worked
  // out from the clipped box, the pixels inside would differ from those in whole.
  StretchBlt(part.dc, 0, 0, 13, 11, src.dc, 0, 0, 7, 5, SRCCOPY);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) {
      bool inside = x >= 3 && x < 9 && y >= 2 && y < 8;
      ASSERT_EQ(part.At(x, y), inside ? whole.At(x, y) : 0u) << x << "," << y;
    }
}

}  // namespace
