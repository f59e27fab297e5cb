// A scripted hand against the stand-in server with three bots, the own
// seat (chair 0, the banker) played by clicks on the table: a concealed
// kong whose replacement comes from the answer, a discard, a pass on a
// claim offer, the draw the clock makes when it runs out, and a self-drawn
// win. After every server message the own standing tiles match the
// server's view of the chair's hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/control.h"
#include "game/rules/game_records.h"
#include "mjtable/msg_router.h"
#include "peers/gameserver/table/seat_table.h"
#include "peers/gameserver/table/table_messages.h"
#include "platform/core/time.h"
#include "tests/mjtable/support/seat_table_fixture.h"

namespace mj_test {
namespace {

using namespace mj_request;
namespace code = gameserver::game_code;

constexpr const char* kScript = kKongAndSelfDrawnWinScript;

class PlayedAgainstServer : public SeatTableFixture<ActionScene> {
 protected:
  void Open(const char* script, int32_t bots = 3) { ASSERT_NO_FATAL_FAILURE(OpenTable(11, script, bots)); }

  void ExpectInStep(const std::string& when) { EXPECT_EQ(OwnStanding(), ServerHand()) << when; }

  // The server's messages on the scene: the new hand's words and the own
  // tiles are put in place here (the game layer's holder keeps the hand
  // data), every other message goes to the scene as the router sends it.
  void OnMessage(DWORD id, std::span<const uint8_t> body) {
    messages.push_back(id);
    if (id == code::kNewHand) {
      PlaceNewHand(body);
    } else if (!RouteToScene(id, body)) {
      // The rest as the router hands them to the scene.
      switch (id) {
        case code::kHandResult: scene.OnHandResult(body); break;
        case code::kActionTimeout: scene.OnActionTimeout(body); break;
        case code::kLeftOrBack: scene.OnPlayerLeftOrBack(body); break;
        default: break;
      }
    }
    // The hand result shows the hands from the result record, which the
    // game layer's holder keeps; the play is over by then.
    if (id != code::kHandResult) ExpectInStep("after message " + std::to_string(id));
  }
  // Handles the messages that have come, and waits up to `ms` for one of `id`.
  bool Pump(DWORD want = 0, int ms = 3000) {
    return PumpUntil(want, ms, [&](const OzlMsgContext& context, DWORD id, std::span<const uint8_t> body) {
      // Another client's messages on this thread are not the scene's.
      if (other_connection && context.dwConnectionId == other_connection) return false;
      OnMessage(id, body);
      return true;
    });
  }
  void Elapse(int64_t ms) {
    server.RunOnLoop([&] {
      now_ += ms;
      table_->OnTick();
    });
  }
  int TraceAt(const std::string& line) const {
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i] == line) return int(i);
    return -1;
  }
  int RecordOf(int32_t code) {
    for (int i = 0; i < scene.GetHandCapacity(); ++i)
      if (Own(i).bVisible && Own(i).bStanding && Own(i).nCode == code) return i;
    return -1;
  }

  std::vector<DWORD> messages;
  DWORD other_connection = 0;
};

TEST_F(PlayedAgainstServer, KongThrowPassDrawAndSelfDrawnWinByClicks) {
  ASSERT_NO_FATAL_FAILURE(Open(kScript));
  CString error;
  ASSERT_TRUE(connection.SendStart(error));
  ASSERT_TRUE(Pump(code::kNewHand));
  ASSERT_EQ(OwnStanding().size(), 14u);
  ASSERT_EQ(ServerHand().size(), 14u);
  ExpectInStep("dealt");

  // The kong button lights for the four of a kind; a click enters the
  // choice, a click on one of the four lays the kong.
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferGang));
  Click(ButtonCentre(kOfferGang));
  ASSERT_EQ(scene.GetOperationState(), 2);
  Click(TileCentre(RecordOf(27)));
  Pump();
  ASSERT_NE(scene.GetOperationState(), 2) << "the kong was not laid";
  EXPECT_EQ(Own(0).nCode, 109) << "the replacement comes from the answer";
  EXPECT_TRUE(Own(0).bVisible);
  ExpectInStep("after the kong");
  EXPECT_LT(TraceAt("voice 3 gang0"), TraceAt("request 229047"));

  // A click on the replacement throws it.
  Click(TileCentre(0));
  Pump();
  ASSERT_TRUE(scene.IsThrownMarkVisible(kMJViewOwn));
  EXPECT_EQ(scene.GetTileRecord(kAreaThrownMark, kMJViewOwn, 0)->nCode, 109);
  ExpectInStep("after the throw");

  // The own throw comes back, then the bots draw and throw round the
  // table; chair 1's throw may offer a chow, which the pass button answers.
  for (int turn = 0; turn < 4; ++turn) {
    ASSERT_TRUE(Pump(code::kTileThrown, 5000)) << "turn " << turn;
  }
  if (scene.IsOperationButtonOn(kOfferPass)) {
    Click(ButtonCentre(kOfferPass));
    EXPECT_NE(TraceAt("request 229005"), -1);
  }
  Pump();
  ASSERT_EQ(scene.ZQ_GetPointTo(), 2 * kMJViewOwn);

  // The table tells the own seat its draw is due, which runs its clock
  // out: the draw is made for it.
  if (!scene.HasDrawnTile(kMJViewOwn)) {
    ASSERT_TRUE(Pump(code::kActionTimeout, 5000));
  }
  EXPECT_EQ(Own(0).nCode, 75);
  ExpectInStep("after the draw");
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferHu)) << "the draw completes the hand";

  // The win button declares the self-drawn win.
  Click(ButtonCentre(kOfferHu));
  const SentRequest* win = nullptr;
  for (const SentRequest& r : connection.sent)
    if (r.id == kHu) win = &r;
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->At(24), mj_request::kHuSelfDrawn);
  EXPECT_EQ(win->At(20), 75);
  EXPECT_LT(TraceAt("voice 3 hu0"), TraceAt("request 229080"));
  ASSERT_TRUE(Pump(code::kHandResult, 5000));
}

TEST_F(PlayedAgainstServer, StartClickedShowsTheOwnStartAtOnceAndTheHandBegins) {
  ASSERT_NO_FATAL_FAILURE(Open(kScript));
  CMJMsgRouter router;
  router.SetMJApp(&app);
  app.sink = &router;
  scene.ShowStartControl(1);
  Control* start = scene.Entities().GetControl(scene.StartControlId());
  ASSERT_NE(start, nullptr);
  Entity* e = scene.Entities().GetEntity(start->GetEntityId());
  ASSERT_TRUE(e && e->IsVisible());
  app.log.calls.clear();
  Click({e->GetX(), e->GetY()});
  EXPECT_FALSE(e->IsVisible());
  // The start's sound, then the own start on the panes before any message.
  std::vector<std::string> names = app.log.Names();
  size_t sound = names.size();
  for (size_t i = 0; i < app.log.calls.size() && sound == names.size(); ++i)
    if (names[i] == "Sound" && app.log.calls[i].value / 100 == 29010) sound = i;
  const auto shown = std::find(names.begin(), names.end(), "ShowPlayerStarted");
  ASSERT_LT(sound, names.size());
  ASSERT_NE(shown, names.end());
  EXPECT_LT(sound, size_t(shown - names.begin()));
  const std::vector<uint8_t>& record = app.log.calls[size_t(shown - names.begin())].body;
  ASSERT_EQ(record.size(), 32u);
  EXPECT_EQ(Le32(record, 0), 1000);
  EXPECT_EQ(Le32(record, 4), 3);
  EXPECT_EQ(Le32(record, 8), 0);
  EXPECT_EQ(Le32(record, 12), 0);
  ASSERT_TRUE(Pump(code::kNewHand));
  ExpectInStep("dealt");
}

// Chair 3 plays after the own chair: four runs and an east wind, which it
// throws first; the own chair pongs it with its pair.
constexpr const char* kPengScript = R"(
hand
banker 0
dice 3 4
wild 114
chair 0 115 122 37 38 39 40 41 42 73 74 75 117 80 8
chair 3 0 1 2 3 4 5 15 16 17 76 77 78 108
draws 36 110
)";

TEST_F(PlayedAgainstServer, PengThenAutoPlayOnAndOffByClicks) {
  ASSERT_NO_FATAL_FAILURE(Open(kPengScript));
  CString error;
  ASSERT_TRUE(connection.SendStart(error));
  ASSERT_TRUE(Pump(code::kNewHand));
  ExpectInStep("dealt");

  Click(TileCentre(RecordOf(80)));
  ASSERT_TRUE(Pump(code::kTileThrown));  // the own throw
  ASSERT_TRUE(Pump(code::kTileThrown));  // chair 3's east
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferPeng));
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferPass));
  EXPECT_FALSE(scene.IsOperationButtonOn(kOfferChi));
  trace.clear();
  Click(ButtonCentre(kOfferPeng));
  Pump();
  EXPECT_LT(TraceAt("voice 3 peng0"), TraceAt("request 229010"));
  EXPECT_LT(TraceAt("request 229010"), TraceAt("request 229025"));
  EXPECT_LT(TraceAt("request 229025"), TraceAt("hand"));
  ExpectInStep("after the pong");
  EXPECT_EQ(scene.ZQ_GetPointTo(), 2 * kMJViewOwn);

  // Auto-play on, and a left click anywhere on the table ends it.
  scene.SetAutoPlay();
  ASSERT_TRUE(scene.IsAutoPlayOn());
  Click({500, 300});
  EXPECT_FALSE(scene.IsAutoPlayOn());

  // After the pong the own turn goes on with a throw; auto-play, switched
  // on again, makes it on its second tick.
  scene.SetAutoPlay();
  scene.SetClockSeconds(0);
  scene.OnTimer(CMJScene::kTickTimer);
  scene.OnTimer(CMJScene::kTickTimer);
  ASSERT_TRUE(Pump(code::kTileThrown));  // the own throw
  ExpectInStep("after the auto-play throw");
  scene.SetAutoPlay();
  EXPECT_FALSE(scene.IsAutoPlayOn());
}

// Chair 3 deals and throws its east first; the own chair, which has neither
// drawn nor thrown, waits on that east: the one win on a discard this game
// allows.
constexpr const char* kFirstDiscardWinScript = R"(
hand
banker 3
dice 3 4
wild 114
chair 0 37 38 39 40 41 42 73 74 75 43 52 61 115
chair 3 0 1 2 3 4 5 15 16 17 76 77 78 108 36
)";

TEST_F(PlayedAgainstServer, WinOnTheDealersFirstDiscardByClick) {
  ASSERT_NO_FATAL_FAILURE(Open(kFirstDiscardWinScript));
  CString error;
  ASSERT_TRUE(connection.SendStart(error));
  ASSERT_TRUE(Pump(code::kNewHand));
  ExpectInStep("dealt");
  ASSERT_TRUE(Pump(code::kTileThrown));
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferHu));
  trace.clear();
  Click(ButtonCentre(kOfferHu));
  const SentRequest* win = nullptr;
  for (const SentRequest& r : connection.sent)
    if (r.id == kHu) win = &r;
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->At(16), 3);
  EXPECT_EQ(win->At(20), 108);
  EXPECT_EQ(win->At(24), mj_request::kHuOnDiscard);
  EXPECT_EQ(TraceAt("voice 3 hu0"), 0);
  ASSERT_TRUE(Pump(code::kHandResult, 5000));
}

TEST_F(PlayedAgainstServer, AfterTheHandAutoPlayPressesStartAgainAndTheNextHandComes) {
  ASSERT_NO_FATAL_FAILURE(Open(kFirstDiscardWinScript));
  CString error;
  ASSERT_TRUE(connection.SendStart(error));
  ASSERT_TRUE(Pump(code::kNewHand));
  ASSERT_TRUE(Pump(code::kTileThrown));
  Click(ButtonCentre(kOfferHu));
  ASSERT_TRUE(Pump(code::kHandResult, 5000));
  // The result stopped the table's clock; the table is entered again.
  app.frame.View().tick_id = 0;
  scene.SetAutoPlay();
  ASSERT_TRUE(scene.IsAutoPlayOn());
  messages.clear();
  trace.clear();
  scene.EnterTable();
  Control* start = scene.Entities().GetControl(scene.StartControlId());
  ASSERT_NE(start, nullptr);
  EXPECT_FALSE(scene.Entities().GetEntity(start->GetEntityId())->IsVisible()) << "pressed for the player";
  ASSERT_TRUE(Pump(code::kNewHand, 5000)) << "the next hand never came";
  EXPECT_TRUE(scene.IsAutoPlayOn());
}

// Chair 1 deals: four runs and two single dots; it throws the nine, which
// the own chair (next in turn) chows with its seven and eight. Nobody else
// holds a nine of dots or waits on it.
constexpr const char* kChiScript = R"(
hand
banker 1
dice 3 4
wild 114
chair 1 0 1 2 3 4 5 15 16 17 76 77 78 36 44
chair 0 42 43 18 19 20 21 22 23 109 116 123 110 111
chair 2 6 7 8 9 10 11 12 13 14 24 25 26 27
chair 3 45 46 47 48 49 50 51 52 54 55 56 57 58
)";

TEST_F(PlayedAgainstServer, ChowChosenWithTwoClicksIsLaidThenThrown) {
  ASSERT_NO_FATAL_FAILURE(Open(kChiScript));
  CString error;
  ASSERT_TRUE(connection.SendStart(error));
  ASSERT_TRUE(Pump(code::kNewHand));
  ExpectInStep("dealt");
  ASSERT_TRUE(Pump(code::kTileThrown));
  ASSERT_EQ(scene.GetTileRecord(kAreaThrownMark, kMJViewLeft, 0)->nCode, 44) << "the banker threw another tile";
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferChi));
  EXPECT_FALSE(scene.IsOperationButtonOn(kOfferPeng));
  trace.clear();
  Click(ButtonCentre(kOfferChi));
  ASSERT_EQ(scene.GetOperationState(), 3);
  EXPECT_EQ(scene.GetOperationButtonFrame(kOfferChi), CMJScene::kFrameCancel);
  // One raised tile waits for the second.
  Click(TileCentre(RecordOf(42)));
  EXPECT_EQ(TraceAt("request 229030"), -1);
  Click(TileCentre(RecordOf(43)));
  Pump();
  EXPECT_LT(TraceAt("voice 3 chi0"), TraceAt("request 229020"));
  EXPECT_LT(TraceAt("request 229020"), TraceAt("request 229030"));
  ASSERT_EQ(scene.GetOperationState(), 0) << "the chow was not laid";
  EXPECT_FALSE(scene.IsActionPending());
  std::vector<int32_t> laid;
  for (int i = 0; i < scene.GetHandCapacity(); ++i)
    if (Own(i).bVisible && !Own(i).bStanding) laid.push_back(Own(i).nCode);
  std::sort(laid.begin(), laid.end());
  EXPECT_EQ(laid, (std::vector<int32_t>{42, 43, 44}));
  EXPECT_FALSE(scene.IsThrownMarkVisible(kMJViewLeft));
  ExpectInStep("after the chow");

  // The turn goes on with a throw: a click on the tile in the throw slot.
  ASSERT_TRUE(scene.HasDrawnTile(kMJViewOwn));
  const int32_t thrown = Own(0).nCode;
  Click(TileCentre(0));
  ASSERT_TRUE(Pump(code::kTileThrown));
  EXPECT_EQ(scene.GetTileRecord(kAreaThrownMark, kMJViewOwn, 0)->nCode, thrown);
  ExpectInStep("after the throw");
}

// Two clients: chair 1 waits on the east that banker 3 throws first, the
// own chair holds a pair of it. The own pong is held while chair 1 may
// still win; when chair 1 lets it go, the table tells the own chair its
// time ran out and the held pong, sent again, is laid.
constexpr const char* kHeldPengScript = R"(
hand
banker 3
dice 3 4
wild 114
chair 3 0 1 2 3 4 5 15 16 17 76 77 78 108 36
chair 1 37 38 39 40 41 42 73 74 75 43 52 61 115
chair 0 122 129 9 10 11 12 13 14 18 19 20 21 23
chair 2 24 25 26 27 28 29 30 31 32 45 46 47 48
)";

// Chair 1's own requests: it only passes on the open discard.
class OtherSeat : public CMJRequestBuilders {
 public:
  MJOperationOffer pass;

 protected:
  const MJOperationOffer& GetOperationOffer(int) override { return pass; }
  BOOL IsThrowWithHand() override { return FALSE; }
  int CollectOwnTilesExcept(std::span<int32_t>, int count, int32_t) override { return count; }
  int NextChair(int chair) override { return (chair + 1) % 4; }
};

TEST_F(PlayedAgainstServer, HeldPengIsSentAgainWhenTheClockRunsOutAndThenLaid) {
  ASSERT_NO_FATAL_FAILURE(Open(kHeldPengScript, 2));
  FakeMJApp other_app;
  other_app.chair = 1;
  other_app.room = 3;
  other_app.table = 0;
  TestConnection other;
  ASSERT_NO_FATAL_FAILURE(ConnectLoopback(other, other_app, uint16_t(server.port())));
  other_connection = other.GetConnectionId();
  CString error;
  ASSERT_TRUE(other.EnterGame(error)) << error.GetString();
  ASSERT_TRUE(other.SendStart(error));
  ASSERT_TRUE(connection.SendStart(error));
  ASSERT_TRUE(Pump(code::kNewHand));
  ExpectInStep("dealt");
  ASSERT_TRUE(Pump(code::kTileThrown));
  ASSERT_EQ(scene.GetTileRecord(kAreaThrownMark, kMJViewRight, 0)->nCode, 108);
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferPeng));

  trace.clear();
  Click(ButtonCentre(kOfferPeng));
  EXPECT_EQ(scene.GetOperationState(), 1) << "the pong is held";
  EXPECT_TRUE(scene.IsActionPending());
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "request 229025"), 1);
  // Clicks on the hand meanwhile do nothing.
  Click(TileCentre(1));
  EXPECT_EQ(scene.GetOperationState(), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "request 229025"), 1);

  // Chair 1 passes; the table's time-out makes the own clock run out.
  OtherSeat seat;
  seat.SetBuilderApp(&other_app);
  seat.pass.nChair = 3;
  seat.pass.nTile = 108;
  ASSERT_TRUE(seat.SendPassRequest());
  ASSERT_TRUE(Pump(code::kActionTimeout));
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "request 229025"), 2) << "sent again at the time-out";
  EXPECT_EQ(scene.GetOperationState(), 0);
  EXPECT_FALSE(scene.IsActionPending());
  std::vector<int32_t> laid;
  for (int i = 0; i < scene.GetHandCapacity(); ++i)
    if (Own(i).bVisible && !Own(i).bStanding) laid.push_back(Own(i).nCode);
  std::sort(laid.begin(), laid.end());
  EXPECT_EQ(laid, (std::vector<int32_t>{108, 122, 129}));
  EXPECT_EQ(scene.ZQ_GetPointTo(), 2 * kMJViewOwn);
  ExpectInStep("after the pong");
  other.Close();
}

}  // namespace
}  // namespace mj_test
