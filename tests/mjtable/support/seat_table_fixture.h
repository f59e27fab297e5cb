// A scene seated at chair 0 of the stand-in server's seat table on
// loopback, with bots in the other chairs and the table's clock in the
// test's hands: starting the server, the server's and the scene's view of
// the own hand, the new hand's placement and the pumping of the server's
// messages to the scene.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "engine/core/control.h"
#include "game/rules/game_records.h"
#include "peers/gameserver/table/seat_table.h"
#include "peers/gameserver/table/table_messages.h"
#include "platform/core/time.h"
#include "tests/mjtable/support/action_table.h"
#include "tests/support/seat_table_server.h"

namespace mj_test {

// A hand the own chair wins by itself after a concealed kong. Tile ids:
// suits shape x 36 + copy x 9 + value - 1, honours 108 + copy x 7 +
// value - 1; the wild tile is the seventh honour, which nobody holds.
// Chair 0 deals with four of 0's face, 2-7 and a pair of 9 of the second
// suit, and 2 3 of the third; the kong's replacement is a south wind it
// throws, and its draw, the third suit's 4, completes the hand. Chair 1's
// throw may offer the own chair a chow; the bots hold one tile of a face
// at most and draw faces nobody holds, so no bot claims.
inline constexpr const char* kKongAndSelfDrawnWinScript = R"(
hand
banker 0
dice 3 4
wild 114
chair 0 0 9 18 27 37 38 39 40 41 42 44 53 73 74
chair 1 1 2 3 4 5 6 7 8 36 43 108 110 111
chair 2 10 11 12 13 14 15 16 17 76 77 78 79 80
chair 3 19 20 21 22 23 24 25 26 45 52 115 117 118
replacements 109
draws 112 113 120 75
)";

template <class Scene>
class SeatTableFixture : public ::testing::Test {
 protected:
  // Starts the server with `bots` bots on `seed` (and the hand `script`
  // when given), connects chair 0 to it and starts the scene's host.
  void OpenTable(uint32_t seed, const char* script, int32_t bots = 3) {
    PrepareConnectionThread();
    gameserver::SeatTable::Settings settings;
    settings.bots = bots;
    settings.seed = seed;
    settings.clock = [this] { return now_; };
    ASSERT_NO_FATAL_FAILURE(testsupport::AddSeatTable(server, settings, script, &table_));
    ASSERT_TRUE(server.Start(0));
    app.chair = 0;
    app.room = 3;
    app.table = 0;
    app.info = &info;
    info.SetApp(&app);
    connection.trace = &trace;
    scene.trace = &trace;
    ASSERT_NO_FATAL_FAILURE(ConnectLoopback(connection, app, uint16_t(server.port())));
    // The table seats only who entered, as the client does at its start.
    CString error;
    ASSERT_TRUE(connection.EnterGame(error)) << error.GetString();
    trace.clear();
    scene.SetApp(&app);
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(1024, 768);
    host.Start();
  }
  void TearDown() override {
    connection.Close();
    server.Stop();
    DropQueuedServerMessages();
  }

  // The server's hand of the own chair, sorted.
  std::vector<int32_t> ServerHand() {
    std::vector<int32_t> ids;
    server.RunOnLoop([&] {
      int32_t out[64];
      std::fill(std::begin(out), std::end(out), -1);
      const int32_t n = table_->rules().CollectHandIds(0, out);
      for (int32_t i = 0; i < n && i < 64; ++i)
        if (out[i] >= 0) ids.push_back(out[i]);
    });
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  MJTileRecord& Own(int i) { return *scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i); }
  // Hands the messages that have come to `handle` (which answers whether
  // the message was the scene's), running engine frames between them, until
  // one of id `want` has come: false when it does not within `ms`. With no
  // `want`, handles what has come and returns.
  template <class Handle>
  bool PumpUntil(DWORD want, int ms, Handle&& handle) {
    const DWORD start = GetTickCount();
    for (;;) {
      const bool seen = TakeQueuedServerMessages(
          [&](const OzlMsgContext& context, DWORD id, std::span<const uint8_t> body) {
            return handle(context, id, body) && want && id == want;
          });
      if (seen) return true;
      if (!want || GetTickCount() - start > DWORD(ms)) return !want;
      host.Frame(clock, 30);
      // Waits for the next message (or a moment) without spinning.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }
  // A left click on the table at a point, as the mouse gives it.
  void Click(POINT p) {
    scene.OnMouseMove(0, p.x, p.y);
    host.Frame(clock, 30);
    scene.OnLButtonDown(1, p.x, p.y);
    host.Frame(clock, 30);
    scene.OnLButtonUp(0, p.x, p.y);
    host.Frame(clock, 30);
  }
  POINT ButtonCentre(int index) {
    Control* c = scene.Entities().GetControl(scene.OperationControlId(index));
    Entity* e = c ? scene.Entities().GetEntity(c->GetEntityId()) : nullptr;
    return e ? POINT{e->GetX(), e->GetY()} : POINT{-1, -1};
  }
  POINT TileCentre(int index) {
    const RECT area = scene.GetHandAreaRect(kMJViewOwn);
    return {area.left + Own(index).nX + scene.Metrics().nOwnWidth / 2,
            area.top + Own(index).nY + scene.Metrics().nOwnHeight / 2};
  }
  // The own standing tiles, sorted.
  std::vector<int32_t> OwnStanding() {
    std::vector<int32_t> codes;
    for (int i = 0; i < scene.GetHandCapacity(); ++i)
      if (Own(i).bVisible && Own(i).bStanding) codes.push_back(Own(i).nCode);
    std::sort(codes.begin(), codes.end());
    return codes;
  }

  // The new hand's words and own tiles put in place as the game layer's
  // holder would, and the hand started on the scene.
  void PlaceNewHand(std::span<const uint8_t> body) {
    HandDataRecord data;
    ASSERT_TRUE(data.Assign(body));
    for (size_t n = 0; n < 41; ++n) info.SetWord(n, int32_t(LoadLe32(body.data() + 4 * n)));
    info.SetWord(18, 15);
    info.SetWord(39, 8);
    scene.ResetTable();
    for (int i = 0; i < data.HandCount(0) && i < 14; ++i) {
      MJTileRecord& r = Own(i == 13 ? 0 : i + 1);
      r.nCode = data.HandTile(i);
      r.bVisible = r.bStanding = 1;
      r.nFace = kFaceUp;
    }
    scene.SetHandRunning();
    scene.StartTurnClock();
    scene.UpdateOperationButtons();
    scene.RedrawPart(kRedrawAll);
  }
  // The play's messages as the router hands them to the scene; answers
  // false for any other.
  bool RouteToScene(DWORD id, std::span<const uint8_t> body) {
    namespace code = gameserver::game_code;
    switch (id) {
      case code::kTileThrown: scene.OnTileThrown(body); return true;
      case code::kTileDrawn: scene.OnTileDrawn(body); return true;
      case code::kTilesDealt: scene.OnTilesDealt(body); return true;
      case code::kPengClaimed: scene.OnPengClaimed(body); return true;
      case code::kPengMeld: scene.OnPengMeld(body); return true;
      case code::kChiClaimed: scene.OnChiClaimed(body); return true;
      case code::kChiMeld: scene.OnChiMeld(body); return true;
      case code::kGangClaimed: scene.OnGangClaimed(body); return true;
      case code::kGangMeld:
      case code::kConcealedGangMeld:
      case code::kAddedGangMeld: scene.OnGangMeld(id, body); return true;
      default: return false;
    }
  }

  FakeMJApp app;
  gameserver::GameServer server;
  gameserver::SeatTable* table_ = nullptr;
  int64_t now_ = 1000000;
  std::vector<std::string> trace;
  TraceConnection connection;
  WordGameInfo info;
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  Scene scene;
};

}  // namespace mj_test
