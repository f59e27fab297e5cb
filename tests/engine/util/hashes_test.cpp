/*
 * Pins three name hashes to fixed values, including how each treats bytes above 127.
 */
#include "engine/util/hashes.h"

#include <gtest/gtest.h>

TEST(ResourceNameKeys, KnownValues) {
  EXPECT_EQ(RSHash("a"), 97u);
  EXPECT_EQ(JSHash("a"), 787808333u);
  // 97 * 31 + 98 = 3105.
  EXPECT_EQ(HashTimes31("ab"), 3105u);
  EXPECT_EQ(RSHash(""), 0u);
  EXPECT_EQ(JSHash(""), 1315423911u);
  EXPECT_EQ(HashTimes31(""), 0u);
}

TEST(ResourceNameKeys, GbkNameHashesItsGbkBytes) {
  const std::string name = "骰子.imge";  // GBK bytes in the binary
  // Two characters of two bytes plus five ASCII ones; UTF-8 would give 11.
  ASSERT_EQ(name.size(), 9u);
  EXPECT_EQ(RSHash(name), 684549244u);
  EXPECT_EQ(JSHash(name), 566490607u);
  EXPECT_EQ(HashTimes31(name), 3349596592u);
}

TEST(ResourceNameKeys, HighByteIsSignedForRsAndJsOnly) {
  // 0xB0 is 176 unsigned and -80 signed.
  const std::string high("\xB0", 1);
  EXPECT_EQ(RSHash(high), uint32_t(-80) & 0x7FFFFFFFu);
  EXPECT_EQ(HashTimes31(high), 176u);
  const uint32_t h = 1315423911u;
  EXPECT_EQ(JSHash(high), (h ^ ((h << 5) + uint32_t(-80) + (h >> 2))) & 0x7FFFFFFFu);
}
