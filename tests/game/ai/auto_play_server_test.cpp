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
#include "tests/mjtable/support/seat_table_fixture.h"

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

class AutoPlayTable : public mj_test::SeatTableFixture<PlayingScene> {
 protected:
  // Ticks enough for every own turn of the longest hand, and real time
  // for the messages in between.
  static constexpr int kMaxTicks = 5000;
  static constexpr DWORD kMaxHandMs = 60000;

  void Open(uint32_t seed, const char* script = nullptr) { ASSERT_NO_FATAL_FAILURE(OpenTable(seed, script)); }

  // The server's messages as the router hands them to the scene; the new
  // hand's words and own tiles are put in place as the game's holder would.
  void OnMessage(DWORD id, std::span<const uint8_t> body) {
    // The table tells the own seat when its draw is due; it runs out the
    // seat's time only when a throw or a claim answer was awaited.
    if (id == code::kActionTimeout && (scene.HasDrawnTile(kMJViewOwn) || scene.IsOperationButtonOn(kOfferPass)))
      timed_out = true;
    if (id == code::kNewHand) {
      PlaceNewHand(body);
      new_hand = true;
    } else if (!RouteToScene(id, body)) {
      switch (id) {
        case code::kHandResult: hand_over = true; return;
        default: break;
      }
    }
    EXPECT_EQ(OwnStanding(), ServerHand()) << "after message " << id;
    ++messages;
  }
  // Handles every message that has come.
  void PumpQueued() {
    mj_test::TakeQueuedServerMessages([this](const OzlMsgContext&, DWORD id, std::span<const uint8_t> body) {
      OnMessage(id, body);
      return false;
    });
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
constexpr const char* kKongAndWinScript = mj_test::kKongAndSelfDrawnWinScript;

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
