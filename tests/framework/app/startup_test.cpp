// The framework's start-up against the stand-in game server: every road
// ends with its text on the wait window, its pause, and the hall told.
#include <gtest/gtest.h>

#include <fstream>

#include "messaging/hall_messages.h"
#include "framework/support/hall_window.h"
#include "framework/support/test_game_app.h"
#include "messaging/ozl_log.h"

namespace fw_test {
namespace {

// Each test sets command_line, runs the start-up and then reads what the app, hall and server
// recorded. Members are destroyed in reverse order, so the app goes before the hall window, the
// server and the folders it uses.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start(0));
    app.channel.InitTransform();
  }
  // The communication thread stops first, then the client's connection closes, and only then does
  // the server stop. The log call also runs before the members are destroyed, while the temporary
  // folder still exists.
  void TearDown() override {
    app.StopCommThread();
    app.channel.Close();
    server.Stop();
    OzlLogInit(nullptr, OZL_LOG_CRLF);
  }
  // Builds the quoted twelve-field launch record. The values that tests read back are game 36, the
  // host, the hall window's number, user 1001, table 12, chair 2, the watching mark, the relaunch
  // mark (0 here), the title and the port.
  std::string Record(int port, int watching = 0) {
    return "\"36|127.0.0.1|7|" + std::to_string(hall.Number()) + "|9|1001|12|2|" + std::to_string(watching) +
           "|0|二人麻将|" + std::to_string(port) + "\"";
  }

  TempFolder folder;
  ProgramFolder program{folder.path()};
  gameserver::GameServer server;
  HallWindow hall;
  TestGameApp app;
};

TEST_F(StartupTest, ConnectsPassesTheVersionCheckAndHidesTheWaitText) {
  app.command_line = Record(server.port());
  ASSERT_TRUE(app.InitInstance());
  // Wait texts travel through the communication thread, so it is stopped before they are read; by
  // then it has handled every text sent earlier.
  app.StopCommThread();
  EXPECT_EQ(app.WaitTexts(), (std::vector<std::string>{"正在连接游戏服务器......", "<hide>"}));
  EXPECT_TRUE(app.pauses.empty());
  EXPECT_TRUE(hall.records.empty());
  EXPECT_EQ(app.GetGameId(), 36u);
  EXPECT_EQ(app.GetServerHost(), "127.0.0.1");
  EXPECT_EQ(app.GetHallWnd(), hall.hwnd);
  EXPECT_EQ(app.GetTableNo(), 12u);
  EXPECT_EQ(app.GetMyChair(), 2);
  EXPECT_EQ(app.GetGameTitle(), "二人麻将");
  EXPECT_EQ(app.IsRejoined(), 0);
  EXPECT_TRUE(server.WaitForRequest(201001, 3000));
}

// The socket's worker thread must not outlive the exit: left to the
// process's static destructors it would post into message queues that are
// already gone. The server sees the client leave when ExitInstance returns.
TEST_F(StartupTest, ExitEndsTheGameConnectionBeforeTheProgramEnds) {
  app.command_line = Record(server.port());
  ASSERT_TRUE(app.InitInstance());
  // The server must have counted the client first. Otherwise the wait for zero sessions below
  // could succeed before the connection was ever seen.
  ASSERT_TRUE(server.WaitForSessions(1, 3000));
  app.ExitInstance();
  EXPECT_FALSE(app.channel.IsConnected());
  EXPECT_TRUE(server.WaitForSessions(0, 3000)) << "the client's connection outlived its exit";
}

TEST_F(StartupTest, NoServerShowsItsTextPausesAndTellsTheHall) {
  // Starting and stopping a second server yields a port number on which nothing listens any more,
  // while the fixture's own server keeps running unused.
  gameserver::GameServer gone;
  ASSERT_TRUE(gone.Start(0));
  int port = gone.port();
  gone.Stop();
  app.command_line = Record(port);
  EXPECT_FALSE(app.InitInstance());
  app.StopCommThread();
  EXPECT_EQ(app.WaitTexts(),
            (std::vector<std::string>{"正在连接游戏服务器......", "无法连接游戏服务器，请稍后再试。"}));
  EXPECT_EQ(app.pauses, (std::vector<DWORD>{2000}));
  ASSERT_EQ(hall.records.size(), 1u);
  EXPECT_EQ(hall.records[0].first, hall_link::kHallStatus);
  const hall_link::HallStatusRecord& status = hall.records[0].second;
  EXPECT_EQ(status.Window(), 0u);
  EXPECT_EQ(status.UserId(), 1001u);
  EXPECT_EQ(status.TableNo(), 12);
  EXPECT_EQ(status.Chair(), 2);
  EXPECT_EQ(status.GameId(), 36);
  // The failure went to the day's log, opened under the name "Game" in the program folder.
  bool logged = false;
  // rfind with position 0 is a prefix test, so whatever follows "Game" in the file name does not
  // matter.
  for (const auto& e : std::filesystem::directory_iterator(folder.path()))
    logged |= e.path().filename().string().rfind("Game", 0) == 0;
  EXPECT_TRUE(logged);
}

TEST_F(StartupTest, VersionTooOldShowsItsTextAndOffersTheNewVersionToTheHall) {
  // Major version 3 is above the client's, which makes the program too old. The same pair, 3 and
  // 0, must come back in the hall's record.
  server.platform().Update([](gameserver::PlatformBehaviour& b) { b.versionReply = b.VersionReply(3, 0); });
  app.command_line = Record(server.port());
  EXPECT_FALSE(app.InitInstance());
  app.StopCommThread();
  EXPECT_EQ(app.WaitTexts(), (std::vector<std::string>{"正在连接游戏服务器......",
                                                       "您的游戏程序太旧了,必须下载新的程序才能玩游戏。"}));
  EXPECT_EQ(app.pauses, (std::vector<DWORD>{3000}));
  ASSERT_EQ(hall.records.size(), 1u);
  EXPECT_EQ(hall.records[0].second.NewerMajor(), 3);
  EXPECT_EQ(hall.records[0].second.NewerMinor(), 0);
}

// This record ends after the chair, with eight fields instead of twelve. InitInstance fails for
// both answers; only IDYES also launches the hall, from the ExePath in the ini file. Each answer
// gets a fresh app because boxes and launches accumulate.
TEST_F(StartupTest, TooShortARecordOffersTheHallAndEndsWhateverTheAnswer) {
  folder.Write("system/qmhd.ini", "[SYSTEM]\r\nExePath=/opt/hall/RariDozu\r\n");
  for (int answer : {IDYES, IDNO}) {
    TestGameApp short_app;
    short_app.command_line = "36|127.0.0.1|7|0|9|1001|12|2";
    short_app.box_answer = answer;
    EXPECT_FALSE(short_app.InitInstance());
    ASSERT_EQ(short_app.boxes.size(), 1u);
    EXPECT_EQ(short_app.boxes[0], std::string("该程序必须从游戏大厅中启动,是否启动游戏大厅？|") +
                                      std::to_string(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_EQ(short_app.launches, answer == IDYES ? std::vector<std::string>{"/opt/hall/RariDozu|"}
                                                  : std::vector<std::string>{});
    EXPECT_FALSE(short_app.GetChannel()->IsConnected());
  }
}

TEST_F(StartupTest, RelaunchStartsASeatedCopyWithTheRelaunchMarker) {
  app.command_line = Record(server.port(), 1);
  ASSERT_TRUE(app.ParseLaunchRecord());
  EXPECT_EQ(app.IsWatching(), 1);
  ASSERT_TRUE(app.RelaunchSelf());
  ASSERT_EQ(app.launches.size(), 1u);
  // A launch is kept as program, bar, arguments. Only the first bar separates the two; the later
  // ones belong to the record itself.
  std::string line = app.launches[0].substr(app.launches[0].find('|') + 1);
  auto record = hall_link::ParseLaunchRecord(line, 21394);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->watching, 0);
  EXPECT_EQ(record->relaunch, 1);
  EXPECT_NE(line.find("|0|1|二人麻将|"), std::string::npos);
  // The relaunch changes the running app's own state as well as the new command line: watching
  // goes from 1 to 0 and rejoined becomes 1.
  EXPECT_EQ(app.IsWatching(), 0);
  EXPECT_EQ(app.IsRejoined(), 1);
}

}  // namespace
}  // namespace fw_test
