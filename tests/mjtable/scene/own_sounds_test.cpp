// The own seat's actions as they are heard, on the recording sound
// backend, against canned answers of the stand-in server: the call of an
// action before anything else, even when the request is refused; the draw's
// and the throw's effects; the thrown tile's name only when its flight ends,
// and nothing at all for a throw the server refused.
#include <gtest/gtest.h>

#include "tests/mjtable/support/action_table.h"
#include "tests/mjtable/support/event_scene.h"

namespace mj_test {
namespace {

using namespace mj_request;
using Sounds = std::vector<std::string>;

const std::vector<int32_t> kOwn = {0, 9, 1, 2, 3, 12, 21, 40, 50, 60, 70, 80, 90};

class OwnSounds : public EventSceneTest {
 protected:
  void SetUp() override {
    EventSceneTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartCannedTable(server, game, connection, app));
    scene.SetHandRunning();
    DealAll(kOwn);
    for (const char* name : {"peng0", "gang0", "chi0", "hu0", "hua0", "1", "15"}) Voice(kMJViewOwn, std::string(name) + ".wav");
    Frame();
    Heard();
  }
  void TearDown() override {
    connection.Close();
    server.Stop();
    DropQueuedServerMessages();
    EventSceneTest::TearDown();
  }
  void OwnTurn(int32_t drawn) {
    scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), 2 * kMJViewOwn);
    Hand(kMJViewOwn, 0).nCode = drawn;
    Hand(kMJViewOwn, 0).bVisible = Hand(kMJViewOwn, 0).bStanding = 1;
    Hand(kMJViewOwn, 0).nFace = kFaceUp;
    Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) host.Frame(clock, 30);
  }

  gameserver::GameServer server;
  CannedGame* game = nullptr;
  TestConnection connection;
};

TEST_F(OwnSounds, AThrowSoundsAtOnceAndNamesItsTileWhenItLands) {
  OwnTurn(0);
  game->Set(kThrowTile, {kReplyOk, {}});
  ASSERT_EQ(scene.ExecuteThrow(0), 1);
  EXPECT_EQ(Heard(), (Sounds{"s29103"}));
  Frames(2);
  EXPECT_EQ(Heard(), (Sounds{"v3:1"}));
}

TEST_F(OwnSounds, ARefusedThrowIsNotHeard) {
  OwnTurn(0);
  for (uint32_t code : {kReplyDiscardRefused, uint32_t(229999)}) {
    game->Set(kThrowTile, {code, {}});
    EXPECT_EQ(scene.ExecuteThrow(0), 0) << code;
    Frames(2);
    EXPECT_TRUE(Heard().empty()) << code;
    EXPECT_TRUE(Hand(kMJViewOwn, 0).bVisible) << code;
  }
}

TEST_F(OwnSounds, TheDrawSoundsOnceAndTheLeftThrowGoesToItsRows) {
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), 2 * kMJViewOwn);
  game->Set(kDrawTile, {kReplyOk, TileAnswer(40, info.GetNextDrawPosition(), 0)});
  ASSERT_EQ(scene.ExecuteDraw(), 1);
  Frames(20);
  EXPECT_EQ(Heard(), (Sounds{"s29104"}));
  EXPECT_EQ(Hand(kMJViewOwn, 0).nCode, 40);
}

TEST_F(OwnSounds, ActionCallsComeFirstEvenWhenTheServerRefuses) {
  game->SetFallback({229999, {}});
  struct Case {
    const char* what;
    std::function<void()> act;
    Sounds heard;
  };
  const Case cases[] = {
      {"pong", [&] { scene.OnPengButton(); }, {"v3:peng0"}},
      {"kong on a discard", [&] { scene.OnGangButton(); }, {"v3:gang0"}},
      {"win", [&] {
         scene.Offer(kOfferHu).bEnabled = 1;
         scene.DeclareHu();
       }, {"v3:hu0"}},
  };
  for (const Case& c : cases) {
    scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), 0);
    Frames(1);
    Heard();
    c.act();
    Frames(2);
    EXPECT_EQ(Heard(), c.heard) << c.what;
    EXPECT_EQ(Standing(kMJViewOwn), 13) << c.what;
  }
}

}  // namespace
}  // namespace mj_test
