// Automatic play plays whole hands for the own seat (chair 0) against the
// stand-in server and three bots: the table clock's ticks are the only
// thing the test gives it. After every server message the own standing
// tiles match the server's view of the chair's hand, and no wild tile is
// thrown while the hand holds another tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/rules/game_records.h"
#include "peers/gameserver/table/seat_table.h"
#include "peers/gameserver/table/table_messages.h"
#include "platform/core/time.h"
#include "tests/game/ai/ai_scene.h"
#include "tests/mjtable/support/action_table.h"

namespace ai_test {
namespace {

namespace code = gameserver::game_code;

// Every throw the scene makes, with what the hand held when it made it.
class PlayingScene : public AiScene {
 public:
  int ExecuteThrow(int index) override {
    const MJTileRecord* thrown = GetTileRecord(kAreaHandStanding, kMJViewOwn, index);
    if (thrown && thrown->bVisible && thrown->bStanding) {
      bool other_than_wild = false;
      for (int i = 0; i < GetHandCapacity(); ++i) {
        const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
        if (r.bVisible && r.bStanding && !IsJokerTile(r.nCode)) other_than_wild = true;
      }
      if (IsJokerTile(thrown->nCode) && other_than_wild) wild_throws.push_back(thrown->nCode);
      ++throws;
      if (trace) trace->push_back("throw " + std::to_string(thrown->nCode));
    }
    return AiScene::ExecuteThrow(index);
  }
  int throws = 0;
  std::vector<std::string>* trace = nullptr;
  std::vector<int32_t> wild_throws;
};

class AutoPlayTable : public ::testing::Test {
 protected:
  // Ticks enough for every own turn of the longest hand, and real time
  // for the messages in between.
  static constexpr int kMaxTicks = 5000;
  static constexpr DWORD kMaxHandMs = 60000;

  void Open(uint32_t seed, const char* script = nullptr) {
    OzlLogInit(nullptr, OZL_LOG_CRLF);
    RegisterSocketWindowClass();
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    gameserver::SeatTable::Settings settings;
    settings.bots = 3;
    settings.seed = seed;
    settings.clock = [this] { return now_; };
    if (script) {
      std::string error;
      auto parsed = gameserver::ParseTableScript(script, error);
      ASSERT_TRUE(parsed) << error;
      settings.script = *parsed;
    }
    auto table = std::make_unique<gameserver::SeatTable>(server, settings);
    table_ = table.get();
    server.AddModule(std::move(table));
    ASSERT_TRUE(server.Start(0));
    app.chair = 0;
    app.room = 3;
    app.table = 0;
    app.info = &info;
    info.SetApp(&app);
    connection.trace = &trace;
    scene.trace = &trace;
    ASSERT_NO_FATAL_FAILURE(mj_test::ConnectLoopback(connection, app, uint16_t(server.port())));
    scene.SetApp(&app);
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(1024, 768);
    host.Start();
  }
  void TearDown() override {
    connection.Close();
    server.Stop();
    mj_test::DropQueuedServerMessages();
  }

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
  std::vector<int32_t> OwnStanding() {
    std::vector<int32_t> codes;
    for (int i = 0; i < scene.GetHandCapacity(); ++i)
      if (Own(i).bVisible && Own(i).bStanding) codes.push_back(Own(i).nCode);
    std::sort(codes.begin(), codes.end());
    return codes;
  }

  // The server's messages as the router hands them to the scene; the new
  // hand's words and own tiles are put in place as the game's holder would.
  void OnMessage(DWORD id, std::span<const uint8_t> body) {
    if (id == code::kNewHand) {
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
      new_hand = true;
    } else {
      switch (id) {
        case code::kHandResult: hand_over = true; return;
        case code::kTileThrown: scene.OnTileThrown(body); break;
        case code::kTileDrawn: scene.OnTileDrawn(body); break;
        case code::kTilesDealt: scene.OnTilesDealt(body); break;
        case code::kActionTimeout: timed_out = true; break;
        case code::kPengClaimed: scene.OnPengClaimed(body); break;
        case code::kPengMeld: scene.OnPengMeld(body); break;
        case code::kChiClaimed: scene.OnChiClaimed(body); break;
        case code::kChiMeld: scene.OnChiMeld(body); break;
        case code::kGangClaimed: scene.OnGangClaimed(body); break;
        case code::kGangMeld:
        case code::kConcealedGangMeld:
        case code::kAddedGangMeld: scene.OnGangMeld(id, body); break;
        default: break;
      }
    }
    EXPECT_EQ(OwnStanding(), ServerHand()) << "after message " << id;
    ++messages;
  }
  // Handles every message that has come.
  void PumpQueued() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_OZL_MESSAGE) {
        DispatchMessage(&msg);
        continue;
      }
      std::unique_ptr<OzlMsgContext> context(reinterpret_cast<OzlMsgContext*>(msg.wParam));
      std::unique_ptr<OzlMsgRecord> record(reinterpret_cast<OzlMsgRecord*>(msg.lParam));
      OnMessage(record->GetCode(), std::span<const uint8_t>(record->pBody, size_t(std::max<LONG>(record->nBodyLen, 0))));
    }
  }
  // Starts the hand, switches auto-play on and gives it the clock's ticks
  // while the own seat has something to do, until the hand's result.
  void PlayHand() {
    CString error;
    ASSERT_TRUE(connection.SendStart(error));
    const DWORD start = GetTickCount();
    while (!new_hand && GetTickCount() - start < kMaxHandMs) {
      PumpQueued();
      if (!new_hand) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    ASSERT_TRUE(new_hand);
    scene.SetAutoPlay();
    ASSERT_TRUE(scene.IsAutoPlayOn());
    int ticks = 0;
    while (!hand_over && ticks < kMaxTicks && GetTickCount() - start < kMaxHandMs) {
      PumpQueued();
      if (hand_over) break;
      host.Frame(clock, 30);
      if (OwnMove()) {
        // A second is long: whatever the server sent before it has come.
        // The answer to a request follows every message sent before it.
        connection.IsGameRunning();
        PumpQueued();
        if (hand_over) break;
        if (!OwnMove()) continue;
        scene.OnTimer(CMJScene::kTickTimer);
        ++ticks;
      } else {
        // Another seat moves: wait for its message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      }
    }
    EXPECT_TRUE(hand_over) << "the hand did not end: " << ticks << " ticks, " << messages << " messages";
    EXPECT_FALSE(timed_out) << "the server had to play for the own seat";
    EXPECT_TRUE(scene.wild_throws.empty()) << "a wild tile was thrown: " << scene.wild_throws.front();
    EXPECT_TRUE(scene.IsAutoPlayOn());
  }
  const mj_test::SentRequest* Sent(DWORD id) const {
    for (const mj_test::SentRequest& r : connection.sent)
      if (r.id == id) return &r;
    return nullptr;
  }
  // The own seat has something to do: its turn, or a claim offer.
  bool OwnMove() { return scene.ZQ_GetPointTo() == 2 * kMJViewOwn || scene.IsOperationButtonOn(kOfferPass); }

  mj_test::FakeMJApp app;
  gameserver::GameServer server;
  gameserver::SeatTable* table_ = nullptr;
  int64_t now_ = 1000000;
  std::vector<std::string> trace;
  mj_test::TraceConnection connection;
  mj_test::WordGameInfo info;
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  PlayingScene scene;
  bool new_hand = false, hand_over = false, timed_out = false;
  int messages = 0;
};

class AutoPlayAgainstServer : public AutoPlayTable, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(AutoPlayAgainstServer, PlaysAWholeHandForTheOwnSeat) {
  ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
  ASSERT_NO_FATAL_FAILURE(PlayHand());
  EXPECT_GT(scene.throws, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoPlayAgainstServer, ::testing::Values(1u, 7u, 23u, 2024u));

// Chair 0 deals with four of 1m, 2p-7p, a pair of 9p and 2s 3s: auto-play
// lays the kong, throws the replacement (a lone south wind), passes chair
// 1's throw if a chow is offered, draws 4s and declares the self-drawn win.
// The bots hold one tile of a face at most and draw faces nobody holds.
constexpr const char* kKongAndWinScript = R"(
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

TEST_F(AutoPlayTable, LaysTheKongAndDeclaresTheSelfDrawnWin) {
  ASSERT_NO_FATAL_FAILURE(Open(5, kKongAndWinScript));
  ASSERT_NO_FATAL_FAILURE(PlayHand());
  const mj_test::SentRequest* win = Sent(mj_request::kHu);
  ASSERT_NE(win, nullptr) << "no win declared";
  EXPECT_EQ(win->At(24), mj_request::kHuSelfDrawn);
  EXPECT_EQ(win->At(20), 75);
  EXPECT_NE(Sent(mj_request::kConcealedGang), nullptr) << "no kong laid";
  ASSERT_EQ(scene.throws, 1);
  EXPECT_EQ(scene.GetTileRecord(kAreaDiscards, kMJViewOwn, 0)->nCode, 109) << "the lone wind went first";
}

}  // namespace
}  // namespace ai_test
