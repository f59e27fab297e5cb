/*
 * Checks how FitTextInBox picks a font size and cuts text that stays too wide. Results come back
 * through the text, the attributes and the returned position; a last argument of zero leaves the
 * size to the function.
 */
#include "engine/text/fit_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FitTextInBox, ChoosesASizeThatFitsTheBox) {
  FontAttributes a;
  std::string text = "OK";
  const POINT at = FitTextInBox(80, 30, text, a, 0, 0, 0);
  EXPECT_EQ(text, "OK");
  EXPECT_EQ(a.size % 2, 0);
  EXPECT_LE(a.size, 20);  // at most the height / 1.5
  EXPECT_GE(at.x, 0);
  EXPECT_EQ(at.y, (30 - a.size) / 2);
  // Two single-byte characters, each half the size wide.
  EXPECT_LE(at.x + a.size * 2 / 2 + a.pitch, 80);
}

TEST(FitTextInBox, ShortensOnCharacterBoundaries) {
  // At size 16, "abcd.." takes 6 * 8 = 48 pixels. At size 40 one double-byte character fits in 60
  // but has no room for dots.
  struct Case {
    std::string text;
    int32_t fixed;
    std::string expected;
  } const cases[] = {
      {"abcdefghijklmnop", 16, "abcd.."},
      {"麻将麻将麻将麻将麻将", 16, "麻将.."},
      {"ab", 60, ""},
      {"麻将", 40, "麻"},
  };
  for (const Case& c : cases) {
    FontAttributes a;
    std::string text = c.text;
    FitTextInBox(60, 30, text, a, 4, 4, c.fixed);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

TEST(FitTextInBox, TooSmallAutomaticSizesShortenTheText) {
  FontAttributes a;
  std::string text(40, 'x');
  // Even at size 12, 40 characters would need 240 pixels.
  FitTextInBox(100, 40, text, a, 0, 0, 0);
  EXPECT_LT(text.size(), 40u);
  EXPECT_EQ(text.substr(text.size() - 2), "..");
  EXPECT_GE(a.size, 12);
}

TEST(FitTextInBox, FourDoubleByteCharactersMayTakeTwoRows) {
  FontAttributes a;
  std::string text = "麻将胡了";
  FitTextInBox(40, 60, text, a, 0, 0, 0);
  EXPECT_EQ(text, "麻将胡了");
  // Row spacing above zero shows that a second row was planned.
  EXPECT_GT(a.rowSpacing, 0);
}

TEST(FitTextInBox, EmptyTextsAndMarginsDivideByNothing) {
  FontAttributes a;
  std::string empty;
  FitTextInBox(50, 20, empty, a, 5, 5, 0);
  FitTextInBox(50, 20, empty, a, 0, 0, 0);
  FitTextInBox(0, 0, empty, a, 0, 0, 8);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
