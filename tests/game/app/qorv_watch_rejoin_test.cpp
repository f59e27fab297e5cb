// Two whole programs at one table: a watcher of chair 0 is in his player's
// list and named by the player's see-hand popup, sees that chair's hand
// face down until its player allows him to see it (never when he forbids
// it), and reads in his chat which player allowed him; and a player whose
// server went away mid-hand starts the program again once the server is
// back and finds his hand as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/protocol.h"
#include "peers/stand_in_roster.h"
#include "platform/core/gbk.h"
#include "platform/core/le_bytes.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"
#include "support/wait_for_file.h"
#include "tests/game/app/program_table.h"
#include "tests/game/support/png_reader.h"

namespace {

using qorv_test::kStartRequest;
// The watcher, as ./run has him.
constexpr uint32_t kWatcher = 2001;
constexpr const char* kWatcherName = "watcher";
// The enter record's watching flag.
constexpr size_t kEnterWatchingAt = 56;
constexpr int kWaitMs = 40000;
// What the watcher's table shows, his chat too, rewritten as it changes.
constexpr const char* kWatcherReport = "watcher-table.json";

// The own hand's area a watcher's line names: "... in L T R B".
struct Area {
  int left = 0, top = 0, right = 0, bottom = 0;
};

bool AreaOfLine(const std::string& seen, const std::string& line_start, Area& area) {
  const size_t line = seen.find(line_start);
  if (line == std::string::npos) return false;
  const size_t in = seen.find(" in ", line);
  if (in == std::string::npos || in > seen.find('\n', line)) return false;
  std::istringstream words(seen.substr(in + 4));
  return bool(words >> area.left >> area.top >> area.right >> area.bottom) && area.left < area.right &&
         area.top < area.bottom;
}

// The texts of one kind of figure ("name", "silver", "level") in a
// picture's report, row by row.
std::vector<std::string> ReportTexts(const std::string& report_path, const std::string& what) {
  std::ifstream in(report_path, std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> texts;
  const std::string start = "{\"what\":\"" + what + "\",\"text\":\"";
  for (size_t at = report.find(start); at != std::string::npos; at = report.find(start, at)) {
    at += start.size();
    texts.push_back(report.substr(at, report.find('"', at) - at));
  }
  return texts;
}

// Pixels of the faces' ivory ground in the area: a face-up tile is mostly
// ivory; a face-down one shows the skin's back, with no ivory at all.
int FacePixels(const qorv_test::PngPicture& picture, const Area& area) {
  int n = 0;
  for (int y = std::max(area.top, 0); y < std::min(area.bottom, picture.height); ++y)
    for (int x = std::max(area.left, 0); x < std::min(area.right, picture.width); ++x) {
      const uint32_t c = picture.At(x, y);
      n += int(c >> 16 & 0xFF) > 235 && int(c >> 8 & 0xFF) > 235 && int(c & 0xFF) > 215;
    }
  return n;
}

class QorvTwoPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    shots_dir = qorv_test::ProgramShotFolder(shots);
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server, qorv_test::kOwnTurnHand));
  }
  void TearDown() override { server.Stop(); }

  // Each program's pictures in a folder of its own, `name`; the user goes
  // by that name at the table. Each program runs from a folder of its own
  // too, without a Qorv.ini: the tiles are judged in the first skin,
  // whatever skin a player last chose in the build's own folder.
  std::unique_ptr<testsupport::PipedProgram> StartHall(std::vector<std::string> env, uint32_t user,
                                                       bool watching = false, std::string name = {}) {
    const std::string folder = shots_dir + "/" + (name.empty() ? std::to_string(user) : name);
    std::filesystem::create_directories(folder);
    env.push_back("QORV_SHOTS=" + folder);
    const std::string program = programs.path() + "/" + (name.empty() ? std::to_string(user) : name);
    if (!std::filesystem::exists(program)) {
      std::filesystem::create_directories(program);
      qorv_test::MakeProgramFolder(program);
    }
    env.push_back("MJ_MODULE_DIR=" + program);
    std::vector<std::string> args = qorv_test::HallArgs(server.port(), user, 0, watching);
    if (!name.empty()) args.insert(args.end(), {"--name", name});
    return std::make_unique<testsupport::PipedProgram>(MJ_HALL_PROGRAM, args, env, kWaitMs);
  }

  // The watcher enters first, so that the hand's deal reaches him too.
  void StartWatcherThenPlayer(const std::string& answer) {
    watcher = StartHall({"QORV_AUTOPLAY_HANDS=1", "QORV_TABLE_REPORT=" + shots_dir + "/" + kWatcherReport}, kWatcher,
                        true, kWatcherName);
    ASSERT_TRUE(watcher->Started());
    gameserver::Request enter;
    ASSERT_TRUE(server.WaitForRequest(gameserver::code::kEnterGame, kWaitMs, &enter)) << watcher->Seen();
    ASSERT_GE(enter.body.size(), kEnterWatchingAt + 4);
    ASSERT_EQ(LoadLe32(enter.body.data() + kEnterWatchingAt), 1u) << "the watcher enters watching";
    player = StartHall({"QORV_AUTOPLAY_HANDS=3", "QORV_SEE_HAND=" + answer}, 1001);
    ASSERT_TRUE(player->Started());
    ASSERT_TRUE(server.WaitForRequest(kStartRequest, kWaitMs)) << player->Seen();
  }

  gameserver::GameServer server;
  TempFolder shots;
  TempFolder programs;
  std::string shots_dir;
  std::unique_ptr<testsupport::PipedProgram> watcher, player;
};

TEST_F(QorvTwoPrograms, AWatcherIsNamedToHisPlayerAndSeesTheHandFaceUpOnlyOnceAllowed) {
  ASSERT_NO_FATAL_FAILURE(StartWatcherThenPlayer("allow"));
  // The player's popup names who asks, and his list has a row for him.
  ASSERT_TRUE(player->WaitForLine("see-hand ask of 2001 names \"watcher\"")) << player->Seen();
  ASSERT_TRUE(testsupport::WaitForFile(shots_dir + "/1001", "deal-1.json", kWaitMs)) << player->Seen();
  const std::vector<std::string> names = ReportTexts(shots_dir + "/1001/deal-1.json", "name");
  EXPECT_NE(std::find(names.begin(), names.end(), kWatcherName), names.end()) << testing::PrintToString(names);

  // The watcher's table shows the dealt hand face down, then asks for it.
  ASSERT_TRUE(watcher->WaitForLine("watched hand 1: dealt,")) << watcher->Seen();
  ASSERT_TRUE(watcher->WaitForLine("watched hand 1: shown,")) << watcher->Seen();
  const std::string seen = watcher->Seen();
  EXPECT_NE(seen.find("watched hand 1: dealt, 13 tiles standing, face down"), std::string::npos) << seen;
  EXPECT_NE(seen.find("watched hand 1: shown, 13 tiles standing, face up"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("refused"), std::string::npos) << seen;
  // His chat says who allowed him, as the player's own chat does.
  const std::string allowed = GbkToUtf8(std::string(standin::kRoster[0].name) + "允许" + kWatcherName + "看牌");
  EXPECT_TRUE(testsupport::WaitForFileText(shots_dir, kWatcherReport, allowed, kWaitMs)) << allowed;

  // The pictures: the hand's faces are coloured only once it is shown.
  Area area;
  ASSERT_TRUE(AreaOfLine(seen, "watched hand 1: shown,", area)) << seen;
  ASSERT_TRUE(testsupport::WaitForFile(shots_dir + "/watcher", "seen-1.png", kWaitMs));
  qorv_test::PngPicture dealt, shown;
  ASSERT_TRUE(dealt.Load(shots_dir + "/watcher/deal-1.png"));
  ASSERT_TRUE(shown.Load(shots_dir + "/watcher/seen-1.png"));
  const int size = (area.right - area.left) * (area.bottom - area.top);
  const int before = FacePixels(dealt, area), after = FacePixels(shown, area);
  EXPECT_LT(before, size / 200) << "face down, " << before << " of " << size << "\n" << seen;
  EXPECT_GT(after, size / 4) << "face up, " << after << " of " << size << "\n" << seen;
}

// The watcher's own row in his player list, the fifth, shows his purse and
// level, not those of the player he watches.
TEST_F(QorvTwoPrograms, AForbiddenWatcherKeepsSeeingTheHandFaceDown) {
  ASSERT_NO_FATAL_FAILURE(StartWatcherThenPlayer("forbid"));
  ASSERT_TRUE(watcher->WaitForLine("watched hand 1: refused,")) << watcher->Seen();
  const std::string seen = watcher->Seen();
  EXPECT_NE(seen.find("watched hand 1: refused, 13 tiles standing, face down"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("face up"), std::string::npos) << seen;

  ASSERT_TRUE(testsupport::WaitForFile(shots_dir + "/watcher", "deal-1.json", kWaitMs));
  // The player list's figures come first, a column at a time.
  const std::string report = shots_dir + "/watcher/deal-1.json";
  const std::vector<std::string> silver = ReportTexts(report, "silver"), level = ReportTexts(report, "level");
  ASSERT_EQ(level.size(), 5u) << testing::PrintToString(level);
  ASSERT_GE(silver.size(), 5u) << testing::PrintToString(silver);
  EXPECT_EQ(silver[0], std::to_string(standin::kRoster[0].silver)) << "the watched player";
  EXPECT_EQ(silver[4], std::to_string(standin::kWatcherSilver));
  EXPECT_EQ(level[4], GbkToUtf8(standin::LevelTitle(standin::LevelOf(standin::kWatcherScore))));
  EXPECT_NE(level[4], level[0]);
}

TEST_F(QorvTwoPrograms, APlayerStartedAgainAfterTheServerCameBackFindsHisRunningHand) {
  auto first = StartHall({"QORV_AUTOPLAY_HANDS=3"}, 1001, false, "first");
  ASSERT_TRUE(first->Started());
  ASSERT_TRUE(server.WaitForRequest(kStartRequest, kWaitMs)) << first->Seen();
  // The deal's picture is saved at the first throw after the deal was shown.
  ASSERT_TRUE(testsupport::WaitForFile(shots_dir + "/first", "deal-1.png", kWaitMs)) << first->Seen();

  // The server goes and comes back on its port; its table keeps the hand.
  const int port = server.port();
  server.Stop();
  ASSERT_TRUE(server.Start(port));
  ASSERT_TRUE(first->WaitForLine("status kind ")) << first->Seen();

  // The player starts the program again from the hall: the server takes him
  // back into his hand, which the table shows as it stands.
  auto again = StartHall({"QORV_AUTOPLAY_HANDS=1"}, 1001, false, "again");
  ASSERT_TRUE(again->Started());
  ASSERT_TRUE(again->WaitForLine("rejoined hand: ")) << again->Seen();
  const std::string seen = again->Seen();
  // Thirteen standing, whether or not his turn's tile was drawn when the server went.
  EXPECT_NE(seen.find("rejoined hand: 13 tiles standing, face up"), std::string::npos) << seen;
  // The rebuilt table shows the hand's faces where the own hand stands.
  Area area;
  ASSERT_TRUE(AreaOfLine(seen, "rejoined hand: ", area)) << seen;
  ASSERT_TRUE(testsupport::WaitForFile(shots_dir + "/again", "rejoined-1.png", kWaitMs));
  qorv_test::PngPicture rebuilt;
  ASSERT_TRUE(rebuilt.Load(shots_dir + "/again/rejoined-1.png"));
  const int size = (area.right - area.left) * (area.bottom - area.top);
  EXPECT_GT(FacePixels(rebuilt, area), size / 4) << seen;
}

}  // namespace
