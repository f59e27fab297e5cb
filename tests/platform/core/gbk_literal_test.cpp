#include <gtest/gtest.h>

#include <cstring>

// The wire bodies, ini files and resource-name hashes all expect the
// program's literals as GBK bytes, not UTF-8.
TEST(GbkLiteral, SourceLiteralIsGbkInTheBinary) {
  const char* text = "正在连接游戏服务器......";
  ASSERT_EQ(std::strlen(text), 24u);
  EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xD5);
  EXPECT_EQ(static_cast<unsigned char>(text[1]), 0xFD);
  EXPECT_EQ(std::strcmp(text + 18, "......"), 0);
}
