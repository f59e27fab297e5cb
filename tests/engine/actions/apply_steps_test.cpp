// The step arithmetic, called directly on a placed entity.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/actions/apply_steps.h"
#include "../support/scene_fixture.h"

namespace {

using enginetest::SceneFixture;

class ApplySteps : public SceneFixture {
 protected:
  void SetUp() override { Open(); }
  Entity* Plain(int32_t x, int32_t y, int32_t w = 10, int32_t h = 10) {
    Entity* e = M().CreateEntity(entity_type::kPlain, 0, x, y, w, h, 0, 1, 1, 1.0);
    return e;
  }
};

// Speeds count hundredths of a pixel per step, so 250 moves 2 pixels and 1000 moves 10. A limit of
// 0 sets no cap, as the growing case with limit 0 shows.
struct MoveCase {
  const char* name;
  POINT from, to;
  int32_t speed, limit, increment, change;
  std::vector<std::pair<POINT, int32_t>> steps;  // position and speed after each step
};

TEST_F(ApplySteps, MoveStepsTowardTheTargetWithItsSpeedRules) {
  // The diagonal case goes 3 of the 5 pixels to (4, 3): 3 x 4 / 5 = 2.4 and 3 x 3 / 5 = 1.8 both
  // round to 2. The dropped half pixel of speed 250 is not carried over, so two steps reach 4 and
  // not 5.
  const MoveCase cases[] = {
      {"fractional speed truncates", {0, 0}, {10, 0}, 250, 0, 0, 0, {{{2, 0}, 250}, {{4, 0}, 250}}},
      {"too slow never moves", {0, 0}, {10, 0}, 99, 0, 0, 0, {{{0, 0}, 99}}},
      {"diagonal rounds half away", {0, 0}, {4, 3}, 300, 0, 0, 0, {{{2, 2}, 300}}},
      {"axis move lands on the target", {5, 5}, {5, 8}, 500, 0, 0, 0, {{{5, 8}, 500}}},
      {"leftward along x", {10, 4}, {0, 4}, 300, 0, 0, 0, {{{7, 4}, 300}}},
      {"speed grows by thousandths", {0, 0}, {1000, 0}, 1000, 0, 0, 100,
       {{{10, 0}, 1100}, {{21, 0}, 1210}, {{33, 0}, 1331}}},
      {"limit holds the growth", {0, 0}, {1000, 0}, 1000, 1200, 0, 100,
       {{{10, 0}, 1100}, {{21, 0}, 1200}, {{33, 0}, 1200}}},
      {"increment speeds up", {0, 0}, {1000, 0}, 100, 0, 100, 0, {{{1, 0}, 200}, {{3, 0}, 300}}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Entity* e = Plain(c.from.x, c.from.y);
    // MoveStep writes the new speed back into the timing words, so a case must not inherit them
    // from the one before.
    ApplyTiming t = MakeApplyTiming(30, 0, nullptr, 0);
    t.word[timing_word::kTargetX] = c.to.x;
    t.word[timing_word::kTargetY] = c.to.y;
    t.word[step_word::kSpeed] = c.speed;
    t.word[step_word::kSpeedLimit] = c.limit;
    t.word[step_word::kSpeedIncrement] = c.increment;
    t.word[step_word::kSpeedChange] = c.change;
    // A step moves with the speed it finds and changes it afterwards: 1000 moves 10 pixels and
    // then becomes 1100, which moves 11 and becomes 1210.
    for (const auto& [pos, speed] : c.steps) {
      EXPECT_EQ(MoveStep(e, t, M(), 0), 0);
      EXPECT_EQ(e->GetX(), pos.x);
      EXPECT_EQ(e->GetY(), pos.y);
      EXPECT_EQ(t.word[step_word::kSpeed], speed);
    }
  }
}

TEST_F(ApplySteps, AMoveThatArrivedEndsOnTheFollowingStep) {
  Entity* e = Plain(0, 0);
  ApplyTiming t = MakeApplyTiming(30, 0, nullptr, 0);
  t.word[timing_word::kTargetX] = 3;
  t.word[timing_word::kTargetY] = 4;
  t.word[step_word::kSpeed] = 900;
  // Speed 900 would carry 9 pixels over a distance of 5, so the step is cut to land on the target.
  // It still returns 0; the end is reported by the next call, which finds the entity already
  // there.
  EXPECT_EQ(MoveStep(e, t, M(), 0), 0);
  EXPECT_EQ(e->GetX(), 3);
  EXPECT_EQ(e->GetY(), 4);
  EXPECT_EQ(MoveStep(e, t, M(), 0), 1);
}

TEST_F(ApplySteps, ResizeStopsAtEachTarget) {
  Entity* e = Plain(50, 50, 10, 10);
  ApplyTiming t = MakeApplyTiming(30, 0, nullptr, 0);
  t.word[step_word::kTargetWidth] = 16;
  t.word[step_word::kTargetHeight] = 4;
  t.word[step_word::kWidthChange] = 4;
  t.word[step_word::kHeightChange] = -4;
  // The second step would give 18 by 2, and each side is held at its own target instead.
  const std::pair<int32_t, int32_t> sizes[] = {{14, 6}, {16, 4}};
  for (const auto& [w, h] : sizes) {
    EXPECT_EQ(ResizeStep(e, t, M(), 0), 0);
    EXPECT_EQ(e->GetWidth(), w);
    EXPECT_EQ(e->GetHeight(), h);
  }
  EXPECT_EQ(ResizeStep(e, t, M(), 0), 1);
}

TEST_F(ApplySteps, DelayCountsFromItsFirstStep) {
  ApplyTiming t = MakeApplyTiming(30, 0, nullptr, 0);
  t.word[timing_word::kParam] = 100;
  // The first call returns 0 and starts the count at its own time, so the delay of 100 ends at
  // 5100.
  EXPECT_EQ(DelayStep(nullptr, t, M(), 5000), 0);
  EXPECT_EQ(DelayStep(nullptr, t, M(), 5099), 0);
  EXPECT_EQ(DelayStep(nullptr, t, M(), 5100), 1);
}

// Three calls return 0 and queue one event apiece; the fourth returns 1 and queues nothing. The
// bound of 10 keeps a step that never ends from hanging the test.
TEST_F(ApplySteps, RepeatEventPostsItsCountAndNoMore) {
  ApplyTiming t = MakeApplyTiming(30, 700, nullptr, 0);
  t.word[timing_word::kParam] = 3;
  int steps = 0;
  while (RepeatEventStep(nullptr, t, M(), 0) == 0) ASSERT_LT(++steps, 10);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(M().QueuedEventCount(), 3u);
  EXPECT_EQ(t.completion.id, 0u);  // completion posts nothing more
}

TEST_F(ApplySteps, DueTestSkipsMissedSteps) {
  ApplyTiming t = MakeApplyTiming(30, 0, nullptr, 0);
  t.word[timing_word::kLastStep] = 1000;
  EXPECT_EQ(IsApplyDue(t, 1029), 0);
  // A due answer moves the last step to the time asked about, here 1100 and not 1090, the last
  // multiple of 30 after 1000. That is why 1129 is still too early.
  EXPECT_EQ(IsApplyDue(t, 1100), 1);
  EXPECT_EQ(IsApplyDue(t, 1129), 0);
  EXPECT_EQ(IsApplyDue(t, 1130), 1);
}

}  // namespace
