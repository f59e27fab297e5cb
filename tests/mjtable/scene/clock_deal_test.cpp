// The turn clock and the deal on a hand-moved engine clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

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

TEST_F(ClockAndDeal, ATurnShowsItsSecondsTheMomentItBegins) {
  // The clock already points at the own seat, its claim count run down to
  // zero, when the own draw begins the turn.
  info.SetWord(13, 0);
  scene.StartTurnClock();
  scene.SetClockSeconds(0);
  host.Frame(clock);
  const RECT r = scene.GetClockRect();
  auto digits = [&] {
    std::vector<int> seen;
    for (int y = r.top + 20; y < r.top + 45; ++y)
      for (int x = r.left + 20; x < r.left + 45; ++x) seen.push_back(At(x, y).r + 256 * At(x, y).g);
    return seen;
  };
  const std::vector<int> zero = digits();
  std::vector<uint8_t> drawn(12, 0);  // chair 0 draws tile 5 from wall place 40
  drawn[4] = 5;
  drawn[8] = 40;
  scene.OnTileDrawn(drawn);
  host.Frame(clock);
  const std::vector<int> shown = digits();
  EXPECT_EQ(scene.GetClockSeconds(), 12);
  EXPECT_NE(shown, zero) << "the clock still shows 00";
  scene.DrawClock();
  host.Frame(clock);
  EXPECT_EQ(shown, digits()) << "the clock shows other than the turn's 12 seconds";
}

// The two digits stand on the middle of the face: they keep a clear column
// between them, and the hand, whichever way it points, stays off them.
TEST_F(ClockAndDeal, TheDigitsStandApartAndTheHandNeverCrossesThem) {
  info.SetWord(13, 0);
  scene.StartTurnClock();
  for (int seconds : {0, 5, 10, 88}) {
    for (int position = 0; position < 8; ++position) {
      SCOPED_TRACE(std::to_string(seconds) + " seconds, hand at " + std::to_string(position));
      scene.SetClockSeconds(seconds);
      scene.SetPointTo(position);
      scene.DrawClock();
      host.Frame(clock);
      const Entity* face = scene.Entities().GetEntity(scene.ClockFaceEntity());
      ASSERT_NE(face, nullptr);
      // The digits' two 8 x 17 cells and a pixel around them.
      const RECT digits{face->GetX() - 9, face->GetY() - 9, face->GetX() + 9, face->GetY() + 10};
      std::vector<bool> inked;
      int red = 0;
      for (int x = digits.left; x < digits.right; ++x) {
        bool ink = false;
        for (int y = digits.top; y < digits.bottom; ++y) {
          const Rgb c = At(x, y);
          ink = ink || c.r + c.g + c.b < 300;
          red += c.r > 150 && c.g < 90 && c.b < 90;
        }
        inked.push_back(ink);
      }
      EXPECT_EQ(red, 0) << "the hand crosses the digits";
      // Ink, then a clear column, then ink again: two digits, not one blot.
      const auto first = std::find(inked.begin(), inked.end(), true);
      const auto last = std::find(inked.rbegin(), inked.rend(), true).base();
      EXPECT_NE(std::find(first, last, false), last) << "the digits touch";
      if (position == 0 && seconds == 5) Save("clock_05_left.png");
    }
  }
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
  // Each seat's sound, and the wall taken from the break on.
  EXPECT_EQ(Sounds(), (std::vector<long>(4, 29103)));
  EXPECT_FALSE(scene.GetTileRecord(kAreaWall, 0, 40)->bVisible);
  EXPECT_TRUE(scene.GetTileRecord(kAreaWall, 0, 52)->bVisible);
  Save("deal.png");
}

// The dice roll into their faces, stay a second and go; the deal begins
// once the last die is gone. Four dice roll as two pairs, one after the other.
class DiceRoll : public ClockAndDeal {
 protected:
  void SetUp() override {
    ClockAndDeal::SetUp();
    info.SetWord(11, 0);
    info.SetWord(32, 40);
    info.SetWord(38, 93);
  }
  void SetDice(int32_t a, int32_t b, int32_t c, int32_t d) {
    const int32_t dice[4] = {a, b, c, d};
    for (size_t i = 0; i < 4; ++i) info.SetWord(23 + i, dice[i]);
  }
  bool Shown(int die) {
    const Entity* e = scene.Entities().GetEntity(scene.DieEntity(die));
    return e && e->IsVisible();
  }
  // Runs 20 ms frames until the deal's first seat or `limit` ms; answers
  // the time from the roll's start to the deal, or -1.
  int64_t RunToDeal(uint32_t limit, std::vector<std::array<bool, 4>>* seen = nullptr) {
    const uint32_t start = enginetest::FakeClock::now;
    scene.steps.clear();
    while (enginetest::FakeClock::now - start < limit) {
      host.Frame(clock, 20);
      if (seen) seen->push_back({Shown(0), Shown(1), Shown(2), Shown(3)});
      for (const ArtScene::Step& s : scene.steps)
        if (s.what.rfind("seat", 0) == 0) return int64_t(s.at - start);
    }
    return -1;
  }
};

TEST_F(DiceRoll, TwoDiceRollSideBySideThenTheDealBegins) {
  SetDice(3, 5, 0, 0);
  scene.RollDiceAnimation();
  for (int i = 0; i < 15; ++i) host.Frame(clock, 20);  // mid-roll
  const RECT dice = scene.GetDiceRect();
  EXPECT_EQ(dice.left, scene.GetSeatLabelRect().left);
  EXPECT_EQ(dice.top, scene.GetSeatLabelRect().top + 11);
  for (int i = 0; i < 2; ++i) {
    const Entity* die = scene.Entities().GetEntity(scene.DieEntity(i));
    ASSERT_NE(die, nullptr);
    EXPECT_TRUE(die->IsVisible()) << i;
    EXPECT_EQ(die->GetX(), dice.left + 53 + 106 * i);
    EXPECT_EQ(die->GetY(), dice.top + 49);
    // The die is drawn, its blue background is not.
    const RECT body{die->GetLeft() + 35, die->GetTop() + 30, die->GetLeft() + 71, die->GetTop() + 69};
    EXPECT_GT(LightShare(body), 0.3) << i;
    const uint32_t corner = host.Pixel(die->GetLeft() + 2, die->GetTop() + 2);
    EXPECT_FALSE((corner & 0xFF) > 200 && (corner >> 16 & 0xFF) < 50) << std::hex << corner;
  }
  EXPECT_FALSE(Shown(2));
  EXPECT_FALSE(Shown(3));
  Save("dice.png");
  std::vector<std::array<bool, 4>> seen;
  const int64_t deal = RunToDeal(4000, &seen);
  // 540 ms of rolling and a second's hold, within a few frames.
  EXPECT_GE(deal, 1500 - 300);
  EXPECT_LE(deal, 1540 + 300);
  EXPECT_FALSE(Shown(0) || Shown(1));
  for (const auto& s : seen) EXPECT_FALSE(s[2] || s[3]);
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

TEST_F(DiceRoll, FourDiceRollAsTwoPairsOneAfterTheOther) {
  SetDice(2, 6, 4, 1);
  scene.RollDiceAnimation();
  std::vector<std::array<bool, 4>> seen;
  const int64_t deal = RunToDeal(6000, &seen);
  EXPECT_GE(deal, 2 * 1540 - 300);
  EXPECT_LE(deal, 2 * 1540 + 500);
  // The second pair shows only after the first has gone, never beside it.
  size_t first_gone = 0, second_seen = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_FALSE((seen[i][0] || seen[i][1]) && (seen[i][2] || seen[i][3])) << i;
    if (seen[i][0] && !first_gone) first_gone = i;
    if (seen[i][2] && !second_seen) second_seen = i;
  }
  EXPECT_GT(second_seen, first_gone);
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

TEST_F(DiceRoll, DiceOutsideOneToSixAreLeftOutAndNoDiceDealAtOnce) {
  struct Case {
    int32_t a, b;
    int64_t latest;  // ms to the deal
    size_t lines;
  };
  const Case cases[] = {{0, 0, 200, 0}, {9, -1, 200, 1}, {4, 7, 1540 + 300, 1}};
  for (const Case& c : cases) {
    scene.log.clear();
    SetDice(c.a, c.b, 0, 0);
    scene.RollDiceAnimation();
    const int64_t deal = RunToDeal(4000);
    EXPECT_GE(deal, 0) << c.a << " " << c.b;
    EXPECT_LE(deal, c.latest) << c.a << " " << c.b;
    EXPECT_EQ(scene.log.size(), c.lines) << c.a << " " << c.b;
    EXPECT_FALSE(Shown(1));
    for (int i = 0; i < 100; ++i) host.Frame(clock, 50);  // the deal's own steps
  }
}

TEST_F(DiceRoll, AClearedTableStopsTheRollAndDealsNothing) {
  SetDice(1, 2, 0, 0);
  scene.RollDiceAnimation();
  for (int i = 0; i < 10; ++i) host.Frame(clock, 20);
  ASSERT_TRUE(Shown(0));
  scene.ResetTable();
  EXPECT_FALSE(Shown(0) || Shown(1));
  EXPECT_EQ(RunToDeal(4000), -1);
  EXPECT_FALSE(Shown(0) || Shown(1));
  EXPECT_TRUE(std::none_of(scene.steps.begin(), scene.steps.end(), [](const ArtScene::Step& s) { return s.what == "dealt"; }));
}

}  // namespace
}  // namespace mj_test
