// Particle emitters: a cut-out of an image and a list of particles, each
// drawing that cut-out at its own place, angle and display factor.
// Particles are made and moved by a create and a step callback; the engine
// provides a scattering pair and a rising pair. Each emitter draws from its
// own seeded random source, so a run can be replayed.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "engine/core/entity.h"
#include "engine/image/image_record.h"

// The C library's rand() sequence (0..32767), held per emitter.
class ParticleRandom {
 public:
  explicit ParticleRandom(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  int32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return int32_t((state_ / 65536u) % 32768u);
  }

 private:
  uint32_t state_;
};

struct Particle {
  int32_t xOffset = 0, yOffset = 0;
  int32_t baseX = 0, baseY = 0;
  double angle = 0;
  double factor = 0;
  int32_t life = 0;  // steps left
  int32_t velocityX = 0, velocityY = 0;  // rising: speed and acceleration
  int32_t startDelay = 0;
};

// data: the emitter's callback words, null when it has none.
using ParticleCreate = Particle (*)(const int32_t* data, ParticleRandom& random);
// 0 removes the particle.
using ParticleStep = int (*)(Particle& particle, const int32_t* data);

struct ParticlePayload {
  ImageRecord cutout;  // the drawn pixels, colour with or without own alpha
  std::list<Particle> particles;
  uint32_t liveCount = 0;
  std::vector<int32_t> data;
  ParticleCreate create = nullptr;
  ParticleStep step = nullptr;
  int playing = 0;
  int ended = 0;
  uint32_t toEmit = 0;
  uint32_t interval = 10000;  // ms
  uint32_t lastEmission = 0;
  int32_t layer = -1;
  ParticleRandom random;
};

class ParticleEntity : public Entity {
 public:
  ParticleEntity() : Entity(entity_type::kParticle) {}

  // Copies the cut-out (clipped to the image) of a colour image.
  uint32_t Setup(uint32_t imageId, int32_t x, int32_t y, int32_t width, int32_t height);
  void SetEmission(uint32_t count, int32_t interval, const int32_t* data, size_t dataWords);
  uint32_t SetCallbacks(ParticleCreate create, ParticleStep step);
  void SetPlaying(int value);
  void SetRandomSeed(uint32_t seed);
  void Update(uint32_t time);
  // Nothing left to emit and no particle alive.
  bool IsSpent() const { return !payload_ || (payload_->toEmit == 0 && payload_->particles.empty()); }
  const ParticlePayload* Payload() const { return payload_.get(); }

  static Particle CreateParticle(const int32_t* data, ParticleRandom& random);
  static int StepParticle(Particle& particle, const int32_t* data);
  static Particle CreateRisingParticle(const int32_t* data, ParticleRandom& random);
  static int StepRisingParticle(Particle& particle, const int32_t* data);

 protected:
  void ReleasePayload() override { payload_.reset(); }

 private:
  uint32_t CurrentTime() const;
  std::unique_ptr<ParticlePayload> payload_;
};
