// The game's table set-up from the hand data: the wall's start with the wild
// indicator, the screen-size classes, a rejoined player's locks, the own win
// declared without its call, and hand data whose fields are out of range.
#include <gtest/gtest.h>

#include "tests/game/support/qorv_scene_fixture.h"
#include "tests/mjtable/support/action_table.h"

namespace qorv_test {
namespace {

using namespace mj_request;

// Opens the scene without a server, as these tests feed hand data straight in; InWall reads
// whether a wall place still shows its tile, with places numbered 0 to 135.
class TableSetup : public QorvSceneTest {
 protected:
  void SetUp() override { Open({1024, 768}); }
  bool InWall(int p) { return scene.GetTileRecord(kAreaWall, 0, p)->bVisible != 0; }
};

// Three back draws take 38 and 39, then come to 36, where the indicator lies; 34 goes in its
// place, and 37 is left for a later draw.
TEST_F(TableSetup, ABackDrawOnTheIndicatorTakesThePlaceTwoFurtherOn) {
  QorvHand hand;
  hand.break_position = 40;  // back draws run 38, 39, 36, 37, 34 ...
  hand.indicator_position = 36;
  hand.indicator_tile = 107;
  hand.back_draws = 3;
  // Equal to the break position, so no tile has left from the front and every gap checked below
  // comes from the back draws.
  hand.next_draw = 40;
  StartHand(hand);
  EXPECT_FALSE(InWall(38));
  EXPECT_FALSE(InWall(39));
  EXPECT_FALSE(InWall(34));
  EXPECT_TRUE(InWall(37)) << "the place right after the indicator stays";
  ASSERT_TRUE(InWall(36));
  const MJTileRecord& indicator = *scene.GetTileRecord(kAreaWall, 0, 36);
  EXPECT_EQ(indicator.nFace, kFaceUp);
  EXPECT_EQ(indicator.nCode, 107);
  // The streamed front() runs only when the check fails, that is when the log holds a line, so it
  // is never called on an empty log.
  EXPECT_TRUE(scene.log.empty()) << scene.log.front();
}

// Front draws empty the places from the break up to, but not including, the next draw: 40 to 44
// here. The default indicator tile of -1 leaves the whole wall face down.
TEST_F(TableSetup, WithoutBackDrawsOnlyTheFrontDrawsLeaveAndNoTileTurnsUp) {
  QorvHand hand;
  hand.break_position = 40;
  hand.next_draw = 45;
  StartHand(hand);
  for (int p = 0; p < 136; ++p) {
    EXPECT_EQ(InWall(p), p < 40 || p >= 45) << p;
    EXPECT_EQ(scene.GetTileRecord(kAreaWall, 0, p)->nFace, kFaceDown) << p;
  }
}

TEST_F(TableSetup, ScreenSizeClasses) {
  const struct {
    SIZE size;
    int size_class;
  } cases[] = {{{640, 480}, -1}, {{800, 600}, 1}, {{800, 700}, -1}, {{1024, 700}, -1}, {{1024, 768}, 2},
               {{1024, 800}, 3}, {{1280, 1024}, 3}, {{1280, 720}, -1}, {{900, 700}, -1}};
  for (const auto& c : cases) {
    // The class is worked out from the application's screen at each call, so the scene need not be
    // opened again; a size that fits no class gives -1.
    app.screen = c.size;
    EXPECT_EQ(scene.GetScreenSizeClass(), c.size_class) << c.size.cx << "x" << c.size.cy;
  }
}

TEST_F(TableSetup, ARejoinedPlayerGetsBothLocksBackFromTheSnapshot) {
  QorvHand hand;
  hand.dealer = 1;
  hand.current = 0;
  hand.own = {3, 4, 11, 20, 40, 50, 60, 70, 80, 90, 100, 44, 108, 66};
  const HandDataRecord record = hand.Record();
  std::span<uint8_t> snapshot = info.SnapshotStorage();
  // The snapshot begins with the same status block as the new-hand record, so that part is copied
  // and the fields after it are written one by one.
  std::copy_n(record.bytes().begin(), StatusBlock::kSize, snapshot.begin());
  auto put = [&](size_t at, int32_t v) { StoreLe32(snapshot.data() + at, uint32_t(v)); };
  for (int32_t chair = 0; chair < 4; ++chair) put(CQorvGameInfo::kHandCounts + 4 * size_t(chair), chair == 0 ? 14 : 13);
  for (size_t i = 0; i < 32; ++i) put(CQorvGameInfo::kOwnHand + 4 * i, i < hand.own.size() ? hand.own[i] : -1);
  for (size_t i = 0; i < 4 * 36; ++i) put(CQorvGameInfo::kSnapshotDiscards + 4 * i, -1);
  // Codes of one kind in this suit lie 9 apart: 29, 20 and 11 all leave 2 when divided by 9, so
  // the hand's 11 and 20 must lock.
  put(CQorvGameInfo::kChowLockTile, 29);  // a 3 of characters
  put(CQorvGameInfo::kThrowLockFlag, 0);
  put(CQorvGameInfo::kArrivedTile, -1);
  scene.RebuildTable();
  Frames(100);
  int locked = 0;
  for (int i = 0; i < 14; ++i) {
    const MJTileRecord& r = Own(i);
    if (!r.bVisible || !r.bStanding) continue;
    EXPECT_EQ(r.bLocked != 0, r.nCode == 11 || r.nCode == 20) << r.nCode;
    locked += r.bLocked;
  }
  // Keeps the loop from passing on a hand where no tile stands.
  EXPECT_EQ(locked, 2);
  const Entity* wild = scene.Entities().GetEntity(scene.WildTilePlaneEntity());
  ASSERT_NE(wild, nullptr);
  EXPECT_TRUE(wild->IsVisible());
  // A lock tile outside the tile set locks nothing.
  info.SetChowLockTile(900);
  // The 11 and 20 are still locked from the rebuild, so this also shows that applying the lock
  // clears old marks.
  scene.ApplyChowLock();
  for (int i = 0; i < 14; ++i) EXPECT_FALSE(Own(i).bLocked) << i;
}

// The scene with the voice folders it asks for kept.
class VoiceScene : public QorvSceneTest {
 protected:
  void SetUp() override {
    Open({1024, 768});
    ConnectServer();
  }
};

TEST_F(VoiceScene, TheOwnWinIsDeclaredWithoutItsCall) {
  QorvHand hand;
  StartHand(hand);
  scene.Offer(kOfferHu).bEnabled = 1;
  scene.Offer(kOfferHu).nTile = Own(0).nCode;
  Reply(kHu, kReplyOk);
  // Drops any voice asked for during the deal, so that only the declaration is judged.
  scene.voice_views.clear();
  EXPECT_EQ(scene.DeclareHu(), 1);
  Received(kHu);
  EXPECT_TRUE(scene.voice_views.empty()) << "the winner's call comes with the hand result";
  // Every other own call is still spoken.
  scene.PlaySeatSound(kMJViewOwn, scene.GetSoundName(CMJScene::kVoicePengOwn));
  // Shows that the recorder does hear own calls, without which the empty list above would prove
  // little.
  EXPECT_EQ(scene.voice_views, (std::vector<int>{kMJViewOwn}));
}

struct BadField {
  const char* what;
  void (*spoil)(QorvHand&);
};

TEST_F(TableSetup, HandDataOutOfRangeIsLoggedAndDropped) {
  const BadField cases[] = {
      {"dice", [](QorvHand& h) { h.dice = {0, 7, 0, 0}; }},
      {"dealer", [](QorvHand& h) { h.dealer = 9; }},
      {"negative dealer", [](QorvHand& h) { h.dealer = -3; }},
      {"wild tile", [](QorvHand& h) { h.wild1 = 500; }},
      {"indicator", [](QorvHand& h) {
         h.indicator_tile = 300;
         h.indicator_position = 200;
       }},
      {"back draws", [](QorvHand& h) { h.back_draws = 100000; }},
      {"break", [](QorvHand& h) { h.break_position = 999; }},
      {"next draw", [](QorvHand& h) { h.next_draw = -5; }},
  };
  for (const BadField& c : cases) {
    QorvHand hand;
    c.spoil(hand);
    // Cleared for each case, so a line logged for an earlier bad field cannot pass for this one.
    scene.log.clear();
    StartHand(hand);
    EXPECT_FALSE(scene.log.empty()) << c.what;
  }
}

}  // namespace
}  // namespace qorv_test
