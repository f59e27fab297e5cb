/*
 * Emits particles, moves them and draws the same cut-out once for each. Setup copies the pixels
 * out of the image, so later drawing needs no lookup. SetCallbacks, if used, comes before
 * SetEmission, because it sets the number left to emit to 0. Update then creates the particles
 * that are due, steps the living ones and marks an area for redraw; DrawParticleKind reads the
 * same payload through the descriptor.
 */
#include "engine/kinds/particle_entity.h"

#include <algorithm>
#include <climits>

#include "engine/core/engine_clock.h"
#include "engine/core/engine_result.h"
#include "engine/kinds/image_lookup.h"
#include "engine/render/kind_drawing.h"
#include "engine/render/render_surface.h"
#include "engine/transform/pixel_transform.h"

namespace {

constexpr uint32_t kParticleKindWord = 4, kParticleExtra = 2;
constexpr uint32_t kDefaultInterval = 10000, kFallbackInterval = 1000000;
constexpr int32_t kDefaultLife = 100;
// Horizontal spread, vertical spread, longest life, top starting speed and top acceleration, in
// the order CreateRisingParticle reads them.
constexpr int32_t kRisingDefaults[5] = {10, 10, 100, 10, 1};

}  // namespace

uint32_t ParticleEntity::CurrentTime() const {
  return GetRenderer() && IsAttached() ? GetRenderer()->GetRenderTime() : EngineClock::LastNow();
}

uint32_t ParticleEntity::Setup(uint32_t imageId, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (payload_) ReleasePayload();
  payload_ = std::make_unique<ParticlePayload>();
  ParticlePayload& p = *payload_;
  const ImageRecord* image = LookUpImage(*this, imageId);
  int32_t w = std::max(width, 0), h = std::max(height, 0);
  uint32_t imageFlags = 0;
  if (image && !image->IsPaletted() && x >= 0 && y >= 0) {
    const int32_t fullHeight = image->frameCount > 1 ? int32_t(image->height) * image->frameCount : image->height;
    // An image 100 wide with x at 80 cuts a width of 40 down to 20; an x past the edge leaves 0.
    if (x + w > image->width) w = std::max(0, image->width - x);
    if (y + h > fullHeight) h = std::max(0, fullHeight - y);
    w = std::min(w, 0xFFFF);
    h = std::min(h, 0xFFFF);
    imageFlags = image->flags;
    p.cutout.pixels.assign(size_t(w) * size_t(h) * 4, 0);
    for (int32_t row = 0; row < h; ++row) {
      const size_t from = (size_t(y + row) * image->width + size_t(x)) * 4;
      // If the pixel data runs short, the remaining rows keep their zero fill.
      if (from + size_t(w) * 4 > image->pixels.size()) break;
      std::copy_n(image->pixels.data() + from, size_t(w) * 4, p.cutout.pixels.data() + size_t(row) * size_t(w) * 4);
    }
  } else {
    // A missing or paletted image, or a negative origin, gives an empty cut-out, which
    // DrawParticleKind skips.
    w = h = 0;
  }
  p.cutout.width = uint16_t(w);
  p.cutout.height = uint16_t(h);
  p.cutout.frameCount = 1;
  // Without own alpha the key transfer draws: pixels with alpha 0 are left out.
  p.cutout.flags = (imageFlags & kImageOwnAlpha) ? kImageOwnAlpha : kImageTransparent;
  p.create = CreateParticle;
  p.step = StepParticle;
  p.interval = kDefaultInterval;
  p.lastEmission = EngineClock::LastNow();
  // The id serves as the seed until SetRandomSeed replaces it, with 1 used for id 0.
  p.random.Seed(GetId() ? GetId() : 1);
  *NewRenderDesc() = RenderDesc{entity_type::kParticle, imageId, kParticleKindWord, w, h, payload_.get(), kParticleExtra};
  return kEngineSuccess;
}

void ParticleEntity::SetEmission(uint32_t count, int32_t interval, const int32_t* data, size_t dataWords) {
  if (!payload_) return;
  payload_->toEmit = count;
  payload_->interval = interval > 0 ? uint32_t(interval) : kFallbackInterval;
  payload_->liveCount = 0;
  payload_->particles.clear();
  // Null data keeps the words from an earlier call.
  if (data) payload_->data.assign(data, data + dataWords);
}

uint32_t ParticleEntity::SetCallbacks(ParticleCreate create, ParticleStep step) {
  if (!payload_) return 0;
  payload_->create = create ? create : CreateParticle;
  payload_->step = step ? step : StepParticle;
  payload_->particles.clear();
  payload_->liveCount = 0;
  payload_->playing = payload_->ended = 0;
  payload_->toEmit = 0;
  payload_->lastEmission = EngineClock::LastNow();
  return payload_->lastEmission;
}

void ParticleEntity::SetPlaying(int value) {
  if (!payload_) return;
  payload_->playing = value;
  // Restarts the interval, so time before this call causes no burst of particles.
  payload_->lastEmission = CurrentTime();
}

void ParticleEntity::SetRandomSeed(uint32_t seed) {
  if (payload_) payload_->random.Seed(seed);
}

void ParticleEntity::Update(uint32_t time) {
  if (!payload_) return;
  ParticlePayload& p = *payload_;
  p.layer = GetLayer();
  const uint32_t now = time ? time : (GetRenderer() ? GetRenderer()->GetRenderTime() : EngineClock::LastNow());
  const int32_t* data = p.data.empty() ? nullptr : p.data.data();
  // With an interval of 100 and 350 elapsed, three particles are due and the 50 left over are
  // dropped, as lastEmission moves to now. Exactly one interval elapsed emits none yet.
  if (now - p.lastEmission > p.interval) {
    uint32_t n = (now - p.lastEmission) / p.interval;
    p.lastEmission = now;
    for (; n > 0 && p.toEmit > 0; --n, --p.toEmit) {
      Particle particle = p.create(data, p.random);
      // The emitter's position is added once, at creation, so living particles don't follow a
      // later move.
      particle.baseX += GetX();
      particle.baseY += GetY();
      p.particles.push_back(particle);
      ++p.liveCount;
    }
  }
  if (p.particles.empty()) return;
  int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  for (auto it = p.particles.begin(); it != p.particles.end();) {
    // The box takes positions from before the step, so a particle removed below still counts
    // towards the redrawn area. The sums are 64-bit so they can't overflow.
    const int64_t x = int64_t(it->baseX) + it->xOffset, y = int64_t(it->baseY) + it->yOffset;
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    if (p.step(*it, data) == 0) {
      it = p.particles.erase(it);
      --p.liveCount;
    } else {
      ++it;
    }
  }
  RenderSurface* surface = GetRenderer();
  if (!surface || !IsAttached()) return;
  const int64_t hw = p.cutout.width / 2, hh = p.cutout.height / 2;
  const auto clampWord = [](int64_t v) { return LONG(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  RECT box{clampWord(left - hw), clampWord(top - hh), clampWord(right + hw), clampWord(bottom + hh)};
  if (surface->LayerRectToScreen(GetLayer(), box)) {
    surface->AddDirtyRect(box.left, box.top, box.right, box.bottom);
    surface->MarkItemForRedraw(GetLayer(), GetRenderItem());
  }
}

Particle ParticleEntity::CreateParticle(const int32_t*, ParticleRandom& random) {
  Particle p;
  p.factor = 1.0;
  p.life = kDefaultLife;
  // Both velocities run from -5 to 4.
  p.velocityX = random.Next() % 10 - 5;
  p.velocityY = random.Next() % 10 - 5;
  p.startDelay = random.Next() % 20;
  return p;
}

int ParticleEntity::StepParticle(Particle& p, const int32_t*) {
  p.xOffset += p.velocityX;
  p.yOffset += p.velocityY;
  const int32_t life = p.life;
  // The factor falls from 1.0 at life 100 to 0.01 at life 1, the step that also removes the
  // particle.
  p.factor = life / double(kDefaultLife);
  p.life = life - 1;
  // A particle made without life ends at once instead of counting down forever.
  return life <= 1 ? 0 : 1;
}

Particle ParticleEntity::CreateRisingParticle(const int32_t* data, ParticleRandom& random) {
  // The data needs at least five words. A zero word skips its line below, which avoids a modulo by
  // zero.
  const int32_t* d = data ? data : kRisingDefaults;
  Particle p;
  p.factor = 1.0;
  p.life = d[2] > 0 ? random.Next() % d[2] + 1 : 1;
  if (d[0]) p.baseX = random.Next() % d[0] - d[0] / 2;
  if (d[1]) p.baseY = random.Next() % d[1] - d[1] / 2;
  if (d[3]) p.velocityX = random.Next() % d[3] + 1;
  if (d[4]) p.velocityY = random.Next() % d[4] + 1;
  return p;
}

int ParticleEntity::StepRisingParticle(Particle& p, const int32_t* data) {
  // Here velocityX is the upward speed and velocityY its acceleration: speed 3 with acceleration 1
  // rises by 4, then 5, then 6.
  p.velocityX += p.velocityY;
  p.yOffset -= p.velocityX;
  // Must match the life limit that CreateRisingParticle used, or the factor could start above 1.
  const int32_t maxLife = data && data[2] > 0 ? data[2] : kDefaultLife;
  const int32_t life = p.life;
  p.factor = double(life) / maxLife;
  p.life = life - 1;
  return life <= 1 ? 0 : 1;
}

void DrawParticleKind(const KindDrawing& d, const RenderDesc& desc) {
  auto* p = static_cast<ParticlePayload*>(desc.payload);
  if (!p || p->cutout.pixels.empty()) return;
  const int32_t w = p->cutout.width, h = p->cutout.height;
  for (const Particle& particle : p->particles) {
    // Converts the top left corner; half the size, rounded up, is added back below to give the
    // geometry's position. A width of 5 takes off 3 and adds 3.
    const POINT topLeft = d.surface.LayerToScreen(p->layer, particle.baseX + particle.xOffset - (w + 1) / 2,
                                                  particle.baseY + particle.yOffset - (h + 1) / 2);
    EntityGeometry g;
    g.angle = double(int32_t(particle.angle));
    g.x = topLeft.x + (w + 1) / 2;
    g.y = topLeft.y + (h + 1) / 2;
    g.width = w;
    g.height = h;
    PixelTransform(d.target, g, p->cutout, 0, 0, w, h, particle.factor, kNoColourKey, &d.area);
  }
}
