// The own self-drawn win declared by a click on 胡, as a player makes it:
// the qorv program started by its hall on a screen of its own under
// openbox, against the stand-in server, whose table answers the win
// before the hand's result or after it, a while apart. Whichever comes
// first and however late the other, the result dialog stands with the
// win's scoring items and every seat's hand lies face up, and it stays so
// while the player goes on clicking the table. A table that does not wait
// for the deal to be shown throws, and tells the own seat to draw, while
// the client still deals: the draw is made when the deal is over, and the
// win is the player's to declare.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "platform/core/gbk.h"
#include "platform/core/time.h"
#include "support/first_draw_wins_hand.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "support/temp_folder.h"
#include "support/x_display.h"
#include "tests/game/app/program_table.h"
#include "tests/game/app/table_report.h"

namespace {

using qorv_test::After;
using qorv_test::Box;
using qorv_test::IsNull;
using qorv_test::Numbers;
using qorv_test::ReadText;
using qorv_test::RectAfter;

constexpr uint32_t kDrawRequest = 229000;
constexpr uint32_t kHuRequest = 229080;
constexpr int32_t kWinningTile = testsupport::kFirstDrawWinningTile;
// The table keeps the later of the answer and the result this long.
constexpr int32_t kGapMs = 1500;
// As the server program waits for the deal to be shown, and not at all.
constexpr int32_t kDealShowMs = 4500;
constexpr int32_t kNoDealWaitMs = 0;
// A loaded machine and the sanitizers slow the program down: every wait is
// this many times the program's own start, at least this long.
constexpr int64_t kPaceFactor = 10;
constexpr int64_t kLeastWaitMs = 5000;
constexpr int64_t kStartWaitMs = 120000;
constexpr int kChairs = 4;
constexpr int kHeld = 13;     // tiles of a hand, not counting the last one drawn
constexpr int kOwnView = 3;  // the other seats' views come before it

struct Order {
  bool answerFirst;
  int32_t dealShowMs;
  const char* name;
};
void PrintTo(const Order& order, std::ostream* out) { *out << order.name; }

class OwnWinByClick : public ::testing::TestWithParam<Order> {
 protected:
  void SetUp() override {
    if (!testsupport::XDisplay::Available() || access(testsupport::XDisplay::kWindowManager, X_OK) != 0)
      GTEST_SKIP() << "needs Xvfb, xdotool, python3 with Pillow and openbox";
    gameserver::SeatTable::Settings settings;
    settings.winAnswerFirst = GetParam().answerFirst;
    settings.winAnswerGapMs = kGapMs;
    // Chair 1's first throw comes once the deal has been shown, or at once.
    settings.dealShowMs = GetParam().dealShowMs;
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server_, testsupport::kFirstDrawWinsScript, settings));
    ASSERT_TRUE(screen_.Started());
    ASSERT_TRUE(screen_.StartWindowManager());
    report_ = folder_.path() + "/table.json";
    const std::vector<std::string> env = qorv_test::PlayerEnv(screen_.Name(), report_);
    started_ = GetTickCount64();
    hall_ = std::make_unique<testsupport::PipedProgram>(
        MJ_HALL_PROGRAM, qorv_test::HallArgs(server_.port(), 1001, 0), env, uint32_t(kStartWaitMs), true);
    ASSERT_TRUE(hall_->Started());
  }
  void TearDown() override {
    qorv_test::CloseHall(hall_);
    server_.Stop();
  }

  std::string Report() const { return ReadText(report_); }

  // Polls the report until `holds` answers true for it, within `wait_ms`.
  template <class Holds>
  bool Until(int64_t wait_ms, Holds holds) {
    const ULONGLONG end = GetTickCount64() + ULONGLONG(wait_ms);
    while (!holds(Report())) {
      if (GetTickCount64() > end) return false;
      Sleep(20);
    }
    return true;
  }
  // The wait for one step of the program, from how long its start took.
  int64_t StepMs() const { return std::max(kLeastWaitMs, kPaceFactor * start_ms_); }

  gameserver::GameServer server_;
  testsupport::XDisplay screen_{1024, 768};
  TempFolder folder_;
  std::string report_;
  std::unique_ptr<testsupport::PipedProgram> hall_;
  ULONGLONG started_ = 0;
  int64_t start_ms_ = 0;
};

TEST_P(OwnWinByClick, TheResultDialogStandsWithTheHandsFaceUp) {
  // The program's start, to the start button on its table, sets the pace.
  Box start;
  ASSERT_TRUE(Until(kStartWaitMs, [&](const std::string& r) { return RectAfter(After(r, "start"), start); }))
      << "no start button: " << Report() << hall_->Seen();
  start_ms_ = int64_t(GetTickCount64() - started_);
  ASSERT_TRUE(screen_.Click(start.x(), start.y()));

  // The deal, chair 1's throw, the own draw: the drawn 9p lights 胡. The
  // draw is the player's own, not the one the table makes for a seat that
  // let its time run out (that one offers no win).
  ASSERT_TRUE(server_.WaitForRequest(kDrawRequest, int(2 * StepMs()))) << "the own seat never drew: " << Report();
  Box hu;
  const std::string drawn = "{\"code\":" + std::to_string(kWinningTile) + ",";
  ASSERT_TRUE(Until(2 * StepMs(), [&](const std::string& r) {
    return r.find(drawn) != std::string::npos && RectAfter(After(After(r, "offers"), "4"), hu);
  })) << "胡 never lit for the drawn tile: " << Report();
  // The other seats show the thirteen tiles each holds: the dealer's
  // fourteenth went with its throw, however early that came.
  const std::vector<int> standing = Numbers(After(Report(), "standing"));
  ASSERT_EQ(standing.size(), size_t(kChairs)) << Report();
  for (int view = 0; view < kOwnView; ++view) EXPECT_EQ(standing[size_t(view)], kHeld) << "view " << view;
  ASSERT_TRUE(screen_.Click(hu.x(), hu.y()));
  ASSERT_TRUE(server_.WaitForRequest(kHuRequest, int(StepMs()))) << "the click declared no win";

  // Both messages have come once the dialog is up: the program waits for
  // the answer, and the result puts the dialog up.
  ASSERT_TRUE(Until(StepMs() + kGapMs, [&](const std::string& r) { return !After(r, "result").empty() && !IsNull(r, "result"); }))
      << "no result dialog: " << Report();

  // The player goes on: a click on the music button is played out, and
  // the table still shows the hand's end.
  Box music;
  ASSERT_TRUE(RectAfter(After(Report(), "tools").substr(1), music)) << Report();
  const bool music_was = After(Report(), "music").rfind("1", 0) == 0;
  ASSERT_TRUE(screen_.Click(music.x(), music.y()));
  ASSERT_TRUE(Until(StepMs(), [&](const std::string& r) { return (After(r, "music").rfind("1", 0) == 0) != music_was; }))
      << "the click on the music button was not played out: " << Report();

  const std::string report = Report();
  EXPECT_FALSE(IsNull(report, "result")) << "the result dialog went: " << report;
  EXPECT_NE(After(report, "result").find(GbkToUtf8("总计")), std::string::npos) << "no scoring items: " << report;
  EXPECT_TRUE(IsNull(report, "start")) << "the table was cleared for the next hand: " << report;
  const std::vector<int> face_up = Numbers(After(report, "face_up"));
  ASSERT_EQ(face_up.size(), size_t(kChairs)) << report;
  for (int view = 0; view < kChairs; ++view)
    EXPECT_GE(face_up[size_t(view)], kHeld) << "the hand of view " << view << " is not shown: " << report;
  EXPECT_GT(face_up[kOwnView], kHeld) << "the winning tile is not laid beside the own hand: " << report;
}

INSTANTIATE_TEST_SUITE_P(Orders, OwnWinByClick,
                         ::testing::Values(Order{true, kDealShowMs, "AnswerFirst"},
                                           Order{false, kDealShowMs, "ResultFirst"},
                                           Order{true, kNoDealWaitMs, "ThrowDuringTheDeal"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
