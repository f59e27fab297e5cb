// The game's two throw locks on the own hand against canned server answers:
// after an own chow the tiles of the chowed kind are dimmed and refused until
// the next own throw; under the throw-lock flag only the tile that just
// arrived may be thrown, and the clock is cut to one second unless the
// player can win or declare a kong.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/kinds/image_entity.h"
#include "tests/game/support/qorv_scene_fixture.h"
#include "tests/mjtable/support/action_table.h"

namespace qorv_test {
namespace {

using namespace mj_request;

constexpr uint32_t kChiBit = 0x4, kHuBit = 0x8, kPassBit = 0x20;
constexpr int kOwnClock = 2 * kMJViewOwn;

class ThrowLocks : public QorvSceneTest {
 protected:
  void SetUp() override {
    Open({1024, 768});
    ConnectServer();
  }
  int RecordOf(int32_t code) {
    for (int i = 0; i < scene.GetHandSize(); ++i)
      if (Own(i).bVisible && Own(i).bStanding && Own(i).nCode == code) return i;
    return -1;
  }
  std::vector<int32_t> LockedCodes() {
    std::vector<int32_t> codes;
    for (int i = 0; i < scene.GetHandSize(); ++i)
      if (Own(i).bVisible && Own(i).bStanding && Own(i).bLocked) codes.push_back(Own(i).nCode);
    std::sort(codes.begin(), codes.end());
    return codes;
  }
  const ImageEntity* EntityOf(int record) {
    return static_cast<const ImageEntity*>(scene.Entities().GetEntity(scene.TileEntityId(Own(record).nObject)));
  }
  // Mean brightness of an own tile's face on the screen.
  double Brightness(int record) {
    const RECT area = scene.GetHandAreaRect(kMJViewOwn);
    const MJTileRecord& r = Own(record);
    long sum = 0, n = 0;
    for (int y = area.top + r.nY + 6; y < area.top + r.nY + 70; ++y)
      for (int x = area.left + r.nX + 6; x < area.left + r.nX + 48; ++x, ++n) {
        const mj_test::Rgb c = At(x, y);
        sum += c.r + c.g + c.b;
      }
    return n ? double(sum) / double(n) : 0;
  }
  int32_t OwnThrown() { return scene.IsThrownMarkVisible(kMJViewOwn) ? scene.GetTileRecord(kAreaThrownMark, kMJViewOwn, 0)->nCode : -1; }
  void ChowFromTheLeft(int32_t tile, int32_t a, int32_t b) {
    Discard(1, tile, kChiBit | kPassBit);
    Reply(kChi, kReplyOk);
    MJTileList raised;
    scene.ClearTileList(raised);
    raised[0] = a;
    raised[1] = b;
    ASSERT_EQ(scene.ExecuteChi(raised), 1);
  }
};

TEST_F(ThrowLocks, ChowDimsAndRefusesTheChowedKindUntilTheNextThrow) {
  // 3 of characters chowed with 4 and 5: the other two 3s of characters lock.
  StartSecondChairDeals({3, 4, 11, 20, 40, 50, 60, 70, 80, 90, 100, 44, 108});
  ChowFromTheLeft(2, 3, 4);
  Frames(100);
  Save("chow_lock.png");
  EXPECT_EQ(info.GetChowLockTile(), 2);
  EXPECT_EQ(LockedCodes(), (std::vector<int32_t>{11, 20}));
  const int locked = RecordOf(11), free_tile = RecordOf(40);
  ASSERT_GE(locked, 0);
  ASSERT_GE(free_tile, 0);
  EXPECT_DOUBLE_EQ(EntityOf(locked)->GetDisplayFactor(), 0.6);
  EXPECT_DOUBLE_EQ(EntityOf(free_tile)->GetDisplayFactor(), 1.0);
  EXPECT_LT(Brightness(locked), 0.8 * Brightness(free_tile));

  // A click on the locked tile throws nothing.
  Reply(kThrowTile, kReplyOk);
  scene.AutoFlowerOrThrow(Own(locked), Own(locked).nObject);
  EXPECT_EQ(OwnThrown(), -1);
  // Any other tile goes, and the lock goes with it.
  EXPECT_EQ(scene.ExecuteThrow(free_tile), 1);
  EXPECT_EQ(OwnThrown(), 40);
  EXPECT_EQ(info.GetChowLockTile(), -1);
  EXPECT_TRUE(LockedCodes().empty());
}

TEST_F(ThrowLocks, ARefusedThrowStillEndsTheChowLock) {
  StartSecondChairDeals({3, 4, 11, 20, 40, 50, 60, 70, 80, 90, 100, 44, 108});
  ChowFromTheLeft(2, 3, 4);
  Reply(kThrowTile, kReplyDiscardRefused);
  EXPECT_EQ(scene.ExecuteThrow(RecordOf(40)), 0);
  EXPECT_EQ(info.GetChowLockTile(), -1);
  EXPECT_EQ(OwnThrown(), -1);
}

TEST_F(ThrowLocks, AChowLeavingTwoLooseTilesLocksNothing) {
  StartSecondChairDeals({3, 4, 11, 40});
  // Late in a hand: only these four tiles stand.
  for (int i = 5; i < scene.GetHandSize(); ++i) Own(i).bVisible = Own(i).bStanding = 0;
  ChowFromTheLeft(2, 3, 4);
  EXPECT_EQ(info.GetChowLockTile(), 2);
  EXPECT_TRUE(LockedCodes().empty());
}

TEST_F(ThrowLocks, AChowWithAWildTileInThePairIsRefusedWithoutARequest) {
  StartSecondChairDeals({3, 108, 40, 50});
  Discard(1, 2, kChiBit | kPassBit);
  MJTileList pair;
  scene.ClearTileList(pair);
  pair[0] = 3;
  pair[1] = 108;  // the east wind is wild this hand
  MJTileList out;
  EXPECT_EQ(scene.CanChiOnDiscard(pair, 2, out), 0);
  pair[1] = 4;
  EXPECT_EQ(scene.CanChiOnDiscard(pair, 2, out), 1);
  pair[1] = 108;
  Reply(kChi, kReplyOk);
  EXPECT_EQ(scene.ExecuteChi(pair), 0);
  EXPECT_EQ(info.GetChowLockTile(), -1);
  EXPECT_EQ(RecordOf(108) >= 0, true) << "the wild tile stays in the hand";
}

TEST_F(ThrowLocks, UnderTheLockFlagOnlyTheDrawnTileMayGoAndTheClockIsCut) {
  StartSecondChairDeals({3, 4, 11, 20, 40, 50, 60, 70, 80, 90, 100, 44, 108});
  info.SetThrowLockFlag(1);
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), kOwnClock);
  scene.SetClockSeconds(15);
  Reply(kDrawTile, kReplyOk, mj_test::TileAnswer(66, 93, 0));
  ASSERT_EQ(scene.ExecuteDraw(), 1);
  Frames(500);
  Save("drawn_tile_lock.png");
  EXPECT_EQ(info.GetArrivedTile(), 66);
  EXPECT_FALSE(Own(0).bLocked);
  EXPECT_EQ(Own(0).nCode, 66);
  EXPECT_EQ(LockedCodes().size(), 13u);
  EXPECT_EQ(scene.GetClockSeconds(), 1);
  EXPECT_LT(Brightness(RecordOf(40)), 0.8 * Brightness(0));
  // The clock runs out: the one free tile is thrown.
  Reply(kThrowTile, kReplyOk);
  scene.OnClockTimeout();
  EXPECT_EQ(OwnThrown(), 66);
}

TEST_F(ThrowLocks, AWinOfferedWithTheDrawLeavesTheClockAlone) {
  StartSecondChairDeals({3, 4, 11, 20, 40, 50, 60, 70, 80, 90, 100, 44, 108});
  info.SetThrowLockFlag(1);
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), kOwnClock);
  scene.SetClockSeconds(15);
  Reply(kDrawTile, kReplyOk, mj_test::TileAnswer(66, 93, kHuBit));
  ASSERT_EQ(scene.ExecuteDraw(), 1);
  EXPECT_EQ(LockedCodes().size(), 13u);
  EXPECT_EQ(scene.GetClockSeconds(), 15);
  EXPECT_TRUE(scene.IsOperationButtonOn(kOfferHu));
}

TEST_F(ThrowLocks, AnArrivedTileNotInTheHandLocksNothing) {
  StartSecondChairDeals({3, 4, 11, 20, 40, 50, 60, 70, 80, 90, 100, 44, 108});
  info.SetThrowLockFlag(1);
  Own(0).nCode = 66;
  Own(0).bVisible = Own(0).bStanding = 1;
  info.SetArrivedTile(67);  // a snapshot naming a tile the hand does not hold
  scene.ApplyDrawnTileLock();
  EXPECT_TRUE(LockedCodes().empty());
  EXPECT_FALSE(scene.log.empty());
}

TEST_F(ThrowLocks, ATimeOutThrowsTheFirstFreeTileWhenTheDrawnOneIsLocked) {
  StartSecondChairDeals({3, 4, 11, 20, 40, 50, 60, 70, 80, 90, 100, 44, 108});
  // The chowed kind arrives as the drawn tile.
  info.SetChowLockTile(2);
  Own(0).nCode = 29;
  Own(0).bVisible = Own(0).bStanding = 1;
  scene.ApplyChowLock();
  ASSERT_TRUE(Own(0).bLocked);
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), kOwnClock);
  const int expected = scene.FindFirstThrowableTile();
  ASSERT_GT(expected, 0);
  const int32_t code = Own(expected).nCode;
  Reply(kThrowTile, kReplyOk);
  scene.OnClockTimeout();
  EXPECT_EQ(OwnThrown(), code);
  EXPECT_NE(code, 29);
}

// Only a time-out's throw the table took counts toward auto-play.
TEST_F(ThrowLocks, ATimedOutThrowCountsOnlyWhenTheTableTookIt) {
  StartSecondChairDeals({3, 4, 11, 20, 40, 50, 60, 70, 80, 90, 100, 44, 108});
  Own(0).nCode = 29;
  Own(0).bVisible = Own(0).bStanding = 1;
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), kOwnClock);
  Reply(kThrowTile, kReplyDiscardRefused);
  scene.OnClockTimeout();
  EXPECT_EQ(scene.GetAutoPlayState(), 0);
  Reply(kThrowTile, kReplyOk);
  scene.OnClockTimeout();
  EXPECT_EQ(OwnThrown(), 29);
  EXPECT_EQ(scene.GetAutoPlayState(), 1);
}

TEST_F(ThrowLocks, ATimeOutThrowsNothingOnceTheTickTimerHasStopped) {
  // The hand is still noted as running, but its result stopped the clock.
  StartSecondChairDeals({3, 4, 11, 20, 40, 50, 60, 70, 80, 90, 100, 44, 108});
  Own(0).nCode = 29;
  Own(0).bVisible = Own(0).bStanding = 1;
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), kOwnClock);
  ASSERT_TRUE(scene.IsHandRunningHere());
  app.frame.View().tick_id = 0;
  Reply(kThrowTile, kReplyOk);
  scene.OnClockTimeout();
  EXPECT_EQ(OwnThrown(), -1);
  EXPECT_TRUE(Own(0).bVisible);
}

TEST_F(ThrowLocks, AKongReplacementUnderTheLockFlagIsTheOnlyTileThatMayGo) {
  StartSecondChairDeals({0, 9, 18, 27, 40, 50, 60, 70, 80, 90, 100, 44, 108});
  Own(0).nCode = 120;
  Own(0).bVisible = Own(0).bStanding = 1;
  info.SetThrowLockFlag(1);
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), kOwnClock);
  Reply(kConcealedGang, kReplyOk, mj_test::TileAnswer(66, 100, 0));
  ASSERT_EQ(scene.ExecuteConcealedGang(0), 1);
  EXPECT_EQ(info.GetArrivedTile(), 66);
  ASSERT_EQ(Own(0).nCode, 66);
  EXPECT_FALSE(Own(0).bLocked);
  const std::vector<int32_t> locked = LockedCodes();
  EXPECT_EQ(std::count(locked.begin(), locked.end(), 66), 0);
  EXPECT_EQ(locked.size(), 10u) << "the other loose tiles, the drawn 120 among them";
}

TEST_F(ThrowLocks, AHeldAddedKongKeepsTheWinButtonAsItWas) {
  StartSecondChairDeals({0, 9, 18, 40, 50, 60, 70, 80, 90, 100, 44, 108, 120});
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), kOwnClock);
  scene.SetOperationButton(kOfferHu, 1);
  Reply(kGangClaim, kReplyOk, std::vector<uint8_t>(kGangClaimAnswerBytes, 0));
  Reply(kAddedGang, kReplyHeld);
  EXPECT_EQ(scene.ExecuteAddedGang(27), 0);
  EXPECT_TRUE(scene.IsActionPending());
  EXPECT_TRUE(scene.IsOperationButtonOn(kOfferHu));
}

}  // namespace
}  // namespace qorv_test
