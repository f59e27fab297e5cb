/*
 * Writes one INI text to a temporary folder for each test and checks what the GetPrivateProfile
 * calls return for it. Most checks go through Read, which runs GetPrivateProfileString into a
 * guarded buffer and hands back the bytes it reported. The tests cover single values and defaults,
 * file name matching, buffers that are too small, integer parsing, and the NUL-separated lists of
 * sections, keys and lines. The expected values depend on the exact text of kGameIni, so a changed
 * line there can affect several tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/profile.h"
#include "support/temp_folder.h"

namespace {

// Line ends are mixed on purpose: CRLF at first, bare LF in [Trail], and none after the last
// entry. GAMESET appears twice in different case, and so does QuickCatch inside it, to show that
// the first one wins.
const char kGameIni[] =
    "; settings of the game\r\n"
    "stray=before any section\r\n"
    "[GAMESET]\r\n"
    "QuickCatch = 1\r\n"
    "Silence=0\r\n"
    "quickcatch=2\r\n"
    "Music = \"  on  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"x'\r\n"
    "Empty=\r\n"
    "Name=中文名字\r\n"
    ";Commented=1\r\n"
    "  [ gameset ]  \r\n"
    "Late=1\r\n"
    "[AI]\r\n"
    "weight_a=-12\r\n"
    "hex=0x1F\r\n"
    "bin=0b101\r\n"
    "oct=0o17\r\n"
    "junk=abc\r\n"
    "lead=42abc\r\n"
    "plus=+7\r\n"
    "big=4294967297\r\n"
    "neg_hex=-0x10\r\n"
    "[\x81\x5D]\r\n"   // a section name whose trail byte is ']'
    "k=v\r\n"
    "[Trail]\n"
    "  ValueWithBlanks =   a b  \t\n"
    "Last=no line end";

// A literal with embedded NULs, as bytes.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // The explicit length keeps the NULs inside the literal, and N - 1 drops only the one the
  // compiler adds.
  return std::string(text, N - 1);
}

class ProfileRead : public ::testing::Test {
 protected:
  void SetUp() override { ini_ = tmp_.Write("Qorv.ini", kGameIni); }
  std::string Read(const char* section, const char* key, const char* fallback, DWORD size = 256,
                   DWORD* result = nullptr, const std::string* file = nullptr) {
    // One byte more than the size passed to the call keeps buffer[n] in range, and the '#' filling
    // means a NUL found there was written by the call.
    std::vector<char> buffer(size + 1, '#');
    DWORD n = GetPrivateProfileString(section, key, fallback, buffer.data(), size,
                                      (file ? *file : ini_).c_str());
    if (result) *result = n;
    EXPECT_EQ(buffer[n], '\0');
    return std::string(buffer.data(), n);
  }
  TempFolder tmp_;
  std::string ini_;
};

TEST_F(ProfileRead, ValuesAndDefaults) {
  struct Case {
    const char* section;
    const char* key;
    const char* fallback;
    std::string expected;
  } cases[] = {
      {"GAMESET", "QuickCatch", "d", "1"},
      {"gameset", "QUICKCATCH", "d", "1"},         // case, and the first of two keys
      {"GAMESET", "Music", "d", "  on  "},         // matching quotes go, blanks inside stay
      {"GAMESET", "Single", "d", "x"},
      {"GAMESET", "Mismatch", "d", "\"x'"},
      {"GAMESET", "Empty", "d", ""},               // present but empty: not the default
      {"GAMESET", "Name", "d", "中文名字"},         // GBK bytes as they are
      {"GAMESET", ";Commented", "d", "d"},
      {"GAMESET", "Late", "d", "d"},               // only the first [GAMESET] counts
      {"GAMESET", "stray", "d", "d"},
      {"GAMESET", "Missing", "d  ", "d"},          // trailing blanks of a default go
      {"GAMESET", "Missing", nullptr, ""},
      {"NoSection", "QuickCatch", "d", "d"},
      {"\x81\x5D", "k", "d", "v"},
      {"Trail", "ValueWithBlanks", "d", "a b"},
      {"Trail", "Last", "d", "no line end"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.section, c.key, c.fallback), c.expected) << c.section << "/" << c.key;
  }
  std::string missing = tmp_.path() + "/none.ini";
  EXPECT_EQ(Read("GAMESET", "QuickCatch", "dflt", 256, nullptr, &missing), "dflt");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProfileRead, FileNameIsAProgramPath) {
  // Both the backslash and the upper case differ from the name the fixture wrote, yet the same
  // file must be found.
  std::string other_case = tmp_.path() + "\\QORV.INI";
  EXPECT_EQ(Read("GAMESET", "Silence", "d", 256, nullptr, &other_case), "0");
}

TEST_F(ProfileRead, TruncationKeepsTheNulAndReportsSizeMinusOne) {
  DWORD n = 0;
  // Each of these characters takes two bytes, so size 5 leaves room for two of them and the NUL,
  // and 4 is reported.
  EXPECT_EQ(Read("GAMESET", "Name", "d", 5, &n), "中文");
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(Read("GAMESET", "Name", "d", 1, &n), "");
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(Read("GAMESET", "Missing", "default", 4, &n), "def");
  EXPECT_EQ(n, 3u);
  char untouched = '#';
  // With size 0 there is no room even for the NUL, so the buffer must stay as it was.
  EXPECT_EQ(GetPrivateProfileString("GAMESET", "Name", "", &untouched, 0, ini_.c_str()), 0u);
  EXPECT_EQ(untouched, '#');
}

TEST_F(ProfileRead, IntegersParseAsWindowsDoes) {
  // Parsing stops at the first character that does not fit, so "42abc" gives 42 and "abc" gives 0.
  // 4294967297 is 2^32 + 1 and wraps to 1. An empty value yields the default 77, unlike a value
  // without digits.
  struct Case {
    const char* section;
    const char* key;
    int expected;
  } cases[] = {
      {"GAMESET", "QuickCatch", 1}, {"AI", "weight_a", -12}, {"AI", "hex", 31},   {"AI", "bin", 5},
      {"AI", "oct", 15},            {"AI", "junk", 0},       {"AI", "lead", 42},  {"AI", "plus", 7},
      {"AI", "big", 1},             {"AI", "neg_hex", -16},  {"GAMESET", "Music", 0},
      {"GAMESET", "Empty", 77},     {"AI", "missing", 77},   {"None", "hex", 77},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(int(GetPrivateProfileInt(c.section, c.key, 77, ini_.c_str())), c.expected) << c.key;
  }
  EXPECT_EQ(int(GetPrivateProfileInt("AI", "hex", -3, (tmp_.path() + "/none.ini").c_str())), -3);
}

TEST_F(ProfileRead, ListsOfSectionsKeysAndLines) {
  DWORD n = 0;
  // The second [ gameset ] adds no name of its own, and the order is that of the file.
  std::string names = Bytes("GAMESET\0AI\0\x81\x5D\0Trail\0");
  EXPECT_EQ(Read(nullptr, nullptr, "d", 256, &n), names);
  EXPECT_EQ(n, names.size());

  // Cut short: size - 2 bytes, then two NULs.
  std::vector<char> small(9, '#');
  EXPECT_EQ(GetPrivateProfileSectionNames(small.data(), 9, ini_.c_str()), 7u);
  EXPECT_EQ(std::string(small.data(), 9), Bytes("GAMESET\0\0"));

  // The repeated quickcatch, the commented line and Late from the second section are all left out.
  std::string keys = Bytes("QuickCatch\0Silence\0Music\0Single\0Mismatch\0Empty\0Name\0");
  EXPECT_EQ(Read("gameset", nullptr, "d"), keys);
  EXPECT_EQ(Read("NoSection", nullptr, "d"), "");

  char lines[256];
  n = GetPrivateProfileSection("trail", lines, sizeof lines, ini_.c_str());
  // Blanks around the name and the value are gone, but the one between a and b stays.
  EXPECT_EQ(std::string(lines, n), Bytes("ValueWithBlanks=a b\0Last=no line end\0"));
  EXPECT_EQ(GetPrivateProfileSection("None", lines, sizeof lines, ini_.c_str()), 0u);
}

}  // namespace
