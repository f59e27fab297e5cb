/*
 * Checks that WritePrivateProfileString changes just the entry it is asked to change, by comparing
 * the whole file byte for byte after the call. The INI text is built from three pieces, so an
 * expected result can reuse the pieces that must not change and spell out the one that does.
 * Further tests cover new files, deletion through null arguments, GBK text, refused arguments and
 * several threads writing to one file. ReadValue reads entries back through the matching read
 * call.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/profile.h"
#include "support/temp_folder.h"

namespace {

std::string ReadValue(const std::string& file, const char* section, const char* key) {
  char buffer[256];
  DWORD n = GetPrivateProfileString(section, key, "<none>", buffer, sizeof buffer, file.c_str());
  return std::string(buffer, n);
}

// The uneven blanks around Path would be lost if the writer formatted the whole file anew. The
// closing comment stands directly above [GAMESET] and must outlive that section's deletion.
const char kHead[] =
    "; kept as written\r\n"
    "[SKIN]\r\n"
    "  Path =  C:\\skins\\skin1\\skin.ini  \r\n"
    "Default=1\r\n"
    "\r\n"
    "; about the game\r\n";
// Name is there twice to show how a deletion treats duplicates, and the blank last line shows
// where a new key is placed.
const char kGameSet[] =
    "[GAMESET]\r\n"
    "QuickCatch = 1\r\n"
    "Name=中文\r\n"
    "Name=second\r\n"
    "\r\n";
const char kTail[] = "[AI]\r\nweight_a=3\r\n";

TEST(ProfileWrite, NewKeyKeepsEveryOtherLineByteForByte) {
  TempFolder tmp;
  std::string ini = tmp.Write("Qorv.ini", std::string(kHead) + kGameSet + kTail);
  ASSERT_TRUE(WritePrivateProfileString("gameset", "Music", "1", ini.c_str()));
  // Music goes after the last entry but before the blank line, and the section header keeps its
  // own case although the call said "gameset".
  std::string expected = std::string(kHead) +
                         "[GAMESET]\r\nQuickCatch = 1\r\nName=中文\r\nName=second\r\nMusic=1\r\n\r\n" + kTail;
  EXPECT_EQ(tmp.Read("Qorv.ini"), expected);
  EXPECT_EQ(ReadValue(ini, "GAMESET", "Music"), "1");
}

TEST(ProfileWrite, ChangedKeyRewritesOnlyItsLine) {
  TempFolder tmp;
  std::string ini = tmp.Write("Qorv.ini", std::string(kHead) + kGameSet + kTail);
  ASSERT_TRUE(WritePrivateProfileString("GAMESET", "quickcatch", "0", ini.c_str()));
  // The new line takes the key's spelling from the file, not from the call, and loses the blanks
  // around '='.
  std::string expected = std::string(kHead) + "[GAMESET]\r\nQuickCatch=0\r\nName=中文\r\nName=second\r\n\r\n" + kTail;
  EXPECT_EQ(tmp.Read("Qorv.ini"), expected);
}

TEST(ProfileWrite, CreatesFileSectionAndKeyWithTheFilesLineEnding) {
  TempFolder tmp;
  std::string ini = tmp.path() + "\\New.ini";
  ASSERT_TRUE(WritePrivateProfileString("SKIN", "Path", "x", ini.c_str()));
  EXPECT_EQ(tmp.Read("New.ini"), "[SKIN]\r\nPath=x\r\n");

  tmp.Write("lf.ini", "[A]\nk=v");
  ASSERT_TRUE(WritePrivateProfileString("A", "k2", "w", (tmp.path() + "/LF.ini").c_str()));
  ASSERT_TRUE(WritePrivateProfileString("B", "x", "1", (tmp.path() + "/lf.ini").c_str()));
  // The missing line end after k=v has to be added before k2, or the two would run together. A new
  // section is set off by a blank line, and LF is kept throughout.
  EXPECT_EQ(tmp.Read("lf.ini"), "[A]\nk=v\nk2=w\n\n[B]\nx=1\n");
  EXPECT_FALSE(tmp.Exists("LF.ini"));  // the existing file in other case was written
}

TEST(ProfileWrite, NullValueDeletesKeyAndNullKeyDeletesSection) {
  TempFolder tmp;
  std::string ini = tmp.Write("Qorv.ini", std::string(kHead) + kGameSet + kTail + "[gameset]\r\nLate=1\r\n");
  // Both Name lines go, since removing just the first would bring "second" to light on the next
  // read.
  ASSERT_TRUE(WritePrivateProfileString("GAMESET", "name", nullptr, ini.c_str()));
  EXPECT_EQ(tmp.Read("Qorv.ini"),
            std::string(kHead) + "[GAMESET]\r\nQuickCatch = 1\r\n\r\n" + kTail + "[gameset]\r\nLate=1\r\n");
  EXPECT_EQ(ReadValue(ini, "GAMESET", "Name"), "<none>");

  // Deletion takes the later [gameset] as well. Otherwise Late, hidden until now behind the first
  // section, would become readable.
  ASSERT_TRUE(WritePrivateProfileString("GameSet", nullptr, nullptr, ini.c_str()));
  EXPECT_EQ(tmp.Read("Qorv.ini"), std::string(kHead) + kTail);

  std::string missing = tmp.path() + "/none.ini";
  // Deleting from a file that does not exist succeeds and must not create it.
  EXPECT_TRUE(WritePrivateProfileString("A", "k", nullptr, missing.c_str()));
  EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, missing.c_str()));
  EXPECT_FALSE(tmp.Exists("none.ini"));
}

TEST(ProfileWrite, GbkRoundTrip) {
  TempFolder tmp;
  std::string ini = tmp.path() + "/g.ini";
  const std::string section = "\x81\x5D皮肤";  // trail byte ']' inside the name
  // The second byte of \x95\x5C is a backslash, and the rest are characters with a meaning
  // elsewhere in an INI line. In a value they must come back unchanged.
  const std::string value = "中文\x95\x5C=;[x]";
  ASSERT_TRUE(WritePrivateProfileString(section.c_str(), "名字", value.c_str(), ini.c_str()));
  EXPECT_EQ(ReadValue(ini, section.c_str(), "名字"), value);
}

TEST(ProfileWrite, WritesThatWouldChangeOtherEntriesAreRefused) {
  TempFolder tmp;
  const std::string original = std::string(kHead) + kGameSet;
  std::string ini = tmp.Write("Qorv.ini", original);
  // Each argument would read back as something else: a line break starts a new line, '=' ends the
  // key early, a leading '[' or ';' makes a header or a comment, and ']' closes the section name
  // too soon.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"GAMESET", "Music", "1\r\n[AI]\r\nweight_a=9"},
      {"GAMESET", "Mu=sic", "1"},
      {"GAMESET", "[AI]", "1"},
      {"GAMESET", ";x", "1"},
      {"GAME]SET", "Music", "1"},
      {"GAME\nSET", "Music", "1"},
  };
  for (const auto& c : cases) {
    // Clearing the error first keeps the code left by one case from passing the next.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, ini.c_str())) << c.key;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", (tmp.path() + "/no/such/dir.ini").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(tmp.Read("Qorv.ini"), original);
}

TEST(ProfileWrite, ConcurrentWritersLoseNoKey) {
  TempFolder tmp;
  std::string ini = tmp.path() + "/shared.ini";
  constexpr int kThreads = 4, kKeys = 25;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int k = 0; k < kKeys; ++k) {
        std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
        // Each write has to read the file, change it and store it as one step. If two overlapped,
        // the later store would drop the other's key, and one of the 4 * 25 = 100 checks below
        // would fail.
        WritePrivateProfileString("S", key.c_str(), key.c_str(), ini.c_str());
      }
    });
  }
  for (auto& w : writers) w.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeys; ++k) {
      std::string key = "k" + std::to_string(t) + "_" + std::to_string(k);
      EXPECT_EQ(ReadValue(ini, "S", key.c_str()), key);
    }
  }
}

}  // namespace
