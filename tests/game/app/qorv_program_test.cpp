// The qorv program as the hall starts it, against the stand-in server with
// three bots on loopback: it logs in, sits, is dealt a hand, plays it on
// its own and reports it; the main window's panes stand where the screen
// size puts them; a server that goes away mid-hand ends it with the lost
// connection's text and the hall hears of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/frame/ad_combat_info_view.h"
#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/table_relay.h"
#include "peers/gameserver/table/seat_table.h"
#include "peers/gameserver/table/table_script.h"
#include "platform/core/gbk.h"
#include "platform/core/time.h"
#include "support/pace.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"
#include "support/wait_for_file.h"
#include "tests/game/app/program_table.h"
#include "tests/game/support/png_reader.h"

namespace {

using qorv_test::PngPicture;
using qorv_test::Rgb;

using qorv_test::kOwnChoiceHand;
using qorv_test::kOwnTurnHand;
using qorv_test::kQuickHand;
using qorv_test::kStartRequest;

// Once its window is up, a program that plays unattended presses start
// well within this on a quiet machine.
constexpr uint32_t kStartPressMs = 10000;
// From its start to its first throw of a hand played unattended.
constexpr uint32_t kFirstThrowMs = 30000;

constexpr const char* kWeightsIni = "[AI]\r\nweight_Jiang=7\r\nweight_Shun=120\r\n";

// Chair 2 makes a kong on chair 1's 4万 (3) and chair 3, waiting on 1万 or
// 4万 with its 2万 3万, robs it. Chair 1 throws its odd 1条 (63), then the
// 4万 it draws; chairs 3 and 2 throw the 9万 and 1条 they draw. The own
// chair holds honours only, so nothing it throws is claimed. Chair 3 holds a
// wild tile (121) and has thrown, so the robbing earns no other item.
constexpr const char* kRobbedKongHand = R"(
hand
banker 1
dice 2 5
wild 114
chair 1 57 58 59 91 92 93 6 15 24 80 89 62 71 63
chair 0 108 109 110 111 112 113 115 116 117 118 119 120 129
chair 2 12 21 30 73 74 75 77 78 79 42 51 60 17
chair 3 1 2 36 37 38 40 41 121 72 81 90 76 85
draws 35 26 45 3
)";

class QorvProgram : public ::testing::Test {
 protected:
  static constexpr uint32_t kThrowRequest = 221080;
  static constexpr size_t kThrownTileAt = 104;

  void Open(const char* script, int32_t bots = 3) {
    shots_dir = qorv_test::ProgramShotFolder(shots);
    if (!script) {
      // No table: the server relays what the clients say to each other.
      server.AddModule(std::make_unique<gameserver::TableRelay>(server));
      ASSERT_TRUE(server.Start(0));
      return;
    }
    gameserver::SeatTable::Settings settings;
    settings.bots = bots;
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server, script, settings));
  }
  void TearDown() override { server.Stop(); }

  // Each wait for the hall's output lasts at most `wait_ms`.
  std::unique_ptr<testsupport::PipedProgram> StartHall(std::vector<std::string> env, int chair = 0,
                                                       uint32_t wait_ms = 30000) {
    env.push_back("QORV_SHOTS=" + shots_dir);
    return std::make_unique<testsupport::PipedProgram>(
        MJ_HALL_PROGRAM, qorv_test::HallArgs(server.port(), uint32_t(1001 + chair), chair), env, wait_ms);
  }

  // The hall's copy of the program's lines: "hand K: ..." lines come from the client.
  static std::vector<std::vector<long>> HandLines(const std::string& seen) {
    std::vector<std::vector<long>> hands;
    std::istringstream in(seen);
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find("hand ");
      if (at == std::string::npos || line.find(" points ") == std::string::npos) continue;
      std::istringstream words(line.substr(at));
      std::string word;
      std::vector<long> numbers;
      while (words >> word) {
        char* end = nullptr;
        const long n = std::strtol(word.c_str(), &end, 10);
        if (end && end != word.c_str() && (*end == '\0' || *end == ':')) numbers.push_back(n);
      }
      hands.push_back(numbers);
    }
    return hands;
  }

  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The table pane is `table_width` wide; right of it, past the splitter's
  // bar, the right column's tally pane shows its tab strip near the top.
  static void ExpectLayout(const PngPicture& shot, int table_width) {
    const uint32_t strip = Rgb(CAdCombatInfoView::kStripColour);
    const uint32_t active = Rgb(CAdCombatInfoView::kActiveTabColour);
    const uint32_t inactive = Rgb(CAdCombatInfoView::kInactiveTabColour);
    const int column = table_width + 2;
    std::vector<int> strip_rows;
    for (int y = 0; y < 160; ++y)
      if (shot.Count(column, y, shot.width, y + 1, strip) >= 10) strip_rows.push_back(y);
    ASSERT_GE(strip_rows.size(), 10u) << "no tab strip at the column's top";
    const int y = strip_rows[strip_rows.size() / 2];
    EXPECT_EQ(shot.At(column + 3, y), strip) << "the strip starts right of the bar";
    EXPECT_NE(shot.At(table_width - 2, y), strip) << "the table pane reaches " << table_width;
    // The two tabs, each some hundreds of pixels, in the strip's rows.
    const int top = strip_rows.front(), bottom = strip_rows.back() + 1;
    EXPECT_GT(shot.Count(column, top, shot.width, bottom, active), 200) << "the shown tab";
    EXPECT_GT(shot.Count(column, top, shot.width, bottom, inactive), 200) << "the other tab";
    // The table was painted before the picture was taken: not left black.
    const int table_area = (table_width - 2) * shot.height;
    EXPECT_LT(shot.Count(0, 0, table_width - 2, shot.height, 0x000000), table_area / 10) << "an unpainted table";
  }



  gameserver::GameServer server;
  TempFolder shots;
  std::string shots_dir;
};

TEST_F(QorvProgram, LogsInSitsPlaysAnUnattendedHandAndReportsIt) {
  ASSERT_NO_FATAL_FAILURE(Open(kQuickHand));
  auto hall = StartHall({"QORV_AUTOPLAY_HANDS=1"});
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(hall->WaitForLine("sent table information")) << hall->Seen();
  gameserver::Request start;
  ASSERT_TRUE(server.WaitForRequest(kStartRequest, int(testsupport::Pace().Ms(kStartPressMs)), &start));
  ASSERT_GE(start.body.size(), 16u);
  EXPECT_EQ(LoadLe32(start.body.data()), 1001u);
  EXPECT_EQ(LoadLe32(start.body.data() + 12), 0u) << "seated at chair 0";
  ASSERT_TRUE(hall->WaitForLine("client exited with code 0")) << hall->Seen();

  const auto hands = HandLines(hall->Seen());
  ASSERT_EQ(hands.size(), 1u) << hall->Seen();
  // hand, own points, four points, four silver amounts, the tally's columns.
  ASSERT_EQ(hands[0].size(), 11u) << hall->Seen();
  EXPECT_EQ(hands[0][0], 1);
  EXPECT_EQ(hands[0][1], hands[0][2]) << "the own score is chair 0's";
  EXPECT_EQ(hands[0][2] + hands[0][3] + hands[0][4] + hands[0][5], 0) << "points sum to zero";
  EXPECT_EQ(hands[0][6] + hands[0][7] + hands[0][8] + hands[0][9], 0) << "silver sums to zero";
  EXPECT_GT(hands[0][3], 0) << "chair 1 won";
  EXPECT_EQ(hands[0][10], 1) << "the tally has the hand's column";

  EXPECT_TRUE(std::filesystem::exists(shots_dir + "/deal-1.png"));
  PngPicture result;
  ASSERT_TRUE(result.Load(shots_dir + "/result-1.png"));
  ASSERT_EQ(result.width, 1024);
  ExpectLayout(result, 14 * 1024 / 18);
}

// The program in a folder of its own, whose Qorv.ini names the skins, turns
// the music on and changes the automatic play's weights: the table is
// dressed in the first skin, the own throw follows the weights, and the
// table's keys are saved when the program ends.
TEST_F(QorvProgram, ItsIniDressesTheTableGuidesTheAutomaticPlayAndKeepsWhatTheTableSaves) {
  namespace fs = std::filesystem;
  ASSERT_NO_FATAL_FAILURE(Open(kOwnChoiceHand));
  TempFolder folder;
  const fs::path program = fs::path(folder.path()) / "program";
  fs::create_directories(program);
  qorv_test::MakeProgramFolder(program);
  std::ofstream(program / "Qorv.ini", std::ios::binary)
      << "[SKIN]\r\nStyle0=Night\r\nStyle1=Jade\r\nStyle2=Classic\r\n[GAMESET]\r\nMusic=1\r\n" << kWeightsIni;
  auto hall = StartHall({"QORV_AUTOPLAY_HANDS=1", "MJ_MODULE_DIR=" + program.string()});
  ASSERT_TRUE(hall->Started());
  gameserver::Request thrown;
  ASSERT_TRUE(server.WaitForRequest(kThrowRequest, int(testsupport::Pace().Ms(kFirstThrowMs)), &thrown))
      << hall->Seen();
  ASSERT_GE(thrown.body.size(), kThrownTileAt + 4);
  const int32_t tile = int32_t(LoadLe32(thrown.body.data() + kThrownTileAt));
  EXPECT_TRUE(tile == 8 || tile == 26) << "a 9万, as the ini's weights choose: " << tile;
  ASSERT_TRUE(hall->WaitForLine("client exited with code 0")) << hall->Seen();

  // The first skin's dark blue cloth, right of the left seat's hand.
  PngPicture deal;
  ASSERT_TRUE(deal.Load(shots_dir + "/deal-1.png"));
  constexpr uint32_t kNightCloth = 0x222448, kNightPattern = 0x2C305A;
  const int cloth = deal.Count(100, 150, 180, 200, kNightCloth) + deal.Count(100, 150, 180, 200, kNightPattern);
  EXPECT_GT(cloth, 80 * 50 * 9 / 10) << "the Night skin's cloth";
  std::ifstream in(program / "Qorv.ini", std::ios::binary);
  const std::string ini((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(ini.find("Default=0"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Music=1"), std::string::npos) << "the music played until the end: " << ini;
  // The framework wears its own skin, and keeps it for the next start.
  EXPECT_NE(ini.find("skins\\skin1\\skin.ini"), std::string::npos) << ini;
}

// A kong made on a discard may be robbed: the robber wins on the kong's tile,
// the discarder pays, and the dialog lists 拉杠 with its factor (the basic
// win is never listed) and marks the winner and the discarder.
TEST_F(QorvProgram, AKongMadeOnADiscardIsRobbedAndTheDialogListsTheRobbing) {
  ASSERT_NO_FATAL_FAILURE(Open(kRobbedKongHand));
  // The own seat's automatic play takes its turn at its own pace: the hand
  // lasts some 15 seconds, twice that under the sanitizers.
  auto hall = StartHall({"QORV_AUTOPLAY_HANDS=1"}, 0, 90000);
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(hall->WaitForLine("client exited with code 0")) << hall->Seen();

  const auto hands = HandLines(hall->Seen());
  ASSERT_EQ(hands.size(), 1u) << hall->Seen();
  ASSERT_EQ(hands[0].size(), 11u) << hall->Seen();
  const long* points = &hands[0][2];
  EXPECT_EQ(points[0], 0);
  EXPECT_EQ(points[2], 0) << "the konger pays nothing";
  EXPECT_GT(points[3], 0) << "chair 3 robbed the kong";
  EXPECT_EQ(points[1], -points[3]) << "the discarder of the kong's tile pays";

  // The report is UTF-8; these literals are the program's GBK.
  const std::string dialog = ReadText(shots_dir + "/result-1-dialog.json");
  const auto has = [&dialog](const std::string& gbk) { return dialog.find(GbkToUtf8(gbk)) != std::string::npos; };
  EXPECT_TRUE(has("\"items\":[[\"拉杠\",\"*2\"],[\"总计\",\"2番\"]]")) << dialog;
  // The rows: name, silver, points, mark; the banker is chair 1.
  const auto figure = [](long value) {
    char text[32];
    snprintf(text, sizeof text, "%2ld分", value);
    return std::string(text);
  };
  EXPECT_TRUE(has("[\"玩家2(庄)\",\"")) << dialog;
  EXPECT_TRUE(has("\"" + figure(points[1]) + "\",\"放冲\"]")) << dialog;
  EXPECT_TRUE(has("[\"玩家4\",\"")) << dialog;
  EXPECT_TRUE(has("\"" + figure(points[3]) + "\",\"胡\"]")) << dialog;
}

TEST_F(QorvProgram, ASmallScreenLeavesTheRightColumn150Pixels) {
  ASSERT_NO_FATAL_FAILURE(Open(kQuickHand));
  auto hall = StartHall({"QORV_AUTOPLAY_HANDS=1", "QORV_SCREEN=800x600"});
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(hall->WaitForLine("client exited with code 0")) << hall->Seen();
  PngPicture result;
  ASSERT_TRUE(result.Load(shots_dir + "/result-1.png"));
  ASSERT_EQ(result.width, 800);
  ExpectLayout(result, 800 - 150);
}

TEST_F(QorvProgram, ALostServerEndsTheClientWithItsTextAndTellsTheHall) {
  ASSERT_NO_FATAL_FAILURE(Open(kOwnTurnHand));
  const std::string log_path = std::string(MJ_ASSET_DIR) + "/Game" + [] {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char day[16];
    snprintf(day, sizeof day, "%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    return std::string(day);
  }() + ".log";
  std::error_code ignored;
  const auto log_before = std::filesystem::exists(log_path) ? std::filesystem::file_size(log_path, ignored) : 0;

  // The client starts the hand itself and plays on its own (slowly: the
  // own turn waits for the clock), so the hand still runs when the server goes.
  auto hall = StartHall({"QORV_AUTOPLAY_HANDS=3"});
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(hall->WaitForLine("sent table information")) << hall->Seen();
  // The deal's picture is saved at the first throw after the deal was shown.
  ASSERT_TRUE(testsupport::WaitForFile(shots_dir, "deal-1.png", 40000)) << hall->Seen();
  server.Stop();

  // The lost-connection box runs out by itself; then the client leaves.
  ASSERT_TRUE(hall->WaitForLine("status kind ")) << hall->Seen();
  const std::string seen = hall->Seen();
  EXPECT_NE(seen.find("user 1001 table 0 chair 0"), std::string::npos) << seen;
  const size_t status = seen.find("status kind ");
  const size_t lost = seen.find(" lost ", status);
  ASSERT_NE(lost, std::string::npos) << seen;
  // While the turn clock runs the hall is told the client was lost in a
  // game, and the player is told to come back to the room; otherwise the
  // plain lost-connection text.
  const bool in_game = seen.compare(lost, 8, " lost 0 ") != 0;
  EXPECT_EQ(seen.compare(status, 17, in_game ? "status kind 5: wi" : "status kind 2: wi"), 0) << seen;
  ASSERT_TRUE(hall->WaitForLine("client exited with code")) << hall->Seen();
  EXPECT_NE(hall->Seen().find("client exited with code 3:"), std::string::npos) << hall->Seen();

  std::ifstream log(log_path, std::ios::binary);
  log.seekg(std::streamoff(log_before));
  const std::string written((std::istreambuf_iterator<char>(log)), {});
  if (in_game) {
    EXPECT_NE(written.find("断线了！请尽快重入房间续玩。"), std::string::npos);
    EXPECT_NE(written.find("您的位置【"), std::string::npos);
  } else {
    EXPECT_NE(written.find("与服务器连接断开。"), std::string::npos);
  }
}

TEST_F(QorvProgram, APlayerWhoLeavesAStartedGameEndsItForTheOtherClient) {
  // Two clients at one table of a server that only relays: both press
  // start, then the first leaves the started game; nothing else is sent.
  ASSERT_NO_FATAL_FAILURE(Open(nullptr));
  auto first = StartHall({"QORV_AUTOPLAY_HANDS=5"}, 0);
  auto second = StartHall({"QORV_AUTOPLAY_HANDS=5"}, 1);
  ASSERT_TRUE(first->Started() && second->Started());
  // Both are seated (each hall hears of its program's window once it is up,
  // however slow the start) and started; the first leaves.
  ASSERT_TRUE(first->WaitForLine("sent table information")) << first->Seen();
  ASSERT_TRUE(second->WaitForLine("sent table information")) << second->Seen();
  const testsupport::Pace pace;
  ASSERT_TRUE(server.WaitForRequest(kStartRequest, int(pace.Ms(kStartPressMs))));
  ASSERT_TRUE(server.WaitForRequest(kStartRequest, int(pace.Ms(kStartPressMs))));
  ASSERT_TRUE(first->Say("close"));
  ASSERT_TRUE(first->WaitForLine("client exited with code 0")) << first->Seen();
  gameserver::Request leave;
  ASSERT_TRUE(server.WaitForRequest(201120, 3000, &leave));
  EXPECT_EQ(LoadLe32(leave.body.data()), 1001u);

  // The second is told the game ended; its box runs out and it leaves too.
  ASSERT_TRUE(second->WaitForLine("status kind 2: window ")) << second->Seen();
  EXPECT_NE(second->Seen().find("user 1002 table 0 chair 1"), std::string::npos) << second->Seen();
  ASSERT_TRUE(second->WaitForLine("client exited with code 0")) << second->Seen();
}

}  // namespace
