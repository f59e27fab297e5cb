// The qorv program, started by the hall in a program folder of its own in
// which one resource file is missing, broken or lacking what the program
// asks of it (its dialogs, its menus, its pictures, a picture of its skin):
// the player is told which file in a message box and the log keeps a line,
// the program ends at once with a failure code, and under the sanitizers it
// leaks nothing on the way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "platform/core/gbk.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "support/temp_folder.h"
#include "tests/game/app/program_table.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every log the program wrote in its folder, as UTF-8.
std::string Logs(const fs::path& folder) {
  std::string text;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".log") text += GbkToUtf8(ReadFile(entry.path()));
  return text;
}

TEST(BrokenResource, IsToldAndEndsTheStartWithAFailureCode) {
  const std::string shipped_dialogs = ReadFile(fs::path(MJ_ASSET_DIR) / "res" / "dialogs.rsrc");
  ASSERT_FALSE(shipped_dialogs.empty());
  struct Case {
    const char* what;
    fs::path file;
    std::optional<std::string> bytes;  // none: the file is not there
  } cases[] = {
      {"a dialog file with a line it cannot read", "res/dialogs.rsrc", shipped_dialogs + "dialog 1 broken\n"},
      {"a skin picture cut short", GbkToUtf8("skins/Common/确定.pps"), "pps\x05"},
      {"no dialog file", "res/dialogs.rsrc", std::nullopt},
      {"no menu file", "res/menus.rsrc", std::nullopt},
      {"no picture file", "res/pictures.rsrc", std::nullopt},
      {"a dialog file emptied", "res/dialogs.rsrc", ""},
      {"a menu file without the skin menu", "res/menus.rsrc", "menu 130\n  popup \"x\"\n    item 1901 \"y\"\n  end\nend\n"},
      {"a portrait picture the picture file names missing", "res/pictures/no_portrait.png", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gameserver::GameServer server;
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server, qorv_test::kOwnTurnHand));
    TempFolder program;
    qorv_test::MakeProgramFolder(program.path(), c.file, c.bytes);
    const std::string errors = program.path() + "/stderr.txt";
    // The client's standard error, where the headless message box shows.
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>\"$MJ_TEST_STDERR\"", MJ_HALL_PROGRAM};
    for (const std::string& arg : qorv_test::HallArgs(server.port(), 1001, 0)) args.push_back(arg);
    testsupport::PipedProgram hall("/bin/sh", args,
                                   {"MJ_MODULE_DIR=" + program.path(), "MJ_TEST_STDERR=" + errors}, 30000);
    ASSERT_TRUE(hall.Started());
    ASSERT_TRUE(hall.WaitForLine("client exited with code ")) << hall.Seen();
    EXPECT_NE(hall.Seen().find("client exited with code 1:"), std::string::npos) << hall.Seen();
    const std::string name = c.file.filename().string();
    const std::string told = ReadFile(errors);
    // The texts are the program's (GBK); what it wrote out is UTF-8.
    const size_t box = told.find(GbkToUtf8("资源:"));
    ASSERT_NE(box, std::string::npos) << told;
    EXPECT_NE(told.find(name + GbkToUtf8("未能正确的载入,请重新下载游戏!"), box), std::string::npos) << told;
    const std::string logs = Logs(program.path());
    const size_t logged = logs.find(GbkToUtf8("资源载入错误:"));
    ASSERT_NE(logged, std::string::npos) << logs;
    EXPECT_NE(logs.find(name, logged), std::string::npos) << logs;
    server.Stop();
  }
}

}  // namespace
