// Frame animations: a chain of frame sequences played at a speed; each
// frame is a cut-out of an image shown for its duration.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/entity.h"

struct AnimFrame {
  uint32_t imageId = 0;
  int32_t sourceX = 0, sourceY = 0;
  uint32_t duration = 0;  // ms
};

struct FrameSequence {
  int32_t frameWidth = 0, frameHeight = 0;
  std::vector<AnimFrame> frames;
  uint32_t total = 0;  // ms, from ComputeTotal
  uint32_t repeats = 0;  // extra plays of this sequence before the next
  FrameSequence* next = nullptr;

  // `count` frames of one image laid out as a horizontal strip.
  static void Build(FrameSequence* sequence, uint32_t count, uint32_t imageId, int32_t frameWidth, int32_t frameHeight,
                    uint32_t duration);
  static void ComputeTotal(FrameSequence* sequence);
};

// Animation flags.
namespace anim_flag {
constexpr uint32_t kPlaying = 1, kStepOnDraw = 2, kReplayLast = 8, kOwnsSequences = 16, kEndResult4096 = 32,
                   kResetAtEnd = 64;
}

struct FrameAnimPayload {
  int running = 0;
  FrameSequence* sequence = nullptr;  // the scene's, or owned with kOwnsSequences
  FrameSequence* first = nullptr;
  uint32_t start = 0;  // ms, 0 = not started
  uint32_t frame = 0;
  uint32_t offset = 0;
  uint32_t repeatsLeft = 0;
  uint32_t imageId = 0;  // 0: nothing to draw
  int32_t sourceX = 0, sourceY = 0, frameWidth = 0, frameHeight = 0;
  double speed = 1.0;
  uint32_t flags = 0;

  int Step(uint32_t now);
};

class FrameAnimEntity : public Entity {
 public:
  FrameAnimEntity() : Entity(entity_type::kFrameAnim) {}
  ~FrameAnimEntity() override { ReleasePayload(); }

  uint32_t Setup(FrameSequence* sequence, double speed, uint32_t flags);
  uint32_t Play(FrameSequence* sequence, double speed, uint32_t flags);
  int Step(uint32_t now) { return payload_ ? payload_->Step(now) : 0; }
  void Resume() {
    if (payload_) payload_->flags |= anim_flag::kPlaying;
  }
  int IsPlaying() const { return payload_ && (payload_->flags & anim_flag::kPlaying) ? 1 : 0; }
  // The names the table client uses.
  void SetLoop() { Resume(); }
  int IsLooping() const { return IsPlaying(); }
  const FrameAnimPayload* Payload() const { return payload_.get(); }

 protected:
  void ReleasePayload() override;

 private:
  void FreeOwnedChain();
  std::unique_ptr<FrameAnimPayload> payload_;
};
