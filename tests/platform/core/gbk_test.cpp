/*
 * Checks conversion between GBK, UTF-8 and UTF-32, the question mark put in for malformed bytes,
 * and cutting a string to a byte limit.
 */
#include "platform/core/gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, RoundTripsThroughUtf8) {
  const std::string gbk = "正在连接游戏服务器......";
  const std::string utf8 = GbkToUtf8(gbk);
  EXPECT_EQ(utf8, "\xE6\xAD\xA3\xE5\x9C\xA8\xE8\xBF\x9E\xE6\x8E\xA5\xE6\xB8\xB8\xE6\x88\x8F"
                  "\xE6\x9C\x8D\xE5\x8A\xA1\xE5\x99\xA8......");
  EXPECT_EQ(Utf8ToGbk(utf8), gbk);
  EXPECT_EQ(GbkToUtf32("中a"), std::u32string(U"\u4E2D" U"a"));
}

TEST(Gbk, BadBytesBecomeQuestionMarks) {
  EXPECT_EQ(GbkToUtf8("a\xFF"), "a?");
  EXPECT_EQ(GbkToUtf8("z\xD6"), "z?");  // a lead byte with no trail
  EXPECT_EQ(Utf8ToGbk("\xC3"), "?");
}

TEST(Gbk, CutLengthNeverSplitsACharacter) {
  const std::string s = "ab中文";  // 2 + 2 + 2 bytes
  struct Case { size_t max; size_t want; } cases[] = {
      {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 6}, {99, 6}};
  // A limit of 3 would split the first double-byte character, at bytes 2 and 3, so the cut falls
  // back to 2.
  for (const auto& c : cases) EXPECT_EQ(GbkCutLength(s, c.max), c.want) << c.max;
  // A lone lead byte at the end counts as one byte.
  EXPECT_EQ(GbkCutLength("a\xD6", 2), 2u);
}
