/*
 * Checks how command lines are split and how programs and web addresses are launched as on
 * Windows. The launch tests run small shell scripts from a TempFolder, which leave what they were
 * given in files beside themselves for the tests to read. Programs go through Run, which waits for
 * the exit; an opener started by ShellExecute may still be running when the call returns, so the
 * test of a successful one waits for its file.
 */
#include "platform/core/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/command_line.h"
#include "platform/core/shell_execute.h"
#include "support/temp_folder.h"

namespace {

// Backslashes are special only in front of a quote: each two give one, and an odd one left makes
// the quote literal. Three before a quote thus give a backslash and a quote, four give two
// backslashes and a quote that opens a group.
TEST(SplitCommandLine, WindowsRules) {
  struct Case {
    std::string line;
    bool first_is_program;
    std::vector<std::string> args;
  } cases[] = {
      {R"("abc" d e)", false, {"abc", "d", "e"}},
      {R"(a\\\b d"e f"g h)", false, {R"(a\\\b)", "de fg", "h"}},
      {R"(a\\\"b c d)", false, {R"(a\"b)", "c", "d"}},
      {R"(a\\\\"b c" d e)", false, {R"(a\\b c)", "d", "e"}},
      {R"("a""b" c)", false, {R"(a"b)", "c"}},
      {"  \t ", false, {}},
      {R"("" x)", false, {"", "x"}},
      {"\"\x95\x5C\" \"x y\"", false, {"\x95\x5C", "x y"}},  // trail byte 0x5C escapes nothing
      {R"("C:\Program Files\hall.exe" "3|h|1|my title|21394")", true,
       {R"(C:\Program Files\hall.exe)", "3|h|1|my title|21394"}},
      {R"(C:\a\b.exe x\"y)", true, {R"(C:\a\b.exe)", R"(x"y)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line, c.first_is_program), c.args) << c.line;
}

// A helper program that writes each argument, in brackets, beside itself.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The exit code 7 tells a finished run from the 0 that Run returns for a failed launch. The
    // descriptors are listed one number to a line.
    script_ = tmp_.Write("hall", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"${0%/*}/args.txt\"\n"
                                 "for f in /proc/$$/fd/*; do echo \"${f##*/}\"; done > \"${0%/*}/fds.txt\"\n"
                                 "exit 7\n");
    // A script needs the execute bit to be launched.
    chmod(script_.c_str(), 0755);
  }
  // Runs and waits for the child; returns its exit code.
  DWORD Run(const char* application, std::string command_line, BOOL inherit = FALSE) {
    PROCESS_INFORMATION info;
    STARTUPINFO startup;
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    EXPECT_TRUE(CreateProcess(application, command_line.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr,
                              &startup, &info))
        << GetLastError();
    // The expectation above does not stop the test, so a failed launch leaves here without using a
    // null handle.
    if (!info.hProcess) return 0;
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(info.dwProcessId, info.dwThreadId);
    EXPECT_TRUE(CloseHandle(info.hThread));
    EXPECT_TRUE(CloseHandle(info.hProcess));
    return code;
  }
  TempFolder tmp_;
  std::string script_;
};

TEST_F(ProcessTest, QuotedLaunchRecordArrivesAsOneArgument) {
  // The application is named apart and the line's first token is not its path, so that token
  // counts as an argument; the quotes keep the blank and go away.
  EXPECT_EQ(Run(script_.c_str(), "\"3|host|1|my title|21394\""), 7u);
  EXPECT_EQ(tmp_.Read("args.txt"), "[3|host|1|my title|21394]\n");
}

TEST_F(ProcessTest, ProgramPathFirstIsNotAnArgument) {
  // As the framework starts itself: program path, a blank, the arguments.
  EXPECT_EQ(Run(script_.c_str(), script_ + " a\\\\\"b c\""), 7u);
  // In the line, two backslashes stand before the quote: they become one, and the quote groups b c
  // with it.
  EXPECT_EQ(tmp_.Read("args.txt"), "[a\\b c]\n");
  // No application: the first token is the program, in any case, with ".exe".
  std::string program = tmp_.path() + "\\HALL.exe";
  EXPECT_EQ(Run(nullptr, "\"" + program + "\" x"), 7u);
  EXPECT_EQ(tmp_.Read("args.txt"), "[x]\n");
}

TEST_F(ProcessTest, OurFilesStayHereUnlessInherited) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);  // not close-on-exec
  // Searched for with a line break on both sides, so descriptor 5 is not found within 15.
  const std::string fd = std::to_string(pipe_fds[1]) + "\n";
  Run(script_.c_str(), "");
  EXPECT_EQ(tmp_.Read("fds.txt").find("\n" + fd), std::string::npos);
  Run(script_.c_str(), "", TRUE);
  EXPECT_NE(tmp_.Read("fds.txt").find("\n" + fd), std::string::npos);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST_F(ProcessTest, Failures) {
  PROCESS_INFORMATION info;
  STARTUPINFO startup;
  std::string line = tmp_.path() + "/missing.exe x";
  EXPECT_FALSE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(info.hProcess, nullptr);
  char empty[] = "";
  EXPECT_FALSE(CreateProcess(nullptr, empty, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  DWORD code = 0;
  EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
}

// Polls for about five seconds at most, 500 tries 10 ms apart, and looks once more at the end.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) {
    usleep(10000);
  }
  return std::filesystem::exists(path);
}

TEST_F(ProcessTest, ShellExecuteHandsTheAddressToTheOpener) {
  const std::string good = tmp_.Write("opener", "#!/bin/sh\nprintf '[%s]\\n' \"$@\" > \"${0%/*}/opened.txt\"\n");
  chmod(good.c_str(), 0755);
  EnvVar opener("MJ_SHELL_OPEN", good);
  HINSTANCE result = ShellExecute(nullptr, "open", "iexplore", "http://127.0.0.1/advert/window/1/qv.htm", nullptr, 1);
  // ShellExecute returns a number in place of a handle: above 32 is success, the rest are error
  // codes.
  EXPECT_GT(reinterpret_cast<intptr_t>(result), 32);
  ASSERT_TRUE(WaitForFile(tmp_.path() + "/opened.txt"));
  EXPECT_EQ(tmp_.Read("opened.txt"), "[http://127.0.0.1/advert/window/1/qv.htm]\n");
}

// An opener that ends with an error at once (xdg-open without a browser)
// has not opened the address: the call says the opener failed, which is
// not the same as having none.
TEST_F(ProcessTest, ShellExecuteTellsAnOpenerThatFails) {
  EnvVar opener("MJ_SHELL_OPEN", script_);  // exits 7
  HINSTANCE result = ShellExecute(nullptr, "open", "iexplore", "http://127.0.0.1/rules/qorv.html", nullptr, 1);
  EXPECT_EQ(reinterpret_cast<intptr_t>(result), SE_ERR_DDEFAIL);
  EXPECT_EQ(tmp_.Read("args.txt"), "[http://127.0.0.1/rules/qorv.html]\n") << "the opener was asked";
}

TEST_F(ProcessTest, ShellExecuteRefusesOptionsAndWorksWithoutOpener) {
  EnvVar opener("MJ_SHELL_OPEN", script_);
  // An address that starts with a dash could be read by the opener as an option, so it is refused
  // before the opener runs.
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", "iexplore", "--help", nullptr, 1)),
            SE_ERR_ACCESSDENIED);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", nullptr, nullptr, nullptr, 1)), SE_ERR_FNF);
  EnvVar none("MJ_SHELL_OPEN", "");
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", "http://127.0.0.1/", nullptr, nullptr, 1)),
            SE_ERR_NOASSOC);
  EnvVar missing("MJ_SHELL_OPEN", tmp_.path() + "/no-such-opener");
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", "http://127.0.0.1/", nullptr, nullptr, 1)),
            SE_ERR_NOASSOC);
  // script_ writes args.txt whenever it runs, so its absence shows that none of the calls above
  // started it.
  EXPECT_FALSE(tmp_.Exists("args.txt"));
}

}  // namespace
