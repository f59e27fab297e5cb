/*
 * Checks small stateless helpers for splitting paths, writing hex, whole-number logarithms and
 * copying strings. Each is compared with fixed results, mostly at the edges: null, zero, negative
 * and double-byte input.
 */
#include <gtest/gtest.h>

#include "messaging/text_path.h"

TEST(OzlSplitPath, PicksThePartsOfTheMask) {
  struct Case {
    const char* path;
    // The mask adds up 1 for the drive, 2 for the directory, 4 for the name and 8 for the
    // extension. The extension starts at the last dot, and a dot in a directory does not count.
    int mask;
    const char* expected;
  } cases[] = {
      {"C:\\a\\b.txt", 3, "C:\\a\\"},
      {"C:\\a\\b.txt", 12, "b.txt"},
      {"C:\\a\\b.txt", 4, "b"},
      {"C:\\a\\b.txt", 8, ".txt"},
      {"/usr/lib/x.so.1", 2, "/usr/lib/"},
      {"/usr/lib/x.so.1", 8, ".1"},
      {"dir.d\\name", 8, ""},
      {"plain", 15, "plain"},
      // GBK "\x81\x5c" is one character whose trail byte is a backslash.
      {"C:\\\x81\x5c\\f.ini", 2, "\\\x81\x5c\\"},
  };
  for (const Case& c : cases) {
    CString out;
    OzlSplitPath(c.path, c.mask, out);
    EXPECT_STREQ(out, c.expected) << c.path << " mask " << c.mask;
  }
}

TEST(OzlBytesToHex, AppendsLowerCaseHex) {
  CString text = "x";
  const BYTE bytes[] = {0x00, 0xAB, 0x7F};
  OzlBytesToHex(bytes, 3, text);
  EXPECT_STREQ(text, "x00ab7f");
  OzlBytesToHex(bytes, 0, text);
  EXPECT_STREQ(text, "x00ab7f");
}

TEST(IntMath, Log2AndPow2) {
  // The logarithm rounds down and takes 0 as 0; a negative exponent gives 1.
  EXPECT_EQ(IntLog2(0), 0);
  EXPECT_EQ(IntLog2(1), 0);
  EXPECT_EQ(IntLog2(2), 1);
  EXPECT_EQ(IntLog2(1023), 9);
  EXPECT_EQ(IntLog2(1024), 10);
  EXPECT_EQ(IntPow2(-3), 1u);
  EXPECT_EQ(IntPow2(0), 1u);
  EXPECT_EQ(IntPow2(10), 1024u);
}

TEST(OzlStrCopy, CopiesWholeOrCounted) {
  char out[8] = "zzzzzzz";
  OzlStrCopy(out, "abc", -1);
  EXPECT_STREQ(out, "abc");
  // A counted copy writes no terminator, so only the first letter changes. A count of -1 copies
  // the whole string, and null on either side leaves the target alone.
  OzlStrCopy(out, "xy", 1);
  EXPECT_STREQ(out, "xbc");
  OzlStrCopy(nullptr, "xy", -1);
  OzlStrCopy(out, nullptr, -1);
  EXPECT_STREQ(out, "xbc");
}
