/*
 * Draws text through the GDI calls onto a white in-memory surface and checks where the ink lands.
 * TextCanvas prepares a surface with one font selected; a test then measures with
 * GetTextExtentPoint32, GetTextMetrics or DT_CALCRECT, draws, and holds the box returned by Ink
 * against those figures. Many bounds are therefore derived from the font in use, beside a few
 * fixed pixel sizes. Text lengths are byte counts, two bytes to a Chinese character.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/surface_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

HFONT Font(int height, int escapement = 0, int weight = FW_NORMAL, const char* face = "宋体") {
  return CreateFont(height, 0, escapement, 0, weight, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, face);
}

// Owns the font passed in. This destructor runs before ~TestSurface, so the font is deselected and
// deleted while the DC still exists.
struct TextCanvas : TestSurface {
  TextCanvas(int w, int h, HFONT f) : TestSurface(w, h), font(f) {
    Fill(kWhite);
    old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
  }
  ~TextCanvas() {
    SelectObject(dc, old_font);
    DeleteObject(font);
  }
  HFONT font;
  HGDIOBJ old_font;
};

// Shared edges count as inside. An all-zero box, Ink's answer for a blank surface, fails against
// an outer box whose left edge is above zero, so text that draws nothing is caught.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

TEST(Text, ChineseTextLandsInsideItsExtentBox) {
  for (int height : {-12, -16, -24, 20}) {
    SCOPED_TRACE(height);
    TextCanvas c(300, 80, Font(height));
    const char* text = "东南西北中发白 ABC";
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, text, int(std::strlen(text)), &size));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
    EXPECT_EQ(size.cy, tm.tmHeight);
    // A negative height asks for the character height, the cell less its internal leading; a
    // positive one asks for the whole cell. So -12 needs tmHeight - tmInternalLeading to be 12,
    // while 20 needs tmHeight itself to be 20.
    if (height < 0) EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height);
    else EXPECT_EQ(tm.tmHeight, height);
    TextOut(c.dc, 10, 20, text, int(std::strlen(text)));
    RECT ink = c.Ink(kWhite);
    RECT box{10, 20, 10 + size.cx, 20 + size.cy};
    EXPECT_TRUE(Inside(ink, box)) << ink << " in " << box;
    // The ink fills most of the box: the CJK glyphs really are drawn.
    EXPECT_GT(ink.right - ink.left, size.cx * 8 / 10);
    // For -12 the bound is -6 + 12 = 6: the ink must be taller than half the requested height.
    EXPECT_GT(ink.bottom - ink.top, -std::abs(height) / 2 + std::abs(height));
  }
}

TEST(Text, ChineseFaceNamesReachACjkFont) {
  for (const char* face : {"宋体", "楷体_GB2312", "黑体", "System"}) {
    SCOPED_TRACE(face);
    TextCanvas c(40, 40, Font(-20, 0, FW_NORMAL, face));
    TextOut(c.dc, 5, 5, "中", 2);
    RECT ink = c.Ink(kWhite);
    EXPECT_GT(ink.right - ink.left, 12);
    EXPECT_GT(ink.bottom - ink.top, 12);
  }
}

TEST(Text, TrailingLoneLeadByteIsDropped) {
  TextCanvas c(200, 40, Font(-16));
  const char whole[] = "麻将";
  // Four bytes of text plus the stray one, with no terminator, so the length goes with each call.
  char cut[5];
  std::memcpy(cut, whole, 4);
  cut[4] = whole[0];  // a lead byte with nothing after it
  SIZE a{}, b{};
  GetTextExtentPoint32(c.dc, whole, 4, &a);
  GetTextExtentPoint32(c.dc, cut, 5, &b);
  EXPECT_EQ(a.cx, b.cx);
  TextOut(c.dc, 0, 0, cut, 5);
  EXPECT_LE(c.Ink(kWhite).right, a.cx);
}

TEST(Text, OpaqueModeFillsTheCellWithTheBackground) {
  TextCanvas c(100, 30, Font(-16));
  SetBkMode(c.dc, OPAQUE);
  // RGB packs red into the low byte while the surface keeps blue there, so this blue reads back as
  // 0x0000FF.
  SetBkColor(c.dc, RGB(0, 0, 255));
  TextOut(c.dc, 5, 5, "ab", 2);
  SIZE size{};
  GetTextExtentPoint32(c.dc, "ab", 2, &size);
  EXPECT_EQ(c.At(5, 5), 0x0000FFu);
  EXPECT_EQ(c.At(5 + size.cx - 1, 5 + size.cy - 1), 0x0000FFu);
  // The extent is exclusive: the column just past it stays white.
  EXPECT_EQ(c.At(5 + size.cx, 5), kWhite);
}

TEST(Text, AlignmentMovesTheReferencePoint) {
  TextCanvas c(200, 60, Font(-16));
  SIZE size{};
  GetTextExtentPoint32(c.dc, "WWW", 3, &size);
  TEXTMETRIC tm{};
  GetTextMetrics(c.dc, &tm);
  // The point now marks the right end of the run on its baseline, so ink may reach left by the
  // extent, up by the ascent and down by the descent.
  SetTextAlign(c.dc, TA_RIGHT | TA_BASELINE);
  TextOut(c.dc, 150, 40, "WWW", 3);
  RECT ink = c.Ink(kWhite);
  EXPECT_LE(ink.right, 150);
  EXPECT_GE(ink.left, 150 - size.cx);
  EXPECT_LE(ink.bottom, 40 + tm.tmDescent);
  EXPECT_GE(ink.top, 40 - tm.tmAscent);
}

// Escapement in tenths of a degree, counter-clockwise: 900 runs upward from
// the reference point, 2700 downward, with the text's top facing left and
// right respectively.
TEST(Text, RotatedTextRunsAlongItsEscapement) {
  const char* text = "东南西北";
  SIZE size{};
  {
    // Measured with a level font, so cx is the length of the run and cy its thickness; the rotated
    // boxes are built from these.
    TextCanvas probe(10, 10, Font(-16));
    GetTextExtentPoint32(probe.dc, text, 8, &size);
  }
  struct Case {
    int escapement;
    RECT expect;  // where the ink must lie around the point (100, 100)
  } cases[] = {
      {900, {100, 100 - size.cx, 100 + size.cy, 100}},
      {2700, {100 - size.cy, 100, 100, 100 + size.cx}},
  };
  // With an extent of 64 by 18, for example, 900 expects {100, 36, 118, 100} and 2700 expects {82,
  // 100, 100, 164}.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escapement);
    TextCanvas canvas(200, 200, Font(-16, c.escapement));
    TextOut(canvas.dc, 100, 100, text, 8);
    RECT ink = canvas.Ink(kWhite);
    RECT slack{c.expect.left - 1, c.expect.top - 1, c.expect.right + 1, c.expect.bottom + 1};
    EXPECT_TRUE(Inside(ink, slack)) << ink << " in " << c.expect;
    // Long along the run, short across it.
    int along = c.escapement == 900 || c.escapement == 2700 ? ink.bottom - ink.top : ink.right - ink.left;
    int across = c.escapement == 900 || c.escapement == 2700 ? ink.right - ink.left : ink.bottom - ink.top;
    EXPECT_GT(along, size.cx * 8 / 10);
    EXPECT_LT(across, size.cy + 1);
  }
}

TEST(DrawText, CalcRectMeasuresWithoutDrawing) {
  TextCanvas c(200, 100, Font(-12));
  RECT r{10, 10, 10, 10};
  int h = DrawText(c.dc, "打牌", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SIZE size{};
  GetTextExtentPoint32(c.dc, "打牌", 4, &size);
  EXPECT_EQ(h, size.cy);
  EXPECT_EQ(r, (RECT{10, 10, 10 + size.cx, 10 + size.cy}));
  EXPECT_EQ(c.Ink(kWhite), (RECT{}));
}

TEST(DrawText, CentresOnOneLine) {
  TextCanvas c(200, 100, Font(-16));
  RECT r{0, 0, 200, 100};
  DrawText(c.dc, "中", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT ink = c.Ink(kWhite);
  // The tolerances leave room for ink that is not centred within its own character cell.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 4);
}

TEST(DrawText, WordBreakWrapsChineseAndClipsToTheRectangle) {
  TextCanvas c(200, 200, Font(-16));
  const char* text = "一二三四五六七八九十";
  SIZE one{};
  GetTextExtentPoint32(c.dc, "一", 2, &one);
  RECT calc{0, 0, one.cx * 4, 0};
  int h = DrawText(c.dc, text, -1, &calc, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(h, one.cy * 3);  // 4 + 4 + 2 characters
  RECT box{0, 0, one.cx * 4, one.cy * 2};  // room for two rows only
  // Without DT_NOCLIP the third row, which would start at box.bottom, must leave no ink.
  DrawText(c.dc, text, -1, &box, DT_WORDBREAK);
  RECT ink = c.Ink(kWhite);
  EXPECT_LE(ink.right, box.right);
  EXPECT_LE(ink.bottom, box.bottom);
}

TEST(DrawText, EndEllipsisFitsTheRectangle) {
  TextCanvas c(300, 40, Font(-16));
  RECT r{0, 0, 60, 20};
  RECT calc = r;
  DrawText(c.dc, "这是一段很长很长的玩家昵称", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(calc.right, 60);
  // DT_NOCLIP rules out clipping as the reason for the narrow ink: the text itself has to be
  // shortened.
  DrawText(c.dc, "这是一段很长很长的玩家昵称", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  EXPECT_LE(c.Ink(kWhite).right, 60);
}

TEST(DrawText, AmpersandUnderlinesUnlessNoPrefix) {
  TextCanvas c(100, 30, Font(-16));
  RECT r{0, 0, 100, 30};
  RECT plain = r, prefixed = r;
  // With prefixes on, && stands for one literal ampersand; DT_NOPREFIX takes a single & as it is.
  DrawText(c.dc, "&&A", -1, &plain, DT_CALCRECT | DT_SINGLELINE);
  DrawText(c.dc, "&A", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(plain.right, prefixed.right);  // both measure "&A"
}

}  // namespace
