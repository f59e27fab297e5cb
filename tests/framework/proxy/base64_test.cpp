/*
 * Pins down the Base64 codec by comparing it with fixed text. Two helpers turn strings into byte
 * arrays and back, so cases can be written as literals.
 */
#include "framework/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CByteArray Bytes(const std::string& s) {
  CByteArray a;
  for (char c : s) a.Add(BYTE(c));
  return a;
}

std::string Text(const CByteArray& a) { return std::string(a.GetData(), a.GetData() + a.GetSize()); }

TEST(Base64, EncodesAndDecodesTheStandardAlphabet) {
  // The first four lengths cover no padding, "==", "=" and a full group; FF FE FD checks that
  // bytes above 7F survive.
  struct Case { const char* plain; const char* encoded; } cases[] = {
      {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"},
      {"user:pass", "dXNlcjpwYXNz"}, {"\xFF\xFE\xFD", "//79"}};
  CBase64 b64;
  for (const auto& c : cases) {
    CString text;
    b64.Encode(Bytes(c.plain), text);
    EXPECT_EQ(text, c.encoded);
    CByteArray decoded;
    ASSERT_EQ(b64.Decode(CString(c.encoded), decoded), 1);
    EXPECT_EQ(Text(decoded), c.plain);
  }
}

TEST(Base64, DecoderSkipsBlanksStopsAtPaddingAndRefusesStrangers) {
  CBase64 b64;
  CByteArray out;
  EXPECT_EQ(b64.Decode(CString("Y W\r\nJ\tj"), out), 1);
  EXPECT_EQ(Text(out), "abc");
  // The array still holds "abc" from the call before, so a result of "a" also shows that Decode
  // replaces its output.
  EXPECT_EQ(b64.Decode(CString("YQ==ignored!"), out), 1);
  EXPECT_EQ(Text(out), "a");
  EXPECT_EQ(b64.Decode(CString("YW*j"), out), 0);
}

TEST(Base64, TextFormBreaksTheLineAtSeventyTwoCharacters) {
  CBase64 b64;
  CString text;
  b64.Encode(Bytes(std::string(60, 'x')), text);  // 80 characters of Base64
  // 80 characters break after 72, giving 72 + 2 + 8 = 82 with no break at the end.
  EXPECT_EQ(text.Find("\r\n"), 72);
  EXPECT_EQ(text.GetLength(), 82);
  EXPECT_EQ(CBase64::EncodeOneLine(std::string(60, 'x').data(), 60).Find("\r\n"), -1);
}

}  // namespace
