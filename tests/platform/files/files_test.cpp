/*
 * Checks that the Windows file calls work on the host's file system when paths use backslashes and
 * other letter case than the names on disk, and that failures are told apart by GetLastError. Each
 * test builds its files in a TempFolder under their real names and then reaches them through the
 * Windows spelling.
 */
#include "platform/core/files.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

TEST(GetFileAttributes, FolderFileAndMissing) {
  TempFolder tmp;
  tmp.Write("Data/File.txt", "abc");
  EXPECT_EQ(GetFileAttributes((tmp.path() + "\\data").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes((tmp.path() + "\\data\\").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes((tmp.path() + "\\data\\file.TXT").c_str()), FILE_ATTRIBUTE_ARCHIVE);
  // Cleared first, so the code read below can only come from the failed lookup.
  SetLastError(0);
  EXPECT_EQ(GetFileAttributes((tmp.path() + "\\data\\none.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributes(nullptr), INVALID_FILE_ATTRIBUTES);
}

TEST(CreateDirectory, CreatesOnceAndNeedsItsParent) {
  TempFolder tmp;
  std::string temp = tmp.path() + "\\temp\\";
  EXPECT_TRUE(CreateDirectory(temp.c_str(), nullptr));
  EXPECT_TRUE(tmp.Exists("temp"));
  EXPECT_FALSE(CreateDirectory(temp.c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last folder of a path is created; a does not exist, so b has no place to go.
  EXPECT_FALSE(CreateDirectory((tmp.path() + "\\a\\b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(RemoveDirectory((tmp.path() + "\\TEMP").c_str()));
  EXPECT_FALSE(tmp.Exists("temp"));
}

TEST(DeleteFile, DeletesFilesOnlyAndReportsMissing) {
  TempFolder tmp;
  tmp.Write("GameLog.ini", "x");
  tmp.Write("Folder/keep", "x");
  EXPECT_TRUE(DeleteFile((tmp.path() + "\\gamelog.ini").c_str()));
  EXPECT_FALSE(tmp.Exists("GameLog.ini"));
  EXPECT_FALSE(DeleteFile((tmp.path() + "\\gamelog.ini").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFile((tmp.path() + "\\Folder").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(tmp.Exists("Folder/keep"));
}

}  // namespace
