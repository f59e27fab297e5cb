// Timed actions through the facade on the hand-moved clock: a frame comes
// every 30 ms, and completion events reach the scene on the next tick.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/actions/apply_scheduler.h"
#include "engine/actions/apply_steps.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/particle_entity.h"
#include "../support/headless_host.h"

namespace {

using enginetest::FakeClock;
using enginetest::HeadlessHost;
using enginetest::SolidImage;

// Ids the actions post when they complete. Where a test passes 0 instead, no event is recorded.
constexpr uint32_t kDone = 600, kFirst = 601, kSecond = 602, kThird = 603;

// Records each game event with the time of the frame that posted it.
class ActionScene : public GameBase {
 public:
  int OnGameEvent(EngineEvent e) override {
    // An event arrives at the start of the tick after the one that posted it, before LastNow moves
    // on. An action finishing at 1150 is therefore recorded with 1150 although the clock already
    // reads 1180.
    events.push_back({e.id, EngineClock::LastNow()});
    return 1;
  }
  std::vector<std::pair<uint32_t, uint32_t>> events;
};

class Applies : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a scene that was
    // not attached.
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(200, 150);
    host.Start();
  }
  EntityManager& M() { return scene.Entities(); }
  // An attached plain entity.
  Entity* Place(int32_t x, int32_t y) {
    // The display factor starts at 1.0, which the fade tests count down from. Attaching matters
    // too: RefusedAdds shows that a fade on an entity that was never attached is turned down.
    Entity* e = M().CreateEntity(entity_type::kPlain, 0, x, y, 10, 10, 0, 1, 1, 1.0);
    e->AttachToRenderer(M().GetRenderSurface(), 1);
    e->Commit();
    return e;
  }
  // Frames until the clock reads `time`.
  void RunTo(uint32_t time) {
    while (FakeClock::now < time) host.Frame(clock);
  }
  using Events = std::vector<std::pair<uint32_t, uint32_t>>;

  // Expected times in the tests are absolute and count from this start, so the first frame is
  // 1030, the second 1060 and so on.
  FakeClock clock;  // 1000 at the start
  HeadlessHost host;
  ActionScene scene;
};

TEST_F(Applies, AFadeStepsEachFrameAndEndsOnTheStepAfterReachingItsTarget) {
  Entity* e = Place(50, 50);
  ASSERT_NE(scene.AddFactorApply(e, -0.2, 0.3, 0, 0, kDone, nullptr, 0, 0), 0u);
  // The fourth step would go from 0.4 to 0.2 and is stopped at the target 0.3. The fifth, at 1150,
  // finds the target reached and completes the fade.
  const double factors[] = {0.8, 0.6, 0.4, 0.3, 0.3};
  for (double f : factors) {
    host.Frame(clock);
    EXPECT_NEAR(e->GetDisplayFactor(), f, 1e-9) << FakeClock::now;
  }
  // One more frame, because the event posted at 1150 is only delivered at 1180.
  host.Frame(clock);
  EXPECT_EQ(scene.events, (Events{{kDone, 1150}}));
  EXPECT_EQ(M().ApplyCount(), 0u);
}

// The move covers 50 to 60 in steps of 5, at 1030 and 1060, and completes at 1090. Hiding then
// takes its single step at 1120 and deleting at 1150.
TEST_F(Applies, ASequenceRunsItsAppliesOneAfterAnother) {
  Entity* e = Place(50, 50);
  // Taken now because the sequence ends by deleting the entity, after which it may only be looked
  // up by id.
  const uint32_t id = e->GetId();
  const uint32_t seq = scene.NewEventId();
  ASSERT_NE(scene.AddMoveToApply(e, seq, 60, 50, 5, 0, kFirst, nullptr, 0), 0u);
  ASSERT_NE(scene.AddShowHideApply(e, 0, seq, 0, kSecond, nullptr, 0), 0u);
  ASSERT_NE(scene.AddDeleteEntityApply(e, seq, 0, kThird, nullptr), 0u);
  RunTo(1060);
  EXPECT_EQ(e->GetX(), 60);
  EXPECT_TRUE(e->IsVisible());
  RunTo(1120);
  EXPECT_FALSE(e->IsVisible());
  // The delete is still waiting, so the sequence counts as running although two of its three
  // actions are done.
  EXPECT_EQ(scene.IsApplyRunning(seq), 1);
  RunTo(1180);
  EXPECT_EQ(M().GetEntity(id), nullptr);
  EXPECT_EQ(scene.IsApplyRunning(seq), 0);
  // Each follower starts one interval after its predecessor completes.
  EXPECT_EQ(scene.events, (Events{{kFirst, 1090}, {kSecond, 1120}, {kThird, 1150}}));
}

// All three delays are zero, so each completes in its first step and the chain advances one action
// per 30 ms frame. If the third were hung on the first, the second's successor would not be c.
TEST_F(Applies, AThirdApplyChainsToTheSecondNotTheFirst) {
  const uint32_t seq = scene.NewEventId();
  const uint32_t a = scene.AddDelayApply(0, kFirst, nullptr, 0, seq);
  const uint32_t b = scene.AddDelayApply(0, kSecond, nullptr, 0, seq);
  const uint32_t c = scene.AddDelayApply(0, kThird, nullptr, 0, seq);
  host.Frame(clock);
  ASSERT_NE(scene.Applies().FindActive(b), nullptr);
  EXPECT_EQ(scene.Applies().FindActive(b)->successor, c);
  EXPECT_EQ(scene.Applies().FindActive(a), nullptr);  // done in its first step
  RunTo(1150);
  EXPECT_EQ(scene.events, (Events{{kFirst, 1030}, {kSecond, 1060}, {kThird, 1090}}));
}

// Three adds are refused with 0: a fade on an unattached entity, a delay in a sequence whose id
// has not been handed out yet, and an animation without an entity. The count at the end shows that
// no half-made action stays behind.
TEST_F(Applies, RefusedAdds) {
  Entity* detached = M().CreateEntity(entity_type::kPlain, 0, 0, 0, 10, 10, 0, 1, 1, 1.0);
  EXPECT_EQ(scene.AddFactorApply(detached, 0.1, 1, 0, 0, 0, nullptr, 0, 0), 0u);
  EXPECT_EQ(scene.AddDelayApply(10, 0, nullptr, 0, M().LastEventId() + 1), 0u);
  EXPECT_EQ(scene.AddFrameAnimApply(nullptr, 1, 1, 0, 0, 0, nullptr, 0), 0u);
  EXPECT_EQ(M().ApplyCount(), 0u);
}

// A move outside any sequence removes the fade before its first step, so the factor stays 1.0 and
// kFirst never arrives. The move itself reaches 53 at 1030 and completes at 1060.
TEST_F(Applies, AStandaloneMoveReplacesWhatRunsOnItsEntity) {
  Entity* e = Place(50, 50);
  ASSERT_NE(scene.AddFactorApply(e, -0.5, 0, 0, 0, kFirst, nullptr, 0, 0), 0u);
  ASSERT_NE(scene.AddMoveApplyEx(e, 0, 53, 50, 3, 0, 0, 0, 0, kSecond, nullptr, 0, 0), 0u);
  RunTo(1120);
  EXPECT_DOUBLE_EQ(e->GetDisplayFactor(), 1.0);
  EXPECT_EQ(e->GetX(), 53);
  EXPECT_EQ(scene.events, (Events{{kSecond, 1060}}));
}

TEST_F(Applies, CancelLevelsAndModes) {
  Entity* e = Place(50, 50);
  scene.AddDelayApply(1000, 0, nullptr, 0, 0);
  const uint32_t move = scene.AddMoveToApply(e, 0, 150, 50, 1, 0, kFirst, nullptr, 0);
  scene.QueueCancelApplies(e->GetId(), 1, 0);  // below the builders' level: no effect
  host.Frame(clock);
  EXPECT_NE(scene.Applies().FindActive(move), nullptr);
  // The cancel is queued and takes effect in the next frame, at 1060. The move has made one step
  // by then, hence x 51, and its event carries 1060.
  scene.QueueCancelApplies(e->GetId(), 3, 0);  // keeps the completion event
  RunTo(1090);
  EXPECT_EQ(scene.Applies().FindActive(move), nullptr);
  EXPECT_EQ(e->GetX(), 51);
  EXPECT_EQ(scene.events, (Events{{kFirst, 1060}}));
}

// A held action keeps its place but takes no steps. The move makes one step at 1030, rests until
// 1150, and after the restart steps at 1180 and 1210, from 51 to 53.
TEST_F(Applies, AHeldApplyStaysUntilRestarted) {
  Entity* e = Place(50, 50);
  const uint32_t move = scene.AddMoveToApply(e, 0, 150, 50, 1, 0, 0, nullptr, 0);
  host.Frame(clock);
  EXPECT_EQ(scene.Applies().FinishApply(move, 0), move);
  RunTo(1150);
  EXPECT_EQ(e->GetX(), 51);
  EXPECT_EQ(scene.Applies().RestartApplyById(move), 1);
  RunTo(1210);
  EXPECT_EQ(e->GetX(), 53);
  EXPECT_EQ(scene.QueueHoldApply(move, 7), 999999u);
  RunTo(1270);
  EXPECT_EQ(e->GetX(), 53);
  // The value given with the hold can be read back from the action, which is still listed as
  // active.
  EXPECT_EQ(scene.Applies().FindActive(move)->holdValue, 7u);
}

// A step that deletes another entity and its own target mid-walk.
uint32_t g_victim = 0;
// The victim's id comes through g_victim, which the test sets before it adds this step.
int DeletingStep(Entity* target, ApplyTiming&, EntityManager& manager, uint32_t) {
  manager.DeleteEntity(g_victim);
  manager.DeleteEntity(target->GetId());
  return 0;
}

TEST_F(Applies, EntitiesDeletedInTheTickTheirAppliesRunEndThemSafely) {
  Entity* killer = Place(20, 20);
  Entity* victim = Place(80, 80);
  Entity* doomed = Place(120, 80);
  g_victim = victim->GetId();
  // The ids are saved first, since the pointers must not be used once the frames have deleted the
  // entities.
  const uint32_t killerId = killer->GetId(), victimId = victim->GetId(), doomedId = doomed->GetId();
  // Added ahead of the victim's move, so the victim is deleted while that move is still due in the
  // same tick. The victim's and the doomed entity's remaining actions end at 1030, the killer's
  // own at 1060.
  scene.AddApply(killerId, MakeApplyTiming(30, kFirst, nullptr, 0), DeletingStep, 0, 0, 0, 2);
  scene.AddMoveToApply(victim, 0, 180, 80, 1, 0, kSecond, nullptr, 0);
  // Deleted by its first apply, while its second waits further down the list.
  scene.AddDeleteEntityApply(doomed, 0, 0, 0, nullptr);
  scene.AddFactorApply(doomed, -0.1, 0, 0, 0, kThird, nullptr, 0, 0);
  RunTo(1090);
  EXPECT_EQ(M().GetEntity(killerId), nullptr);
  EXPECT_EQ(M().GetEntity(victimId), nullptr);
  EXPECT_EQ(M().GetEntity(doomedId), nullptr);
  EXPECT_EQ(M().ApplyCount(), 0u);
  // Every apply completed with its event; none stepped a deleted entity.
  EXPECT_EQ(scene.events, (Events{{kSecond, 1030}, {kThird, 1030}, {kFirst, 1060}}));
}

// Steps added and their entity deleted before the next update: they go with
// it at once, so a burst of such pairs cannot pile up, and their events come.
TEST_F(Applies, AnEntityDeletedBeforeItsStepsStartTakesThemWithIt) {
  // Only the first pair carries event ids, so the expected list stays at two entries while the
  // other 99 pairs still test the clean-up.
  for (int i = 0; i < 100; ++i) {
    Entity* e = Place(50, 50);
    scene.AddMoveToApply(e, 0, 150, 50, 1, 0, i == 0 ? kFirst : 0, nullptr, 0);
    scene.AddFactorApply(e, -0.1, 0, 0, 0, i == 0 ? kSecond : 0, nullptr, 0, 0);
    M().DeleteEntity(e->GetId());
  }
  Entity* kept = Place(50, 50);
  scene.AddMoveToApply(kept, 0, 150, 50, 1, 0, kThird, nullptr, 0);
  // No frame has run yet, so the single action left is the kept entity's move. The 200 others went
  // with their entities.
  EXPECT_EQ(M().ApplyCount(), 1u);
  // The events come at the start of the next tick, before it steps.
  RunTo(1030);
  EXPECT_EQ(scene.events, (Events{{kFirst, 1000}, {kSecond, 1000}}));
  EXPECT_EQ(kept->GetX(), 51);
}

// Frame 1 shows from 1060 to 1150 (90 ms) and frame 2 from 1150 to 1270 (120 ms). The action
// completes as frame 3 appears, without waiting out its 150 ms.
TEST_F(Applies, AFrameAnimationShowsItsCountOfFramesEachForItsDuration) {
  ImageRecord image = SolidImage(4, 4, 0xFFFF0000, kImageDurations, 4);
  image.durations = {60, 90, 120, 150};
  const uint32_t imageId = ResourceManager::GetInstance().AddImage("apply_test_frames", std::move(image));
  auto* e = static_cast<ImageEntity*>(M().CreateEntity(entity_type::kImage, 0, 50, 50, 4, 4, 0, 1, 1, 1.0));
  e->SetImage(imageId, 0, 0, 4, 4, kNoColourKey);
  e->AttachToRenderer(M().GetRenderSurface(), 1);
  ASSERT_NE(scene.AddFrameAnimApply(e, 1, 3, 0, 0, kDone, nullptr, 0), 0u);
  // Apart from the first, the times come in pairs around a change: 1120 is the last tick of frame
  // 1 and 1150 the first of frame 2.
  const std::pair<uint32_t, uint16_t> frames[] = {{1030, 0}, {1060, 1}, {1120, 1}, {1150, 2}, {1240, 2}, {1270, 3}};
  for (const auto& [time, frame] : frames) {
    RunTo(time);
    EXPECT_EQ(e->GetFrameIndex(), frame) << time;
  }
  RunTo(1330);
  EXPECT_EQ(scene.events, (Events{{kDone, 1270}}));
}

TEST_F(Applies, AFrameWithoutADurationLastsOneFrameInterval) {
  // Four frames and no duration table: the start frame keeps the default
  // duration, every later one the manager's frame interval (30 ms).
  const uint32_t imageId =
      ResourceManager::GetInstance().AddImage("apply_test_plain_frames", SolidImage(4, 4, 0xFFFF0000, 0, 4));
  auto* e = static_cast<ImageEntity*>(M().CreateEntity(entity_type::kImage, 0, 50, 50, 4, 4, 0, 1, 1, 1.0));
  e->SetImage(imageId, 0, 0, 4, 4, kNoColourKey);
  e->AttachToRenderer(M().GetRenderSurface(), 1);
  ASSERT_NE(scene.AddFrameAnimApply(e, 1, 3, 0, 0, kDone, nullptr, 0), 0u);
  std::vector<std::pair<uint32_t, uint16_t>> seen;
  uint16_t last = 0;
  // Runs until the completion event arrives; the time limit keeps a stuck animation from looping
  // forever.
  while (FakeClock::now < 1400 && scene.events.empty()) {
    host.Frame(clock);
    // Notes only changes of frame, and updates last in the same expression so that each change is
    // recorded once.
    if (e->GetFrameIndex() != last) seen.push_back({FakeClock::now, last = e->GetFrameIndex()});
  }
  EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint16_t>>{{1120, 1}, {1150, 2}, {1180, 3}}));
  EXPECT_EQ(scene.events, (Events{{kDone, 1180}}));
}

TEST_F(Applies, AParticleRunEndsOnceItsLastParticleIsGone) {
  const uint32_t imageId = ResourceManager::GetInstance().AddImage("apply_test_particle", SolidImage(8, 8, 0xFFFFFFFF));
  auto* p = static_cast<ParticleEntity*>(M().CreateEntity(entity_type::kParticle, 0, 100, 75, 10, 10, 0, 1, 1, 1.0));
  p->Setup(imageId, 0, 0, 6, 6);
  p->SetEmission(2, 20, nullptr, 0);
  p->AttachToRenderer(M().GetRenderSurface(), 1);
  ASSERT_NE(scene.AddParticlePlayApply(p, 0, kDone, nullptr, 0), 0u);
  // Adding the action starts the emitter at once, before any frame has run.
  EXPECT_EQ(p->Payload()->playing, 1);
  // Guards against an empty pass: if no particle ever appeared, the check inside the loop would
  // never be made.
  bool sawParticles = false;
  // At most 400 frames, 12 seconds on the fake clock, in case the run does not end.
  for (int frame = 0; frame < 400 && scene.events.empty(); ++frame) {
    host.Frame(clock);
    sawParticles = sawParticles || !p->Payload()->particles.empty();
    // The emitter plays as long as a particle lives.
    if (!p->Payload()->particles.empty()) {
      EXPECT_EQ(p->Payload()->playing, 1);
    }
  }
  EXPECT_TRUE(sawParticles);
  ASSERT_EQ(scene.events.size(), 1u);
  EXPECT_TRUE(p->IsSpent());
  EXPECT_EQ(p->Payload()->playing, 0);
}

// One action is running, a delay far from its end, and a fade waits behind it in the same
// sequence. Clearing has to remove both kinds.
TEST_F(Applies, ShutdownCompletesEverythingWithoutEvents) {
  Entity* e = Place(50, 50);
  const uint32_t seq = scene.NewEventId();
  scene.AddDelayApply(5000, kFirst, nullptr, 0, seq);
  scene.AddFactorApply(e, -0.1, 0, seq, 0, kSecond, nullptr, 1, 0);
  host.Frame(clock);
  M().ClearAll();
  // Delivers pending events by hand. They would otherwise wait for the next tick, and the empty
  // list would prove nothing.
  scene.ProcessEvents();
  EXPECT_TRUE(scene.events.empty());
  EXPECT_EQ(M().ApplyCount(), 0u);
}

}  // namespace
