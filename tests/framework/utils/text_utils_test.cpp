/*
 * Checks the small text helpers, DPI scaling and the machine id through tables of inputs and
 * expected results. Most tests loop over such a table, so a new case is usually one more row.
 * Helpers that take a writable char pointer get a fresh std::string copy of each input. No window
 * or fixture is needed.
 */
#include "framework/text_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/draw_utils.h"
#include "framework/platform_settings.h"

namespace {

// One call of SplitByBar: at most max fields are cut, and rest is what follows them. An empty rest
// means a bar ended the last field, while null means the text ended with it.
struct SplitCase {
  const char* text;
  int max;
  std::vector<std::string> fields;
  const char* rest;  // null: no rest
};

TEST(SplitByBarTest, CutsAtBarsUpToTheMaximum) {
  const SplitCase cases[] = {
      {"a|b|c", 30, {"a", "b", "c"}, nullptr},
      {"a|b|c", 2, {"a", "b"}, "c"},
      {"a|b|", 2, {"a", "b"}, ""},
      {"", 30, {""}, nullptr},
      {"a|", 30, {"a", ""}, nullptr},
      {"a|b", 2, {"a", "b"}, nullptr},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " max " + std::to_string(c.max));
    std::string text = c.text;
    char* fields[30] = {};
    // Starts as a junk non-null pointer, so a null rest passes only if SplitByBar stores it.
    char* rest = reinterpret_cast<char*>(1);
    int n = SplitByBar(text.data(), fields, c.max, &rest);
    ASSERT_EQ(n, int(c.fields.size()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(fields[i], c.fields[size_t(i)]);
    EXPECT_STREQ(rest, c.rest);
  }
  char* fields[2];
  char* rest = nullptr;
  EXPECT_EQ(SplitByBar(nullptr, fields, 2, &rest), 0);
}

TEST(TextUtilsTest, TrimsBlanksOnly) {
  for (auto [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"  ab c  ", "ab c"}, {"   ", ""}, {"\tx ", "\tx"}, {"", ""}}) {
    std::string text = in;
    EXPECT_EQ(std::string(TrimSpaces(text.data())), out);
  }
}

// Values on both sides of a limit pin it down: 199 and 200, 819199 and 819200. The limits tested
// above zero are 100 doubled 0, 1, 13 and 18 times.
TEST(TextUtilsTest, WealthTitleByThreshold) {
  const std::pair<int64_t, const char*> cases[] = {
      {-1, "负债"},      {0, "待业"},           {99, "待业"},          {100, "临时工"},
      {199, "临时工"},   {200, "合同工"},       {819199, "副董事长"},  {819200, "董事长"},
      {26214399, "超级大富豪"}, {26214400, "世界首富"}, {INT64_MAX, "世界首富"},
  };
  for (auto [silver, title] : cases) EXPECT_STREQ(GetWealthTitle(silver), title) << silver;
}

// A COLORREF has red in its low byte, so "0 128 255" gives 0xFF8000. Missing numbers repeat the
// last one given: "1 2" becomes 1, 2, 2. Numbers keep their low byte, so 256 turns into 0 and -1
// into 255, and x reads as 0.
TEST(TextUtilsTest, ColorTexts) {
  const std::tuple<const char*, COLORREF, COLORREF> cases[] = {
      {"0 128 255", 0x123456, 0xFF8000},
      {"", 0x808040, 0x808040},
      {nullptr, 0x808040, 0x808040},
      {"255", 0, 0xFFFFFF},
      {"1 2", 0, 0x020201},
      {"46  70   26 ", 0, RGB(46, 70, 26)},
      {"256 -1 x", 0, 0x0000FF00},
  };
  for (auto [text, fallback, want] : cases)
    EXPECT_EQ(ParseColorString(text, fallback), want) << (text ? text : "(null)");
}

TEST(DrawUtilsTest, ScalesByDpi) {
  EXPECT_EQ(ScaleByDpi(160, 96), 160);
  EXPECT_EQ(ScaleByDpi(160, 120), 200);
  // -7 * 120 / 96 is -8.75, which is cut towards zero, not rounded to -9.
  EXPECT_EQ(ScaleByDpi(-7, 120), -8);
  EXPECT_EQ(ScaleByDpiX(37), 37);  // the headless screen has 96 DPI
}

TEST(PlatformSettingsTest, MachineIdFromAdaptersInHex) {
  const net::HardwareAddress adapters[] = {{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01}};
  char id[32];
  // Filled with x beforehand so that unwritten places would show. Two adapters give 24 digits,
  // then seven zeros and the terminator fill the 32 bytes.
  memset(id, 'x', sizeof id);
  MakePlatformUniqueID(adapters, id);
  EXPECT_STREQ(id, "001a2b3c4d5edeadbeef00010000000");
}

}  // namespace
