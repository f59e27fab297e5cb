/*
 * Exercises the Windows search for files by pattern against real folders, and the pattern matcher
 * by itself. A search runs from FindFirstFile through FindNextFile to FindClose, and the reason
 * for a failed step is read from GetLastError before another call can replace it. FindAll wraps
 * that run for the tests that need just the names.
 */
#include "platform/core/find_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "support/temp_folder.h"

namespace {

// Returns the names in the order found. error is written only when the search cannot start, and a
// search that starts must end with ERROR_NO_MORE_FILES, which is read before FindClose could
// change it.
std::vector<std::string> FindAll(const std::string& pattern, DWORD* error = nullptr) {
  std::vector<std::string> names;
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFile(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return names;
  }
  do {
    names.emplace_back(data.cFileName);
  } while (FindNextFile(find, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(find));
  return names;
}

TEST(MatchesFilePattern, Wildcards) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.bmp", "face.BMP", true},   {"*.bmp", "face.bmp.txt", false}, {"*.*", "noext", true},
      {"skin?.ini", "skin1.ini", true}, {"skin?.ini", "skin12.ini", false}, {"x.*", "x", true},
      {"*", ".", true},              {"a*b*c", "aXbYbZc", true},          {"a*b*c", "aXbYcZ", false},
      {"?.bmp", "中.bmp", true},     {"??.bmp", "中.bmp", false},         {"中*", "中文", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesFilePattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

// Case is ignored in the order: by plain byte values Sub would come before b.bmp.
TEST(FindFirstFile, ListsMatchesInNameOrder) {
  TempFolder tmp;
  tmp.Write("Face/b.bmp", "bb");
  tmp.Write("Face/A.BMP", "a");
  tmp.Write("Face/c.txt", "c");
  std::filesystem::create_directories(tmp.path() + "/Face/Sub");
  EXPECT_EQ(FindAll(tmp.path() + "\\face\\*.bmp"), (std::vector<std::string>{"A.BMP", "b.bmp"}));
  EXPECT_EQ(FindAll(tmp.path() + "\\face\\*.*"),
            (std::vector<std::string>{".", "..", "A.BMP", "b.bmp", "c.txt", "Sub"}));
}

TEST(FindFirstFile, FillsAttributesAndSizes) {
  TempFolder tmp;
  tmp.Write("big.bin", "");
  // 2^32 + 5 needs both size fields: the high one holds 1, the low one 5.
  std::filesystem::resize_file(tmp.path() + "/big.bin", (uint64_t(1) << 32) + 5);  // sparse
  tmp.Write("Dir/x", "");
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFile((tmp.path() + "\\BIG.bin").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "big.bin");
  EXPECT_EQ(data.nFileSizeHigh, 1u);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(FindNextFile(find, &data));
  EXPECT_TRUE(FindClose(find));

  find = FindFirstFile((tmp.path() + "\\dir\\").c_str(), &data);  // the folder itself
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "Dir");
  EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(FindClose(find));
}

// A folder that exists without a match gives ERROR_FILE_NOT_FOUND; a missing folder gives
// ERROR_PATH_NOT_FOUND.
TEST(FindFirstFile, FailuresSayWhy) {
  TempFolder tmp;
  tmp.Write("a.txt", "");
  DWORD error = 0;
  EXPECT_TRUE(FindAll(tmp.path() + "\\*.bmp", &error).empty());
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(FindAll(tmp.path() + "\\missing\\*.bmp", &error).empty());
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(FindAll(tmp.path() + "\\b.txt", &error).empty());
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}

TEST(FindClose, RefusesUnknownAndClosedHandles) {
  TempFolder tmp;
  tmp.Write("a.txt", "");
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFile((tmp.path() + "/*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FindClose(find));
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FindNextFile(find, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

}  // namespace
