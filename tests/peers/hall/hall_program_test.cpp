// The hall program as ./run and the end-to-end tests use it: started with
// its options, scripted on standard input, read on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/profile.h"
#include "support/piped_program.h"
#include "support/temp_folder.h"

namespace {

struct HallProgram : testsupport::PipedProgram {
  explicit HallProgram(std::vector<std::string> args, std::vector<std::string> env = {})
      : PipedProgram(MJ_HALL_PROGRAM, std::move(args), std::move(env)) {}
};

// The program's options and output are UTF-8, whatever this file is compiled to.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(HallProgram, LaunchesTheClientAndRunsItsScript) {
  HallProgram hall({"--once", "--client", MJ_HALL_CLIENT_PEER, "--user", "1001", "--table", "2", "--chair", "3",
                    "--port", "21500", "--title", Utf8(u8"第三桌")});
  ASSERT_TRUE(hall.Started());
  ASSERT_TRUE(hall.WaitForLine("launch record: 1|127.0.0.1|1|")) << hall.Seen();
  EXPECT_NE(hall.Seen().find("|0|1001|2|3|0|0|" + Utf8(u8"第三桌") + "|21500"), std::string::npos) << hall.Seen();
  ASSERT_TRUE(hall.WaitForLine("game window")) << hall.Seen();
  ASSERT_TRUE(hall.WaitForLine("sent table information (4 players, 0 watchers): answered 1")) << hall.Seen();
  ASSERT_TRUE(hall.WaitForLine("relay 4")) << hall.Seen();

  ASSERT_TRUE(hall.Say("watcher 3001 1"));
  ASSERT_TRUE(hall.WaitForLine("sent player detail of user 3001: answered 3001")) << hall.Seen();
  ASSERT_TRUE(hall.Say("send 4 0102"));
  ASSERT_TRUE(hall.WaitForLine("watcher joined of 2 bytes: answered 0")) << hall.Seen();
  ASSERT_TRUE(hall.Say("no such command"));
  ASSERT_TRUE(hall.WaitForLine("bad command: no such command")) << hall.Seen();

  ASSERT_TRUE(hall.Say("close"));
  ASSERT_TRUE(hall.WaitForLine("status kind 2: window ")) << hall.Seen();
  EXPECT_NE(hall.Seen().find("user 1001 table 2 chair 3 watching 0 lost 0 game 1"), std::string::npos)
      << hall.Seen();
  ASSERT_TRUE(hall.WaitForLine("client exited with code 0")) << hall.Seen();
  EXPECT_EQ(hall.ExitCode(), 0) << hall.Seen();
}

TEST(HallProgram, NamesItselfWhereAClientLooksForTheHall) {
  TempFolder config;
  HallProgram hall({"--register"}, {"XDG_CONFIG_HOME=" + config.path()});
  ASSERT_TRUE(hall.Started());
  ASSERT_TRUE(hall.WaitForLine("registered in " + config.path() + "/qiruvo/system/qmhd.ini")) << hall.Seen();
  ASSERT_TRUE(hall.Say("quit"));
  EXPECT_EQ(hall.ExitCode(), 0) << hall.Seen();
  char exe_path[MAX_PATH] = {};
  GetPrivateProfileString("SYSTEM", "ExePath", "", exe_path, sizeof exe_path,
                          (config.path() + "/qiruvo/system/qmhd.ini").c_str());
  EXPECT_STREQ(exe_path, MJ_HALL_PROGRAM);
}

TEST(HallProgram, RefusesBadOptions) {
  HallProgram hall({"--chair", "two"});
  ASSERT_TRUE(hall.Started());
  EXPECT_EQ(hall.ExitCode(), 2);
}

}  // namespace
