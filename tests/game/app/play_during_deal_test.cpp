// What a table that does not wait for the deal does while the program still
// shows it: the qorv program started by its hall on a screen of its own
// under openbox, against the stand-in server's table, whose clock is the
// test's, so that its time passes only when the test says. The table's
// draw for a seat that let its time run out during the deal leaves the
// drawn tile to the player with the turn's whole time; an offer made during
// the deal stands once the own hand does, in the buttons' row, with the
// time its window has left, and answers the first click.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "mjtable/scene_link.h"
#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/table/game_requests.h"
#include "peers/gameserver/table/seat_table.h"
#include "platform/core/time.h"
#include "support/first_draw_wins_hand.h"
#include "support/first_throw_chow_hand.h"
#include "support/pace.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "support/temp_folder.h"
#include "support/x_display.h"
#include "tests/game/app/program_table.h"
#include "tests/game/app/table_report.h"

namespace qorv_test {
namespace {

// The room's seconds of the table that met the fault: a turn shorter than
// the deal is shown.
constexpr int32_t kThrowSeconds = 2;
constexpr int32_t kClaimSeconds = 1;
// A claim window that is still open when the deal is over.
constexpr int32_t kLongClaimSeconds = 20;
// The dice, the deal and the flowers' turn take a little over 4 s; the
// offer comes a moment after the dice start, and the clock drops the part
// of a second: at least 3 of the window's seconds are gone by the deal's end.
constexpr int kLeastDealSeconds = 3;
constexpr size_t kHeld = 13;  // tiles of a hand, not counting the one drawn
// Waits on a quiet machine, before the pace: from the start press to the
// deal's end, and for a click's request.
constexpr uint32_t kDealMs = 10000;
constexpr uint32_t kClickMs = 5000;
// Nothing is thrown this soon after the deal's end: the clock has counted
// none of the turn's seconds yet.
constexpr int kSoonAfterDealMs = 500;
// The order of the buttons in their row, left to right.
constexpr int kRowOrder[] = {kOfferPass, kOfferHu, kOfferGang, kOfferPeng, kOfferChi};

// The seconds on the clock; -1 while it is not shown (the deal is).
int ClockShown(const std::string& report) { return NumberAfter(After(report, "clock")); }

class PlayDuringTheDeal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::XDisplay::Available() || access(testsupport::XDisplay::kWindowManager, X_OK) != 0)
      GTEST_SKIP() << "needs Xvfb, xdotool, python3 with Pillow and openbox";
  }
  // The hand still runs: the program would ask to leave it. The table
  // goes, and the hall with the program when the test's objects go.
  void TearDown() override { server_.Stop(); }

  // The table deals `script` and plays its first move at once; its clock
  // stands until the test moves it.
  void Open(const char* script, gameserver::SeatTable::Settings settings) {
    settings.dealShowMs = 0;
    settings.clock = [this] { return now_; };
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server_, script, settings, &table_));
    ASSERT_TRUE(screen_.Started());
    ASSERT_TRUE(screen_.StartWindowManager());
    report_ = folder_.path() + "/table.json";
    const std::vector<std::string> env = PlayerEnv(screen_.Name(), report_);
    launched_ = GetTickCount64();
    hall_ = std::make_unique<testsupport::PipedProgram>(MJ_HALL_PROGRAM, HallArgs(server_.port(), 1001, 0), env,
                                                        pace_.Ms(kStartWaitMs), true);
    ASSERT_TRUE(hall_->Started());
  }

  // The start pressed once it shows: the table deals when it has the press.
  void PressStart() {
    Box start;
    ASSERT_TRUE(Until(pace_.Ms(kStartWaitMs), [&](const std::string& r) { return RectAfter(After(r, "start"), start); }))
        << "no start button: " << Report() << hall_->Seen();
    pace_.Note(GetTickCount64() - launched_, kQuietStartMs);
    pace_.Print("the start button");
    ASSERT_TRUE(screen_.Click(start.x(), start.y()));
    ASSERT_TRUE(server_.WaitForRequest(kStartRequest, int(pace_.Ms(kClickMs)))) << "the press started nothing";
  }

  std::string Report() const { return ReadText(report_); }
  // Polls the report until `holds` answers true for it, within `wait_ms`;
  // `seen` keeps the last one read.
  template <class Holds>
  bool Until(uint32_t wait_ms, Holds holds, std::string* seen = nullptr) {
    const ULONGLONG end = GetTickCount64() + wait_ms;
    for (;;) {
      const std::string report = Report();
      if (seen) *seen = report;
      if (holds(report)) return true;
      if (GetTickCount64() > end) return false;
      Sleep(20);
    }
  }

  testsupport::Pace pace_;
  gameserver::GameServer server_;
  gameserver::SeatTable* table_ = nullptr;
  int64_t now_ = 1000000;  // the table's clock, read and moved on the server's loop
  testsupport::XDisplay screen_{1024, 768};
  TempFolder folder_;
  std::string report_;
  std::unique_ptr<testsupport::PipedProgram> hall_;
  ULONGLONG launched_ = 0;
};

// Chair 1 throws at once and the table tells the own seat, still dealing,
// to draw. That time runs out at the table too, which after its grace
// draws for the silent seat: the winning tile, while the deal is shown.
// The time-out told before the draw is spent with it: the deal's end
// throws nothing, the clock gives the turn's seconds, and only its own
// run-out throws.
TEST_F(PlayDuringTheDeal, TheTablesDrawForTheSilentSeatLeavesItTheTurnsWholeTime) {
  gameserver::SeatTable::Settings settings;
  settings.throwSeconds = kThrowSeconds;
  settings.claimSeconds = kClaimSeconds;
  ASSERT_NO_FATAL_FAILURE(Open(testsupport::kFirstDrawWinsScript, settings));
  ASSERT_NO_FATAL_FAILURE(PressStart());
  server_.RunOnLoop([&] {
    now_ += table_->turnMs();
    table_->OnTick();
    now_ += table_->graceMs();
    table_->OnTick();
  });

  std::string report;
  ASSERT_TRUE(Until(pace_.Ms(kDealMs), [](const std::string& r) { return ClockShown(r) >= 0; }, &report))
      << "the deal never ended: " << report;
  const std::vector<int> hand = HandCodes(report);
  EXPECT_EQ(hand.size(), kHeld + 1) << report;
  EXPECT_NE(std::find(hand.begin(), hand.end(), testsupport::kFirstDrawWinningTile), hand.end())
      << "the table's draw is not in the hand: " << report;
  EXPECT_EQ(ClockShown(report), kThrowSeconds) << "the turn's whole time: " << report;
  EXPECT_FALSE(server_.WaitForRequest(gameserver::game_code::kThrow, kSoonAfterDealMs)) << "the deal's end threw the table's draw";
  EXPECT_FALSE(server_.WaitForRequest(gameserver::game_code::kDraw, 0)) << "the drawn tile was the program's own";

  // The table's clock stands: the program's runs out and throws.
  ASSERT_TRUE(server_.WaitForRequest(gameserver::game_code::kThrow, int(pace_.Ms(1000 * (kThrowSeconds + 1)))))
      << "the turn's time ran out and nothing was thrown: " << Report();
}

// Chair 1's throw offers the own seat a chow while the dice still roll.
// Nothing of the offer stands while the deal is shown; at its end the own
// hand stands, and above it the five buttons in their row, with the time
// the window has left; a click on 过 sends the pass.
TEST_F(PlayDuringTheDeal, AnOfferMadeDuringTheDealStandsWithTheOwnHandAndAnswersTheFirstClick) {
  gameserver::SeatTable::Settings settings;
  settings.claimSeconds = kLongClaimSeconds;
  ASSERT_NO_FATAL_FAILURE(Open(testsupport::kFirstThrowChowScript, settings));
  ASSERT_NO_FATAL_FAILURE(PressStart());

  int dealing = 0;
  std::string shown_early, report;
  ASSERT_TRUE(Until(
      pace_.Ms(kDealMs),
      [&](const std::string& r) {
        if (ClockShown(r) >= 0) return true;
        ++dealing;
        if (After(r, "offers").rfind("{}", 0) != 0 && shown_early.empty()) shown_early = r;
        return false;
      },
      &report))
      << "the deal never ended: " << report;
  EXPECT_GT(dealing, 0);
  EXPECT_TRUE(shown_early.empty()) << "buttons stood while the deal was shown: " << shown_early;

  EXPECT_EQ(HandCodes(report).size(), kHeld) << report;
  Box tile;
  ASSERT_TRUE(RectAfter(After(After(report, "hand"), "rect"), tile)) << report;
  std::string offers = After(report, "offers");
  offers = offers.substr(0, offers.find('}'));
  Box row[std::size(kRowOrder)];
  for (size_t i = 0; i < std::size(kRowOrder); ++i) {
    ASSERT_TRUE(RectAfter(After(offers, std::to_string(kRowOrder[i])), row[i])) << kRowOrder[i] << ": " << report;
    EXPECT_EQ(row[i].top, row[0].top) << kRowOrder[i];
    EXPECT_LT(row[i].bottom, tile.top) << kRowOrder[i];
    EXPECT_GE(row[i].left, 0) << kRowOrder[i];
    if (i > 0) {
      EXPECT_GE(row[i].left, row[i - 1].right) << kRowOrder[i];
    }
  }
  const int left = ClockShown(report);
  EXPECT_LE(left, kLongClaimSeconds - kLeastDealSeconds) << "the window's time did not run while the deal was shown";
  EXPECT_GT(left, 0);

  ASSERT_TRUE(screen_.Click(row[0].x(), row[0].y()));
  EXPECT_TRUE(server_.WaitForRequest(gameserver::game_code::kPass, int(pace_.Ms(kClickMs)))) << "the click on 过 sent nothing";
}

}  // namespace
}  // namespace qorv_test
