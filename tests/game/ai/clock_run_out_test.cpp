// One time-out, one action, against the stand-in server: the claim window
// on the left seat's throw runs out at the table and on the own clock. The
// table tells the own seat its time ran out; before the client reads that,
// its own clock runs out and draws, and the table answers the draw at once.
// The table's word, read after the draw, must not act again: the drawn
// tile (here one that completes the hand) is the player's, with the turn's
// whole time, and no throw counts toward automatic play. When that time
// runs out on the clock, the clock throws once. A word told while the
// deal is still shown waits for its end, unless the table has moved the
// turn on meanwhile; a turn the clock starts afresh hears the table's word.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "peers/gameserver/table/seat_table.h"
#include "peers/gameserver/table/table_messages.h"
#include "tests/game/ai/ai_scene.h"
#include "tests/mjtable/support/seat_table_fixture.h"
#include "tests/support/first_draw_wins_hand.h"
#include "tests/support/first_throw_chow_hand.h"

namespace ai_test {
namespace {

namespace code = gameserver::game_code;

class TracedScene : public AiScene {
 public:
  std::vector<std::string>* trace = nullptr;
};

class ClockRunOut : public mj_test::SeatTableFixture<TracedScene> {
 protected:
  bool Pump(DWORD want, int ms = 5000) {
    return PumpUntil(want, ms, [&](const OzlMsgContext&, DWORD id, std::span<const uint8_t> body) {
      if (id == code::kNewHand) {
        PlaceNewHand(body);
      } else if (!RouteToScene(id, body) && id == code::kActionTimeout) {
        scene.OnActionTimeout(body);
      }
      return true;
    });
  }
  int Requests(DWORD id) const {
    return int(std::count(trace.begin(), trace.end(), "request " + std::to_string(id)));
  }
  // The table's clock, ahead by `ms`.
  void Elapse(int64_t ms) {
    server.RunOnLoop([&] {
      now_ += ms;
      table_->OnTick();
    });
  }
  // The hand of `script` begun: its first throw has come.
  void StartHand(const char* script) {
    ASSERT_NO_FATAL_FAILURE(OpenTable(3, script));
    CString error;
    ASSERT_TRUE(connection.SendStart(error));
    ASSERT_TRUE(Pump(code::kNewHand));
    ASSERT_TRUE(Pump(code::kTileThrown));
  }
  // The deal is still shown: the table view's clock timer waits for its
  // end, when the turn begins.
  void ShowTheDeal() {
    ticking_ = app.frame.View().tick_id;
    app.frame.View().tick_id = 0;
  }
  void EndTheDeal() {
    app.frame.View().tick_id = ticking_;
    scene.RefreshAfterResume();
  }
  // The own clock's one-second ticks until the seconds it shows now ran out.
  void RunClockOut() {
    for (int left = scene.GetClockSeconds(); left > 0; --left) scene.OnTimer(CMJScene::kTickTimer);
  }

  UINT_PTR ticking_ = 0;
};

TEST_F(ClockRunOut, TheTablesLateWordLeavesTheDrawnTileToThePlayerWithItsTime) {
  ASSERT_NO_FATAL_FAILURE(StartHand(testsupport::kFirstThrowChowScript));
  ASSERT_EQ(scene.GetTileRecord(kAreaThrownMark, kMJViewLeft, 0)->nCode, testsupport::kFirstThrowChowTile);
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferChi)) << "the table waits for the own answer";
  ASSERT_EQ(scene.ZQ_GetPointTo(), 2 * kMJViewOwn);

  // The table's window runs out first: it tells the own seat, which has
  // not read it when its own clock runs out and draws.
  Elapse(table_->claimMs());
  trace.clear();
  RunClockOut();
  ASSERT_EQ(Requests(mj_request::kDrawTile), 1);
  ASSERT_TRUE(scene.HasDrawnTile(kMJViewOwn)) << "the draw was answered at once";
  ASSERT_EQ(Own(0).nCode, testsupport::kFirstThrowChowDraw);
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferHu)) << "the drawn tile completes the hand";
  const int throw_seconds = info.GetThrowSeconds();
  EXPECT_EQ(scene.GetClockSeconds(), throw_seconds);

  // The table's word comes after the draw: nothing more happens.
  ASSERT_TRUE(Pump(code::kActionTimeout));
  Pump(0);
  EXPECT_EQ(Requests(mj_request::kDrawTile), 1) << "one time-out, one draw";
  EXPECT_EQ(Requests(mj_request::kThrowTile), 0) << "the drawn tile was thrown for the player";
  EXPECT_TRUE(scene.HasDrawnTile(kMJViewOwn));
  EXPECT_EQ(Own(0).nCode, testsupport::kFirstThrowChowDraw);
  EXPECT_TRUE(scene.IsOperationButtonOn(kOfferHu)) << "the win stays offered";
  EXPECT_EQ(scene.GetClockSeconds(), throw_seconds) << "the tile has the turn's whole time";
  EXPECT_EQ(scene.GetAutoPlayState(), 0) << "no time-out of the player's counted";

  // The tile's own time runs out on the clock: one throw.
  RunClockOut();
  EXPECT_EQ(Requests(mj_request::kThrowTile), 1);
  EXPECT_EQ(Requests(mj_request::kDrawTile), 1);
  EXPECT_EQ(scene.GetAutoPlayState(), 1);
}

// The table's word that comes while the own clock still runs acts at once:
// the own draw is made then, and the clock's later ticks count the tile's
// time, not the window's.
TEST_F(ClockRunOut, TheTablesWordBeforeTheOwnClockDrawsOnce) {
  ASSERT_NO_FATAL_FAILURE(StartHand(testsupport::kFirstThrowChowScript));
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferChi));
  Elapse(table_->claimMs());
  trace.clear();
  ASSERT_TRUE(Pump(code::kActionTimeout));
  ASSERT_EQ(Requests(mj_request::kDrawTile), 1);
  ASSERT_TRUE(scene.HasDrawnTile(kMJViewOwn));
  EXPECT_EQ(scene.GetClockSeconds(), info.GetThrowSeconds());
  scene.OnTimer(CMJScene::kTickTimer);
  EXPECT_EQ(Requests(mj_request::kDrawTile), 1);
  EXPECT_EQ(Requests(mj_request::kThrowTile), 0);
  EXPECT_EQ(scene.GetClockSeconds(), info.GetThrowSeconds() - 1);
}

// A throw nobody can claim makes the table tell the next seat at once that
// its time to claim is over. Told while the own client still shows the
// deal (its clock not yet ticking), the draw waits for the deal's end and
// is made then, once: the table's later words do not draw again.
TEST_F(ClockRunOut, TheTablesWordDuringTheDealDrawsOnceTheDealIsOver) {
  ASSERT_NO_FATAL_FAILURE(StartHand(testsupport::kFirstDrawWinsScript));
  ShowTheDeal();
  trace.clear();
  ASSERT_TRUE(Pump(code::kActionTimeout));
  Pump(0);
  EXPECT_EQ(Requests(mj_request::kDrawTile), 0) << "drawn while the deal was shown";

  EndTheDeal();
  ASSERT_EQ(Requests(mj_request::kDrawTile), 1) << "the deal's end made no draw";
  ASSERT_TRUE(scene.HasDrawnTile(kMJViewOwn));
  EXPECT_EQ(Own(0).nCode, testsupport::kFirstDrawWinningTile);
  EXPECT_TRUE(scene.IsOperationButtonOn(kOfferHu)) << "the drawn tile completes the hand";
  EXPECT_EQ(scene.GetClockSeconds(), info.GetThrowSeconds());

  // A late word of the table comes to nothing now.
  scene.OnActionTimeout({});
  EXPECT_EQ(Requests(mj_request::kDrawTile), 1) << "one time-out, one draw";
  EXPECT_EQ(Requests(mj_request::kThrowTile), 0);
  EXPECT_TRUE(scene.IsOperationButtonOn(kOfferHu));
}

// The table that does not wait for the deal lets the own seat's time to
// draw run out while the deal is still shown, and after its grace draws
// for the silent seat. That draw moves the turn on: the word told before
// it is void, and the deal's end leaves the drawn tile to the player with
// the turn's whole time. Only the clock's own run-out throws it, and only
// that throw counts toward automatic play.
TEST_F(ClockRunOut, TheTablesDrawDuringTheDealVoidsTheWordBeforeIt) {
  ASSERT_NO_FATAL_FAILURE(StartHand(testsupport::kFirstDrawWinsScript));
  ShowTheDeal();
  ASSERT_TRUE(Pump(code::kActionTimeout));
  Elapse(table_->turnMs());
  Elapse(table_->graceMs());
  ASSERT_TRUE(Pump(code::kTileDrawn));
  Pump(0);
  ASSERT_TRUE(scene.HasDrawnTile(kMJViewOwn)) << "the table drew for the seat";
  trace.clear();

  EndTheDeal();
  EXPECT_EQ(Requests(mj_request::kThrowTile), 0) << "the deal's end threw the table's draw";
  EXPECT_EQ(Requests(mj_request::kDrawTile), 0);
  ASSERT_TRUE(scene.HasDrawnTile(kMJViewOwn));
  EXPECT_EQ(Own(0).nCode, testsupport::kFirstDrawWinningTile);
  EXPECT_EQ(scene.GetClockSeconds(), info.GetThrowSeconds()) << "the turn's whole time";
  EXPECT_EQ(scene.GetAutoPlayState(), 0);

  RunClockOut();
  EXPECT_EQ(Requests(mj_request::kThrowTile), 1);
  EXPECT_EQ(scene.GetAutoPlayState(), 1) << "one time-out of the player's";
}

// A turn the clock starts afresh (a rebuilt table's) is a new time of the
// table's: a run-out of an earlier turn does not make the table's word for
// this one pass unheard.
TEST_F(ClockRunOut, TheTablesWordActsOnATurnTheClockStartedAfresh) {
  ASSERT_NO_FATAL_FAILURE(StartHand(testsupport::kFirstThrowChowScript));
  Elapse(table_->claimMs());
  RunClockOut();
  ASSERT_TRUE(scene.HasDrawnTile(kMJViewOwn)) << "the own clock's run-out drew";
  ASSERT_TRUE(Pump(code::kActionTimeout));
  Pump(0);

  // The table as a rebuild finds it: the own seat holds its draw and throws.
  constexpr size_t kCurrentChairWord = 13;
  info.SetWord(kCurrentChairWord, app.chair);
  scene.StartTurnClock();
  ASSERT_EQ(scene.ZQ_GetPointTo(), 2 * kMJViewOwn);
  trace.clear();
  scene.OnActionTimeout({});
  EXPECT_EQ(Requests(mj_request::kThrowTile), 1) << "the table's word for the turn went unheard";
}

}  // namespace
}  // namespace ai_test
