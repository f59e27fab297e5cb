/*
 * Drives particle emitters and their step functions with explicit times and fixed seeds. Some
 * tests call the static create and step functions directly on single particles; the others set up
 * an emitter, call Update with chosen times and look at its payload or at rendered pixels. Update
 * times are offsets from the fake clock, so no real time passes and the counts are exact.
 */
#include "engine/kinds/particle_entity.h"

#include <gtest/gtest.h>

#include <vector>

#include "../support/scene_fixture.h"

namespace {

using enginetest::SceneFixture;

class ParticleTest : public SceneFixture {
 protected:
  void SetUp() override { Open(); }
  ParticleEntity* Emitter(uint32_t imageId, int32_t x = 100, int32_t y = 75) {
    auto* p = static_cast<ParticleEntity*>(M().CreateEntity(entity_type::kParticle, 0, x, y, 10, 10, 0, 1, 1, 1.0));
    p->Setup(imageId, 0, 0, 6, 6);
    return p;
  }
};

TEST_F(ParticleTest, EmissionCountsWholeIntervals) {
  ParticleEntity* p = Emitter(AddImage(enginetest::SolidImage(8, 8, 0xFFFFFFFF)));
  const uint32_t start = clock.now;
  p->SetEmission(10, 40, nullptr, 0);
  p->SetPlaying(1);
  p->Update(start + 40);  // must exceed the interval
  EXPECT_EQ(p->Payload()->liveCount, 0u);
  // 130 / 40 gives three whole intervals. The update at 40 emitted nothing and did not move the
  // starting point, or only 90 ms and two particles would remain.
  p->Update(start + 130);
  EXPECT_EQ(p->Payload()->liveCount, 3u);
  // The odd 10 ms are dropped, not carried over to the next update.
  EXPECT_EQ(p->Payload()->lastEmission, start + 130);
  p->SetEmission(1, 0, nullptr, 0);
  EXPECT_EQ(p->Payload()->interval, 1000000u);
}

TEST_F(ParticleTest, ADefaultParticleFadesOutOverAHundredSteps) {
  // The temporary generator lives until the end of this statement, which covers the call.
  Particle particle = ParticleEntity::CreateParticle(nullptr, *std::make_unique<ParticleRandom>(5));
  int steps = 0;
  double lastKept = -1;
  while (ParticleEntity::StepParticle(particle, nullptr)) {
    ++steps;
    lastKept = particle.factor;
  }
  // The call that returns 0 ends the loop uncounted, so steps is 99 and the last step is added
  // here.
  EXPECT_EQ(steps + 1, 100);
  EXPECT_DOUBLE_EQ(lastKept, 0.02);
  Particle lifeless;
  EXPECT_EQ(ParticleEntity::StepParticle(lifeless, nullptr), 0);
}

TEST_F(ParticleTest, RisingParticlesStayInTheirRanges) {
  ParticleRandom random(42);
  for (int i = 0; i < 200; ++i) {
    Particle p = ParticleEntity::CreateRisingParticle(nullptr, random);
    EXPECT_GE(p.life, 1);
    EXPECT_LE(p.life, 100);
    const int kept = ParticleEntity::StepRisingParticle(p, nullptr);
    // The return value must agree with the life left after the step.
    EXPECT_EQ(kept != 0, p.life > 0);
    EXPECT_GE(-p.yOffset, 2);
    EXPECT_LE(-p.yOffset, 11);
  }
  // With all parameters 0 the life is still at least 1, so the particle ends on its first step.
  const int32_t noLife[5] = {0, 0, 0, 0, 0};
  Particle p = ParticleEntity::CreateRisingParticle(noLife, random);
  EXPECT_EQ(p.life, 1);
  EXPECT_EQ(ParticleEntity::StepRisingParticle(p, noLife), 0);
}

TEST_F(ParticleTest, ASeededEmitterRepeatsItsRun) {
  const uint32_t image = AddImage(enginetest::SolidImage(8, 8, 0xFFFFFFFF));
  auto run = [&](uint32_t seed) {
    ParticleEntity* p = Emitter(image);
    p->SetRandomSeed(seed);
    p->SetEmission(5, 10, nullptr, 0);
    p->SetPlaying(1);
    std::vector<int32_t> trace;
    for (uint32_t t = 1; t <= 10; ++t) {
      // 11 ms exceeds the 10 ms interval. The clock itself stands still, so both runs see the same
      // times.
      p->Update(clock.now + t * 11);
      for (const Particle& q : p->Payload()->particles) trace.insert(trace.end(), {q.xOffset, q.yOffset});
    }
    return trace;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST_F(ParticleTest, LiveParticlesAreDrawnAndTheirAreaRedrawn) {
  const uint32_t image = AddImage(enginetest::SolidImage(8, 8, 0xFFFFFFFF));
  ParticleEntity* p = Emitter(image);
  p->AttachToRenderer(&S(), 2);
  p->Show();
  p->Commit();
  // Fixed callbacks take the place of the random ones: the step returns 1 with life 2 and 1 left,
  // then 0 on the third call.
  p->SetCallbacks(
      [](const int32_t*, ParticleRandom&) {
        Particle q;
        q.factor = 1.0;
        q.life = 3;
        return q;
      },
      [](Particle& q, const int32_t*) { return --q.life > 0 ? 1 : 0; });
  p->SetEmission(1, 10, nullptr, 0);
  host.Frame(clock);
  p->Update(clock.now + 20);
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(100, 75), 0xFFFFFFFFu);
  p->Update(clock.now + 40);
  p->Update(clock.now + 60);  // the step that ends it still dirties its place
  EXPECT_TRUE(p->IsSpent());
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(100, 75), 0xFF000000u);
}

}  // namespace
