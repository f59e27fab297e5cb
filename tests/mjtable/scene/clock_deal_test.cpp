// The turn clock and the deal on a hand-moved engine clock.
#include <gtest/gtest.h>

#include "tests/mjtable/support/art_scene.h"

namespace mj_test {
namespace {

using Path = std::vector<int32_t>;

Path PathOf(int from, int to) {
  int32_t path[CMJSceneBase::kClockPathSize];
  CMJSceneBase::ClockHandPath(from, to, path);
  Path out;
  for (int32_t p : path)
    if (p >= 0) out.push_back(p);
  return out;
}

TEST(ClockHand, TurnsTheShortWayOrThroughTheHalfTurn) {
  EXPECT_EQ(PathOf(6, 2), (Path{5, 4, 3, 2}));
  EXPECT_EQ(PathOf(2, 6), (Path{1, 0, 7, 6}));
  EXPECT_EQ(PathOf(0, 6), (Path{7, 6}));
  EXPECT_EQ(PathOf(4, 6), (Path{5, 6}));
  EXPECT_EQ(PathOf(6, 4), (Path{5, 4}));
  EXPECT_TRUE(PathOf(3, 4).empty());
}

class ClockAndDeal : public ArtSceneTest {
 protected:
  void SetUp() override {
    Open({1024, 768});
    info.SetWord(39, 3);  // seconds to claim
    info.SetWord(18, 12);  // seconds to throw
  }
  std::vector<long> Sounds() {
    std::vector<long> sounds;
    for (const Call& c : app.log.calls)
      if (c.what == "Sound") sounds.push_back(c.value / 100);
    return sounds;
  }
};

TEST_F(ClockAndDeal, ClockPointsAtTheSeatToActAndCountsDownIntoTheTimeout) {
  info.SetWord(13, 2);  // chair 2 acts: the top seat
  scene.StartTurnClock();
  EXPECT_EQ(scene.ZQ_GetPointTo(), 2 * kMJViewTop);
  EXPECT_EQ(scene.GetClockSeconds(), 3);
  host.Frame(clock);
  const RECT r = scene.GetClockRect();
  const Entity* face = scene.Entities().GetEntity(scene.ClockFaceEntity());
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->IsVisible());
  EXPECT_EQ(face->GetLeft(), r.left);
  EXPECT_EQ(face->GetTop(), r.top);
  Save("clock.png");

  for (int second = 0; second < 3; ++second) {
    clock.Advance(1000);
    scene.OnTimer(CMJScene::kTickTimer);
  }
  EXPECT_EQ(Sounds(), (std::vector<long>{29002, 29001, 29000}));
  ASSERT_EQ(scene.steps.size(), 1u);
  EXPECT_EQ(scene.steps[0].what, "timeout");
  // At zero the tick only counts idle seconds: no second time-out.
  scene.OnTimer(CMJScene::kTickTimer);
  EXPECT_EQ(scene.steps.size(), 1u);
  EXPECT_EQ(scene.GetIdleTicks(), 1);
}

TEST_F(ClockAndDeal, OwnTurnUsesTheThrowSecondsAndSilentCountingPlaysNothing) {
  info.SetWord(13, 0);
  info.SetWord(14, int32_t(CMJGameInfo::kOwnTurnOpen));
  scene.StartTurnClock();
  EXPECT_EQ(scene.ZQ_GetPointTo(), 6);
  EXPECT_EQ(scene.GetClockSeconds(), 12);
  scene.SetClockCounting(0);
  for (int second = 0; second < 12; ++second) scene.OnTimer(CMJScene::kTickTimer);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(scene.steps.size(), 1u);
}

TEST_F(ClockAndDeal, OnlyTheTableViewsCurrentClockTimerTicks) {
  struct Case {
    UINT_PTR running;  // the table view's clock timer, 0 for none
    uint32_t fired;
    bool ticks;
  };
  const Case cases[] = {
      {10000, 10000, true},  {10007, 10007, true}, {10007, 10000, false},
      {0, 10000, false},     {7, 7, false},         {10000, 7, false},
  };
  for (const Case& c : cases) {
    app.frame.View().tick_id = c.running;
    scene.SetClockSeconds(20);
    scene.OnTimer(c.fired);
    EXPECT_EQ(scene.GetClockSeconds(), c.ticks ? 19 : 20) << c.running << " " << c.fired;
  }
}

TEST_F(ClockAndDeal, HandTurnsOneCellEveryHundredMilliseconds) {
  scene.SetPointTo(2);
  scene.ZQ_MoveClockHand(2, 6);
  EXPECT_EQ(scene.ZQ_GetPointTo(), 6);
  Path seen;
  std::vector<uint32_t> when;
  for (int frame = 0; frame < 40; ++frame) {
    host.Frame(clock, 25);
    if (scene.Clock().nHandPos != (seen.empty() ? 2 : seen.back())) {
      seen.push_back(scene.Clock().nHandPos);
      when.push_back(enginetest::FakeClock::now);
    }
  }
  EXPECT_EQ(seen, (Path{1, 0, 7, 6}));
  for (size_t i = 1; i < when.size(); ++i) EXPECT_EQ(when[i] - when[i - 1], 100u) << i;
}

TEST_F(ClockAndDeal, DealShowsTheSeatsHalfASecondApartFromTheDealer) {
  info.SetWord(11, 2);  // the dealer sits opposite: view 1
  info.SetWord(32, 40);
  info.SetWord(33, 38);
  info.SetWord(38, 52);
  const uint32_t start = enginetest::FakeClock::now;
  scene.AnimateDeal();
  EXPECT_TRUE(scene.GetTileRecord(kAreaHandStanding, kMJViewTop, 0)->bVisible);
  EXPECT_FALSE(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 0)->bVisible);
  EXPECT_TRUE(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 13)->bVisible);
  for (int i = 0; i < 50; ++i) host.Frame(clock, 50);
  using S = ArtScene::Step;
  const std::vector<S> want = {{"seat1", start}, {"seat2", start + 500}, {"seat3", start + 1000},
                               {"seat0", start + 1500}, {"dealt", start + 2000}};
  ASSERT_EQ(scene.steps.size(), want.size());
  // Half a second apart, the first within a few frames of the start.
  EXPECT_LE(scene.steps[0].at - start, 150u);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(scene.steps[i].what, want[i].what);
    EXPECT_EQ(scene.steps[i].at - scene.steps[0].at, want[i].at - start) << want[i].what;
  }
  // The dice that chose the break stand in the centre.
  info.SetWord(23, 3);
  info.SetWord(24, 5);
  scene.ShowDice();
  host.Frame(clock, 30);
  const RECT dice = scene.GetDiceRect();
  for (int i = 0; i < 2; ++i) {
    const Entity* die = scene.Entities().GetEntity(scene.DieEntity(i));
    ASSERT_NE(die, nullptr);
    EXPECT_TRUE(die->IsVisible());
    EXPECT_EQ(die->GetLeft(), dice.left + 106 * i);
  }
  // The die's face is drawn, its blue background is not.
  const uint32_t centre = host.Pixel(dice.left + 53 + 20, dice.top + 49 - 20);  // between pips
  EXPECT_GT((centre >> 16 & 0xFF) + (centre >> 8 & 0xFF) + (centre & 0xFF), 3u * 150);
  const uint32_t corner = host.Pixel(dice.left + 2, dice.top + 2);
  EXPECT_FALSE((corner & 0xFF) > 200 && (corner >> 16 & 0xFF) < 50) << std::hex << corner;
  // Each seat's sound, and the wall taken from the break on.
  EXPECT_EQ(Sounds(), (std::vector<long>(4, 29103)));
  EXPECT_FALSE(scene.GetTileRecord(kAreaWall, 0, 40)->bVisible);
  EXPECT_TRUE(scene.GetTileRecord(kAreaWall, 0, 52)->bVisible);
  Save("deal.png");
}

}  // namespace
}  // namespace mj_test
