#include "engine/text/font_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kW = 240, kH = 80;

struct Canvas {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kW) * kH, 0);
  uint32_t At(int x, int y) const { return pixels[size_t(y) * kW + x]; }
  // The box holding every pixel with coverage: {left, top, right, bottom}.
  RECT Ink() const {
    RECT r{kW, kH, 0, 0};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (At(x, y) >> 24) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  // Whether some inked pixel in columns [x0, x1) is mostly of `rgb`.
  bool HasColourIn(int x0, int x1, uint32_t rgb) const {
    for (int y = 0; y < kH; ++y)
      for (int x = x0; x < x1; ++x)
        if ((At(x, y) >> 24) > 200 && (At(x, y) & 0xFFFFFF) == rgb) return true;
    return false;
  }
};

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(font.IsUsable());
    FontAttributes a;
    a.SetFace("宋体");
    a.size = 20;
    a.weight = 400;
    a.wrap = 1;
    a.colour = RGB(0, 0, 255);  // blue
    font.SetAttributes(a);
  }
  FontObject font;
  Canvas canvas;
};

TEST_F(FontTest, GbkTextIsDrawnInsideItsMeasuredBox) {
  const std::string text = "麻将<size=28>胡<//><c=65280>了</c>ok";
  int32_t width = 0, height = 0;
  font.MeasureText(10, 5, text, width, height);
  font.DrawText(canvas.pixels.data(), kW, kH, 10, 5, text);
  EXPECT_EQ(font.Extent(), width);
  EXPECT_EQ(font.Baseline(), height);
  EXPECT_EQ(height, 5 + 28);  // one row, on the baseline of its tallest part
  const RECT ink = canvas.Ink();
  ASSERT_LT(ink.left, ink.right) << "nothing was drawn";
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.right, width);
  EXPECT_LE(ink.bottom, height + 1);
  // The attributes are back as they were.
  EXPECT_EQ(font.Attributes().size, 20);
  EXPECT_EQ(font.Attributes().colour, RGB(0, 0, 255));
}

// A name such as "player" reads whole: the feet of p and y are not cut at
// the row's size, and a narrow letter leaves no gap in its fixed advance.
TEST_F(FontTest, LettersKeepTheirFeetAndStandInTheMiddleOfTheirAdvance) {
  for (const int32_t size : {12, 14, 20}) {
    FontAttributes a = font.Attributes();
    a.size = size;
    font.SetAttributes(a);
    Canvas p, x, l;
    font.DrawText(p.pixels.data(), kW, kH, 0, 10, "p");
    font.DrawText(x.pixels.data(), kW, kH, 0, 10, "x");
    font.DrawText(l.pixels.data(), kW, kH, 0, 10, "l");
    const RECT pi = p.Ink(), xi = x.Ink(), li = l.Ink();
    ASSERT_LT(pi.top, pi.bottom);
    // Below the line a p's stem makes a fifth of its height or more.
    EXPECT_GE((pi.bottom - xi.bottom) * 5, pi.bottom - pi.top) << "size " << size;
    EXPECT_LE(pi.bottom, 10 + size) << "size " << size;
    const int32_t advance = (size + 1) / 2;
    EXPECT_LE(std::abs(int(li.left + li.right) - int(advance)), 2) << "size " << size;
  }
}

TEST_F(FontTest, ColourTagsColourOnlyTheirPart) {
  // 'a' (10 px wide at size 20), then b in red, then c in the start colour.
  font.DrawText(canvas.pixels.data(), kW, kH, 0, 0, "a<color=255>b</color>c");
  EXPECT_TRUE(canvas.HasColourIn(0, 10, 0x0000FF));
  EXPECT_TRUE(canvas.HasColourIn(10, 20, 0xFF0000));
  EXPECT_FALSE(canvas.HasColourIn(10, 20, 0x0000FF));
  EXPECT_TRUE(canvas.HasColourIn(20, 30, 0x0000FF));

  Canvas rgb;
  font.DrawText(rgb.pixels.data(), kW, kH, 0, 0, "<RGB=0,128,255>m");
  EXPECT_TRUE(rgb.HasColourIn(0, 10, 0x0080FF));  // r 0, g 128, b 255
}

TEST_F(FontTest, TagsThatAreNotTagsAreText) {
  struct Case {
    const char* text;
    int32_t width;  // single-byte characters are 10 pixels at size 20
  } const cases[] = {
      {"ab", 20},
      {"a<>b", 40},
      {"<rgb=1,2>", 90},
      {"<color=255>", 0},
      {"<SIZE=20>ab", 20},
      {"<script:abc>", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    int32_t width = -1, height = -1;
    font.MeasureText(0, 7, c.text, width, height);
    EXPECT_EQ(width, c.width) << c.text;
  }
  int32_t width = 0, height = 0;
  font.MeasureText(0, 7, "", width, height);
  EXPECT_EQ(height, 8);
  font.MeasureText(0, 0, "<script:abc>", width, height);
  ASSERT_EQ(font.Scripts().size(), 2u);
  EXPECT_EQ(font.Scripts().back(), "script:abc");
}

TEST_F(FontTest, RowsWrapOrStopAtTheRightMargin) {
  FontAttributes a = font.Attributes();
  a.rowSpacing = 4;
  font.SetAttributes(a);
  int32_t width = 0, height = 0;
  // 30 single-byte characters of 10 pixels in a 100-pixel wide target.
  const std::string text(30, 'x');
  font.DrawText(canvas.pixels.data(), 100, kH, 0, 0, text);
  EXPECT_EQ(font.Extent(), 100);
  EXPECT_EQ(font.Baseline(), 2 * (20 + 4) + 20);  // third row, each row 20 + 4

  a.wrap = 0;
  font.SetAttributes(a);
  Canvas one;
  font.DrawText(one.pixels.data(), 100, kH, 0, 0, text);
  EXPECT_EQ(font.Baseline(), 20);
  EXPECT_LE(one.Ink().bottom, 21);
  font.MeasureText(0, 0, "", width, height);
}

TEST_F(FontTest, FaceNamesAreCutOnCharacterBoundaries) {
  FontAttributes a;
  a.SetFace(std::string(29, 'x') + "宋体");  // the second character would straddle byte 31
  EXPECT_EQ(std::string(a.face), std::string(29, 'x') + "宋");
}

TEST_F(FontTest, LayoutTerminatesWhereNothingFits) {
  // A target narrower than one character: nothing is placed and the layout ends.
  int32_t width = -1, height = -1;
  FontAttributes a = font.Attributes();
  a.leftMargin = 50;
  font.SetAttributes(a);
  font.DrawText(canvas.pixels.data(), 40, kH, 0, 0, "麻将麻将");
  font.MeasureText(0, 0, std::string(1, char(0xC2)), width, height);  // a lone lead byte
  SUCCEED();
}

}  // namespace
