/*
 * Checks taking paths apart and joining them, and the mapping between the program's paths and the
 * names on disk. Program paths may be GBK with backslashes and other letter case, while the names
 * on disk are UTF-8: ResolveFilePath goes from the first to the second, and ToProgramPath turns a
 * disk path back. One hazard runs through the tests: a double-byte character may end in 0x5C, the
 * code of a backslash, and must not be split there.
 */
#include "platform/core/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/gbk.h"
#include "support/temp_folder.h"

namespace {

// u8 literals are char8_t in C++20 and stay UTF-8 whatever encoding plain literals use; the cast
// lets them be used as std::string.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A GBK character whose trail byte is a backslash.
const std::string kTrailBackslash = "\x95\x5C";

// The expected parts are borrowed pointers, so their text must outlive the case, as literals and
// kTrailBackslash do.
struct SplitCase {
  std::string path;
  const char* drive;
  const char* dir;
  const char* fname;
  const char* ext;
};

TEST(SplitPath, PartsOfTypicalPaths) {
  // The extension starts at the last dot, so x.tar.gz gives x.tar and .gz, and a dot within a
  // folder name does not count.
  const SplitCase cases[] = {
      {"C:\\a\\b.txt", "C:", "\\a\\", "b", ".txt"},
      {"/opt/mj/Qorv.ini", "", "/opt/mj/", "Qorv", ".ini"},
      {"skins\\skin1/skin.ini", "", "skins\\skin1/", "skin", ".ini"},
      {"x.tar.gz", "", "", "x.tar", ".gz"},
      {"dir.d\\file", "", "dir.d\\", "file", ""},
      {"folder\\", "", "folder\\", "", ""},
      {"", "", "", "", ""},
      {"res\\" + kTrailBackslash + ".wav", "", "res\\", kTrailBackslash.c_str(), ".wav"},
  };
  for (const auto& c : cases) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(c.path.c_str(), drive, dir, fname, ext);
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(fname, c.fname) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
  }
}

TEST(SplitPath, LongPartsAreCutToTheirBuffersOnCharacterBoundaries) {
  std::string name;
  for (int i = 0; i < 200; ++i) name += "\xD6\xD0";  // 400 bytes of double-byte characters
  std::string path = "/d/" + name + ".ext";
  char fname[_MAX_FNAME];
  _splitpath(path.c_str(), nullptr, nullptr, fname, nullptr);
  EXPECT_EQ(std::string(fname), name.substr(0, 254));  // 127 whole characters, not 255 bytes
}

TEST(MakePath, JoinsWithMissingSeparatorsAndDot) {
  char path[_MAX_PATH];
  _makepath(path, "C", "\\a", "b", "txt");
  EXPECT_STREQ(path, "C:\\a\\b.txt");
  // The folder ends in a separator and the extension has its dot, so neither is added again.
  _makepath(path, nullptr, "/opt/mj/", "Qorv", ".ini");
  EXPECT_STREQ(path, "/opt/mj/Qorv.ini");
  std::string dir = "d\\" + kTrailBackslash;  // ends in a character, not a separator
  _makepath(path, "", dir.c_str(), "f", "");
  EXPECT_EQ(std::string(path), dir + "\\f");
}

TEST(ResolveFilePath, BackslashesAndOtherCaseFindTheFile) {
  TempFolder tmp;
  std::string real = tmp.Write("Skins/Skin1/SKIN.INI", "x");
  EXPECT_EQ(ResolveFilePath(tmp.path() + "\\skins\\skin1\\skin.ini"), real);
  EXPECT_EQ(ResolveFilePath(tmp.path() + "/Skins/Skin1/SKIN.INI"), real);
  // The missing rest is kept as written, below the found folders.
  EXPECT_EQ(ResolveFilePath(tmp.path() + "\\SKINS\\New\\a.ini"), tmp.path() + "/Skins/New/a.ini");
  EXPECT_EQ(ResolveFilePath(tmp.path() + "\\skins\\"), tmp.path() + "/Skins/");
  EXPECT_EQ(ResolveFilePath(""), "");
  EXPECT_EQ(ResolveFilePath(static_cast<const char*>(nullptr)), "");
}

TEST(ResolveFilePath, ExactNameWinsOverOtherCase) {
  TempFolder tmp;
  tmp.Write("a.ini", "lower");
  tmp.Write("A.ini", "upper");
  EXPECT_EQ(ResolveFilePath(tmp.path() + "/a.ini"), tmp.path() + "/a.ini");
  EXPECT_EQ(ResolveFilePath(tmp.path() + "/A.ini"), tmp.path() + "/A.ini");
  // Neither name fits exactly and both fit without case; A is 0x41 and a is 0x61, so A.ini comes
  // first.
  EXPECT_EQ(ResolveFilePath(tmp.path() + "/a.INI"), tmp.path() + "/A.ini");  // first in byte order
}

TEST(ResolveFilePath, GbkNamesMeetUtf8Files) {
  TempFolder tmp;
  std::string real = tmp.Write(Utf8(u8"皮肤/Skin.ini"), "x");
  EXPECT_EQ(ResolveFilePath(tmp.path() + "\\皮肤\\skin.ini"), real);

  // A double-byte character ending in 0x5C stays one name.
  std::string utf8_name = GbkToUtf8(kTrailBackslash);
  ASSERT_EQ(utf8_name.find('?'), std::string::npos);
  std::string trail = tmp.Write(utf8_name + ".wav", "x");
  EXPECT_EQ(ResolveFilePath(tmp.path() + "\\" + kTrailBackslash + ".wav"), trail);
  EXPECT_EQ(ToProgramPath(tmp.path() + "/" + utf8_name), tmp.path() + "/" + kTrailBackslash);
}

TEST(ResolveFilePath, RelativePathsStayRelative) {
  EXPECT_EQ(ResolveFilePath("no_such_dir\\x.ini"), "no_such_dir/x.ini");
}

TEST(ToProgramPath, BytesThatAreNotUtf8PassUnchanged) {
  // 0xD6 would open a two-byte UTF-8 sequence, but 0xD0 cannot continue one.
  std::string raw = "/d/\xD6\xD0";  // GBK bytes on disk, not UTF-8
  EXPECT_EQ(ToProgramPath(raw), raw);
  EXPECT_EQ(ToProgramPath(Utf8(u8"/d/中")), "/d/中");
}

}  // namespace
