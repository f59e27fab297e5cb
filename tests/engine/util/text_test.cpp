/*
 * Checks the byte-string helpers for lower-casing, quote stripping, comma splitting, number
 * reading and path splitting, mostly by walking tables of inputs and expected results. Double-byte
 * text appears where a trail byte equals an ASCII letter or a backslash and must not be taken for
 * one.
 */
#include "engine/util/text.h"

#include <gtest/gtest.h>

#include "engine/util/path_split.h"

TEST(ToLowerAscii, SkipsBothBytesOfDoubleByteCharacters) {
  // 0x81 0x41: a GBK character whose trail byte is 'A'.
  std::string text = "AbC\x81" "AZ";
  ToLowerAscii(text);
  // The literal is split after \x81 because a hex escape takes in every hex digit that follows,
  // 'A' included.
  EXPECT_EQ(text, "abc\x81" "Az");
  char raw[] = "X\\Y.PPS";
  ToLowerAscii(raw);
  EXPECT_STREQ(raw, "x\\y.pps");
}

TEST(StripQuotes, Cases) {
  // What lies between the first and the last quote is kept, so a quote inside survives; a lone
  // quote leaves the text whole.
  struct Case { const char* in; const char* out; } cases[] = {
      {"plain", "plain"}, {"\"quoted\"", "quoted"}, {"a\"b", "a\"b"}, {"x\"a\"b\"y", "a\"b"}, {"\"\"", ""}};
  for (const auto& c : cases) EXPECT_EQ(StripQuotes(c.in), c.out) << c.in;
}

TEST(SplitStringToValues, Cases) {
  struct Case { const char* in; std::vector<std::string> out; } cases[] = {
      {"", {}}, {"a", {"a"}}, {"a,b", {"a", "b"}}, {"a,b,", {"a", "b"}}, {"a,,b", {"a", "", "b"}}, {",a", {"", "a"}}};
  for (const auto& c : cases) {
    // The split appends and returns the vector's whole size: "a,,b" adds three values to "kept"
    // and gives 4.
    std::vector<std::string> values = {"kept"};
    EXPECT_EQ(SplitStringToValues(c.in, values), c.out.size() + 1) << c.in;
    values.erase(values.begin());
    EXPECT_EQ(values, c.out) << c.in;
  }
}

TEST(StrToInt, AsAtoi) {
  EXPECT_EQ(StrToInt("  -42x"), -42);
  EXPECT_EQ(StrToInt("+7"), 7);
  EXPECT_EQ(StrToInt("abc"), 0);
  EXPECT_EQ(StrToInt(nullptr), 0);
}

TEST(SplitPath, NameAndExtension) {
  struct Case { const char* path; const char* name; const char* ext; } cases[] = {
      {"res\\dice\\骰子.pps", "骰子", ".pps"},
      {"C:\\a.b\\file", "file", ""},
      {"c:name.BMP", "name", ".BMP"},
      {"dir/sub/x.tar.gz", "x.tar", ".gz"},
      {"noext", "noext", ""},
      // 0x95 0x5C is one GBK character whose trail byte is a backslash.
      {"a\\\x95\\b.png", "\x95\\b", ".png"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitPathFileName(c.path), c.name) << c.path;
    EXPECT_EQ(SplitPathExtension(c.path), c.ext) << c.path;
  }
}
