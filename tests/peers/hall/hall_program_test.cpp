// The hall program as ./run and the end-to-end tests use it: started with
// its options, scripted on standard input, read on standard output.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/profile.h"
#include "platform/core/time.h"
#include "support/loopback.h"
#include "support/pace.h"
#include "support/piped_program.h"
#include "support/temp_folder.h"

namespace {

// Each wait for a hall's line, in the plain build on a quiet machine;
// longer at a slower run's pace.
constexpr uint32_t kLineWaitMs = 10000;

struct HallProgram : testsupport::PipedProgram {
  explicit HallProgram(std::vector<std::string> args, std::vector<std::string> env = {},
                       uint32_t wait_ms = testsupport::Pace().Ms(kLineWaitMs))
      : PipedProgram(MJ_HALL_PROGRAM, std::move(args), std::move(env), wait_ms) {}
};

// The program's options and output are UTF-8, whatever this file is compiled to.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Whether a hall's output names `user` ("user N", "watcher N"): his digits
// may also stand inside a window handle, a process id or a port.
bool NamesUser(const std::string& seen, uint32_t user) {
  for (const std::string& name : {"user " + std::to_string(user), "watcher " + std::to_string(user)}) {
    for (size_t at = seen.find(name); at != std::string::npos; at = seen.find(name, at + 1)) {
      const size_t end = at + name.size();
      if (end == seen.size() || !std::isdigit(static_cast<unsigned char>(seen[end]))) return true;
    }
  }
  return false;
}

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

// From a hall's start to its client's table, in the plain build on a quiet
// machine.
constexpr uint64_t kQuietTableMs = 60;

// The halls of one table tell each other who is there, as the platform's
// hall server does: a watcher who comes is sent to the seated player's
// client, one already there is in a later player's table information, a
// watcher of another table is nobody's business, and one who goes leaves
// the halls' tables.
TEST(HallProgram, TheHallsOfATableTellTheirClientsWhoWatches) {
  // A table of this test's own: its server's port is one this process
  // holds while its halls run, so no other run's table is there.
  const testsupport::Listener server;
  const std::string port = std::to_string(server.port);
  testsupport::Pace pace;
  auto hall = [&](std::vector<std::string> more) {
    std::vector<std::string> args = {"--once", "--client", MJ_HALL_CLIENT_PEER, "--no-web", "--port", port};
    args.insert(args.end(), more.begin(), more.end());
    return std::make_unique<HallProgram>(std::move(args), std::vector<std::string>{}, pace.Ms(kLineWaitMs));
  };
  auto seen = [&](HallProgram& h, const std::string& line) { return h.WaitForLine(line, pace.Ms(kLineWaitMs)); };
  const ULONGLONG started = GetTickCount64();
  auto player = hall({"--user", "1001", "--table", "4", "--chair", "0"});
  ASSERT_TRUE(seen(*player, "sent table information (4 players, 0 watchers): answered 1")) << player->Seen();
  pace.Note(GetTickCount64() - started, kQuietTableMs);
  pace.Print("the player's table");
  auto elsewhere = hall({"--user", "3001", "--table", "5", "--chair", "0", "--watch"});
  ASSERT_TRUE(seen(*elsewhere, "told the table's halls of user 3001")) << elsewhere->Seen();
  auto watcher = hall({"--user", "2001", "--table", "4", "--chair", "0", "--watch", "--name", "Kibitzer"});
  ASSERT_TRUE(seen(*player, "table news from hall ")) << player->Seen();
  ASSERT_TRUE(seen(*player, "sent watcher 2001 joined: answered 2001")) << player->Seen();
  // He is at the player's table: the client's ask to show him is answered.
  ASSERT_TRUE(seen(*player, "sent player detail of user 2001: answered 2001")) << player->Seen();
  EXPECT_NE(player->Seen().find("user 2001 (Kibitzer) watches chair 0"), std::string::npos) << player->Seen();

  auto later = hall({"--user", "1002", "--table", "4", "--chair", "1"});
  ASSERT_TRUE(seen(*later, "sent table information (4 players, 1 watchers): answered 1")) << later->Seen();
  EXPECT_FALSE(NamesUser(player->Seen(), 3001)) << player->Seen();
  EXPECT_FALSE(NamesUser(later->Seen(), 3001)) << later->Seen();

  // A hall closes the client's window once the client has named it.
  for (auto* h : {watcher.get(), elsewhere.get()}) ASSERT_TRUE(seen(*h, "game window ")) << h->Seen();
  ASSERT_TRUE(watcher->Say("close"));
  ASSERT_TRUE(seen(*watcher, "hall closed")) << watcher->Seen();
  ASSERT_TRUE(seen(*player, "user 2001 (Kibitzer) left chair 0")) << player->Seen();
  ASSERT_TRUE(player->Say("detail 2001"));
  ASSERT_TRUE(seen(*player, "no detail for user 2001: not at the table")) << player->Seen();
  for (auto* h : {player.get(), later.get(), elsewhere.get()}) {
    ASSERT_TRUE(h->Say("close"));
    EXPECT_EQ(h->ExitCode(), 0) << h->Seen();
  }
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
