#include "platform/core/cstring.h"

#include <gtest/gtest.h>

namespace {

// "中" in GBK is D6 D0; "\x5C" (backslash) and "|" appear as trail bytes of
// real characters, so searches must step over double-byte characters whole.
const char kTrailBackslash[] = "\xD5\x5C";  // a GBK character whose trail byte is '\'

TEST(CString, SlicesClampLikeMfc) {
  CString s("abcdef");
  EXPECT_EQ(s.Mid(2), "cdef");
  EXPECT_EQ(s.Mid(2, 2), "cd");
  EXPECT_EQ(s.Mid(-3, 2), "ab");
  EXPECT_EQ(s.Mid(10), "");
  EXPECT_EQ(s.Left(100), "abcdef");
  EXPECT_EQ(s.Left(-1), "");
  EXPECT_EQ(s.Right(2), "ef");
  EXPECT_EQ(s.Right(100), "abcdef");
  EXPECT_EQ(s.GetAt(99), '\0');
}

TEST(CString, FindNeverMatchesATrailByte) {
  CString s;
  s.Format("%s\\x", kTrailBackslash);
  EXPECT_EQ(s.Find('\\'), 2);
  EXPECT_EQ(s.ReverseFind('\\'), 2);
  EXPECT_EQ(s.FindOneOf("\\x"), 2);
  EXPECT_EQ(s.Find("\\x"), 2);
  EXPECT_EQ(s.Replace('\\', '/'), 1);
  EXPECT_EQ(s.Mid(0, 2), kTrailBackslash);
  EXPECT_EQ(s.Find("x", 3), 3);
  EXPECT_EQ(s.Find('x', 10), -1);
}

TEST(CString, CaseChangesLeaveDoubleByteCharactersAlone) {
  CString s("Ab\xC4\x41z");  // C4 41 is one GBK character with an 'A' trail byte
  s.MakeLower();
  EXPECT_EQ(s, "ab\xC4\x41z");
  s.MakeUpper();
  EXPECT_EQ(s, "AB\xC4\x41Z");
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_NE(CString("\xC4\x41").CompareNoCase("\xC4\x61"), 0);  // two different characters
  EXPECT_EQ(CString("x\xC4\x41Y").CompareNoCase("X\xC4\x41y"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
}

TEST(CString, TrimKeepsTrailBytesThatLookBlank) {
  CString s("  \xB0\x20 \t");  // B0 20 is not valid GBK, but a lead byte pairs anyway
  s.TrimLeft();
  EXPECT_EQ(s, "\xB0\x20 \t");
  s.TrimRight();
  EXPECT_EQ(s, "\xB0\x20");
  CString t("xxhixx");
  EXPECT_EQ(t.Trim('x'), "hi");
  CString u("  a b  ");
  EXPECT_EQ(u.Trim(), "a b");
}

TEST(CString, EditOperations) {
  CString s("hello world");
  EXPECT_EQ(s.Replace("o", "0"), 2);
  EXPECT_EQ(s, "hell0 w0rld");
  EXPECT_EQ(s.Remove('l'), 3);
  EXPECT_EQ(s, "he0 w0rd");
  s.Insert(0, "<<");
  s.Insert(100, '>');
  EXPECT_EQ(s, "<<he0 w0rd>");
  s.Delete(0, 2);
  s.Delete(50);
  EXPECT_EQ(s, "he0 w0rd>");
  CString r("a\xD6\xD0z");
  EXPECT_EQ(r.MakeReverse(), "z\xD6\xD0" "a");
}

TEST(CString, FormatAndBuffer) {
  CString s;
  s.Format("%d|%s|%05.1f", -7, "x", 2.5);
  EXPECT_EQ(s, "-7|x|002.5");
  s.AppendFormat("+%u", 3u);
  EXPECT_EQ(s, "-7|x|002.5+3");
  CString big;
  big.Format("%0300d", 1);
  EXPECT_EQ(big.GetLength(), 300);

  CString b;
  char* p = b.GetBuffer(16);
  std::snprintf(p, 17, "abc");
  b.ReleaseBuffer();
  EXPECT_EQ(b, "abc");
  EXPECT_EQ(b.GetLength(), 3);
  p = b.GetBuffer(8);
  p[0] = 'Z';
  b.ReleaseBuffer(2);
  EXPECT_EQ(b, "Zb");
}

TEST(CString, Concatenation) {
  CString a("ab");
  EXPECT_EQ(a + "c" + 'd' + CString("e"), "abcde");
  EXPECT_EQ("x" + a, "xab");
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_EQ(CString(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(CString("abcdef", 3), "abc");
  EXPECT_EQ(CString('-', 3), "---");
}

}  // namespace
