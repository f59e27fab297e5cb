// One time-out, one action, against the stand-in server: the claim window
// on the left seat's throw runs out at the table and on the own clock. The
// table tells the own seat its time ran out; before the client reads that,
// its own clock runs out and draws, and the table answers the draw at once.
// The table's word, read after the draw, must not act again: the drawn
// tile (here one that completes the hand) is the player's, with the turn's
// whole time, and no throw counts toward automatic play. When that time
// runs out on the clock, the clock throws once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "peers/gameserver/table/seat_table.h"
#include "peers/gameserver/table/table_messages.h"
#include "tests/game/ai/ai_scene.h"
#include "tests/mjtable/support/seat_table_fixture.h"
#include "tests/support/first_draw_wins_hand.h"

namespace ai_test {
namespace {

namespace code = gameserver::game_code;

// Chair 1 deals and throws its lone 9p (44); the own chair may chow it
// with its 7p 8p (42 43), so the table waits for the own answer. The own
// chair waits on the west wind alone and draws it (117): the draw
// completes its hand.
constexpr const char* kChowWindowScript = R"(
hand
banker 1
dice 3 4
wild 114
chair 1 0 1 2 3 4 5 15 16 17 76 77 78 36 44
chair 0 41 42 43 18 19 20 21 22 23 109 116 123 110
chair 2 6 7 8 9 10 11 12 13 14 24 25 26 27
chair 3 45 46 47 48 49 50 51 52 54 55 56 57 58
draws 117 31 32 33
)";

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
  // The own clock's one-second ticks until the seconds it shows now ran out.
  void RunClockOut() {
    for (int left = scene.GetClockSeconds(); left > 0; --left) scene.OnTimer(CMJScene::kTickTimer);
  }
};

TEST_F(ClockRunOut, TheTablesLateWordLeavesTheDrawnTileToThePlayerWithItsTime) {
  ASSERT_NO_FATAL_FAILURE(OpenTable(3, kChowWindowScript));
  CString error;
  ASSERT_TRUE(connection.SendStart(error));
  ASSERT_TRUE(Pump(code::kNewHand));
  ASSERT_TRUE(Pump(code::kTileThrown));
  ASSERT_EQ(scene.GetTileRecord(kAreaThrownMark, kMJViewLeft, 0)->nCode, 44);
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferChi)) << "the table waits for the own answer";
  ASSERT_EQ(scene.ZQ_GetPointTo(), 2 * kMJViewOwn);

  // The table's window runs out first: it tells the own seat, which has
  // not read it when its own clock runs out and draws.
  Elapse(table_->claimMs());
  trace.clear();
  RunClockOut();
  ASSERT_EQ(Requests(mj_request::kDrawTile), 1);
  ASSERT_TRUE(scene.HasDrawnTile(kMJViewOwn)) << "the draw was answered at once";
  ASSERT_EQ(Own(0).nCode, 117);
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferHu)) << "the drawn tile completes the hand";
  const int throw_seconds = info.GetThrowSeconds();
  EXPECT_EQ(scene.GetClockSeconds(), throw_seconds);

  // The table's word comes after the draw: nothing more happens.
  ASSERT_TRUE(Pump(code::kActionTimeout));
  Pump(0);
  EXPECT_EQ(Requests(mj_request::kDrawTile), 1) << "one time-out, one draw";
  EXPECT_EQ(Requests(mj_request::kThrowTile), 0) << "the drawn tile was thrown for the player";
  EXPECT_TRUE(scene.HasDrawnTile(kMJViewOwn));
  EXPECT_EQ(Own(0).nCode, 117);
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
  ASSERT_NO_FATAL_FAILURE(OpenTable(3, kChowWindowScript));
  CString error;
  ASSERT_TRUE(connection.SendStart(error));
  ASSERT_TRUE(Pump(code::kNewHand));
  ASSERT_TRUE(Pump(code::kTileThrown));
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
  ASSERT_NO_FATAL_FAILURE(OpenTable(3, testsupport::kFirstDrawWinsScript));
  mj_test::FakeTableView& view = app.frame.View();
  const UINT_PTR ticking = view.tick_id;
  view.tick_id = 0;  // the deal is shown
  CString error;
  ASSERT_TRUE(connection.SendStart(error));
  ASSERT_TRUE(Pump(code::kNewHand));
  ASSERT_TRUE(Pump(code::kTileThrown));
  trace.clear();
  ASSERT_TRUE(Pump(code::kActionTimeout));
  Pump(0);
  EXPECT_EQ(Requests(mj_request::kDrawTile), 0) << "drawn while the deal was shown";

  view.tick_id = ticking;
  scene.RefreshAfterResume();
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

}  // namespace
}  // namespace ai_test
