/*
 * Checks the calls that report or change the program's folders: its own file, the current folder,
 * the temporary folder and the system folder. Environment variables redirect three of them, so
 * those tests set one through EnvVar and compare the result. The calls differ in what they return
 * for a buffer that is too small, either the buffer's size or the size needed.
 */
#include "platform/core/folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace {

std::string ExeName() { return std::filesystem::read_symlink("/proc/self/exe").filename().string(); }

TEST(GetModuleFileName, ProgramFileAndFolderOverride) {
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileName(nullptr, buffer, MAX_PATH);
  EXPECT_EQ(std::string(buffer), std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(n, std::strlen(buffer));

  EnvVar dir("MJ_MODULE_DIR", "/opt/mj");
  n = GetModuleFileName(nullptr, buffer, MAX_PATH);
  EXPECT_EQ(std::string(buffer), "/opt/mj/" + ExeName());
}

TEST(GetModuleFileName, TooSmallBufferIsCutAndReported) {
  EnvVar dir("MJ_MODULE_DIR", "/opt/mj");
  char buffer[8];
  // Filled so that the terminator must come from the call: /opt/mj is seven characters and takes
  // all eight bytes with it.
  std::memset(buffer, 'x', sizeof buffer);
  SetLastError(0);
  EXPECT_EQ(GetModuleFileName(nullptr, buffer, sizeof buffer), sizeof buffer);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(buffer, "/opt/mj");
}

TEST(CurrentDirectory, SetThroughProgramPathAndReadBack) {
  TempFolder tmp;
  std::filesystem::create_directories(tmp.path() + "/Work");
  char old[4096];
  // The current folder belongs to the whole process, so it is kept here and put back at the end
  // for the other tests.
  ASSERT_GT(GetCurrentDirectory(sizeof old, old), 0u);

  EXPECT_TRUE(SetCurrentDirectory((tmp.path() + "\\work").c_str()));
  char now[4096];
  DWORD n = GetCurrentDirectory(sizeof now, now);
  std::string expected = std::filesystem::canonical(tmp.path() + "/Work").string();
  EXPECT_EQ(std::string(now), expected);
  EXPECT_EQ(n, expected.size());
  char small[4];
  EXPECT_EQ(GetCurrentDirectory(sizeof small, small), expected.size() + 1);  // size needed
  EXPECT_FALSE(SetCurrentDirectory((tmp.path() + "\\missing").c_str()));
  EXPECT_TRUE(SetCurrentDirectory(old));
}

TEST(GetTempPath, EndsInSeparator) {
  TempFolder tmp;
  EnvVar env("TMPDIR", tmp.path());
  char buffer[MAX_PATH];
  DWORD n = GetTempPath(MAX_PATH, buffer);
  EXPECT_EQ(std::string(buffer), tmp.path() + "/");
  EXPECT_EQ(n, tmp.path().size() + 1);
  // The size needed is the path, the added separator and the terminator.
  EXPECT_EQ(GetTempPath(2, buffer), tmp.path().size() + 2);
}

TEST(GetSystemDirectory, StandInFolderIsCreated) {
  TempFolder tmp;
  EnvVar env("MJ_SYSTEM_DIR", tmp.path() + "/win/system32/");
  char buffer[MAX_PATH];
  UINT n = GetSystemDirectory(buffer, MAX_PATH);
  // The closing slash of the setting is dropped, and both missing folders are created.
  EXPECT_EQ(std::string(buffer), tmp.path() + "/win/system32");
  EXPECT_EQ(n, std::strlen(buffer));
  EXPECT_TRUE(std::filesystem::is_directory(buffer));
}

}  // namespace
