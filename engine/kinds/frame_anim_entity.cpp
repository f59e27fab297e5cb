/*
 * Plays a chain of frame sequences by turning elapsed time into the frame to show. Setup makes the
 * payload and its render descriptor, then Play starts a chain on it. Step finds the current frame
 * and copies its image id and cut-out into the payload; the draw function reads them there,
 * stepping first when kStepOnDraw is set. The entity owns the payload, and with kOwnsSequences the
 * chain too, while the descriptor holds a bare pointer.
 */
#include "engine/kinds/frame_anim_entity.h"

#include <set>

#include "engine/core/engine_result.h"
#include "engine/image/image_record.h"
#include "engine/render/kind_drawing.h"
#include "engine/render/render_surface.h"
#include "engine/transform/pixel_transform.h"

namespace {

constexpr uint32_t kAnimKindWord = 64;
constexpr int kEnded = 0, kShowing = 1, kPaused = 2, kEndedLong = 4096;

}  // namespace

void FrameSequence::Build(FrameSequence* s, uint32_t count, uint32_t imageId, int32_t frameWidth, int32_t frameHeight,
                          uint32_t duration) {
  if (!s) return;
  s->frameWidth = frameWidth;
  s->frameHeight = frameHeight;
  s->frames.assign(count, AnimFrame{});
  // With a frame width of 32, frame 3 starts at x 96.
  for (uint32_t i = 0; i < count; ++i) s->frames[i] = {imageId, int32_t(int64_t(frameWidth) * i), 0, duration};
  s->total = 0;
  s->repeats = 0;
  s->next = nullptr;
}

void FrameSequence::ComputeTotal(FrameSequence* s) {
  if (!s) return;
  s->total = 0;
  for (const AnimFrame& f : s->frames) s->total += f.duration;
}

int FrameAnimPayload::Step(uint32_t now) {
  if (!sequence) return kEnded;
  if (start == 0) start = now;
  if (!(flags & anim_flag::kPlaying)) {
    // While paused, start moves along with the clock so that no time builds up. At speed 1, an
    // offset of 200 ms makes play resume at the beginning of the frame that starts there.
    start = now - offset;
    return kPaused;
  }
  // This also keeps the division by speed below from dividing by zero.
  if (speed == 0) return kEnded;
  uint64_t t = uint64_t(double(now - start) * speed);
  const uint32_t t0 = sequence->total;
  bool ended = false;
  if (t >= t0) {
    // A chain of zero-length sequences never reaches its time: it ends.
    for (int guard = 0; !ended; ++guard) {
      if (sequence->total == 0 || guard > 1000000) {
        ended = true;
        break;
      }
      start += uint32_t(t0 / speed);
      t -= sequence->total;
      frame = offset = 0;
      // The count holds extra plays: with 2, a sequence runs three times before the chain moves
      // on.
      if (repeatsLeft == 0) {
        if (sequence->next) {
          sequence = sequence->next;
          repeatsLeft = sequence->repeats;
        } else if (!(flags & anim_flag::kReplayLast)) {
          ended = true;
          break;
        }
      } else {
        --repeatsLeft;
      }
      if (t <= sequence->total) break;
    }
  }
  if (ended) {
    running = 0;
    flags &= ~anim_flag::kPlaying;
    // Without kResetAtEnd the payload keeps its image id and cut-out, so the last frame shown
    // stays drawn.
    if (!(flags & anim_flag::kResetAtEnd)) return kEnded;
    frame = offset = start = 0;
    return (flags & anim_flag::kEndResult4096) ? kEndedLong : kShowing;
  }
  // The frame and offset persist between calls, so the walk goes on from the last frame found.
  // With three frames of 100 ms and t at 250, it stops at frame 2 with offset 200.
  while (frame < sequence->frames.size() && offset + sequence->frames[frame].duration <= t) {
    offset += sequence->frames[frame].duration;
    ++frame;
  }
  if (frame >= sequence->frames.size()) {
    running = 0;
    return kEnded;
  }
  const AnimFrame& f = sequence->frames[frame];
  imageId = f.imageId;
  sourceX = f.sourceX;
  sourceY = f.sourceY;
  frameWidth = sequence->frameWidth;
  frameHeight = sequence->frameHeight;
  running = 1;
  return kShowing;
}

uint32_t FrameAnimEntity::Setup(FrameSequence* sequence, double speed, uint32_t flags) {
  if (payload_) ReleasePayload();
  RenderDesc* desc = NewRenderDesc();
  payload_ = std::make_unique<FrameAnimPayload>();
  *desc = RenderDesc{entity_type::kFrameAnim, 0, kAnimKindWord, 0, 0, payload_.get(), 0};
  if (sequence && !sequence->frames.empty()) desc->idWord = sequence->frames[0].imageId;
  Play(sequence, speed, flags);
  return kEngineSuccess;
}

uint32_t FrameAnimEntity::Play(FrameSequence* sequence, double speed, uint32_t flags) {
  if (!sequence || !payload_) return kEngineSuccess;
  // Only this sequence gets its total here. Those linked behind it need ComputeTotal beforehand,
  // as Step takes a total of 0 for the end.
  FrameSequence::ComputeTotal(sequence);
  RenderDesc* desc = MutableRenderDesc();
  desc->idWord = sequence->frames.empty() ? 0 : sequence->frames[0].imageId;
  desc->width = sequence->frameWidth;
  desc->height = sequence->frameHeight;
  // Must run before the flags are replaced, since the old flags tell whether the old chain is
  // owned. Replaying the same first sequence keeps the chain.
  if (payload_->first != sequence) FreeOwnedChain();
  payload_->sequence = payload_->first = sequence;
  payload_->speed = speed;
  payload_->start = payload_->frame = payload_->offset = 0;
  payload_->repeatsLeft = sequence->repeats;
  payload_->flags = flags;
  payload_->running = 1;
  payload_->imageId = 0;
  return kEngineSuccess;
}

void FrameAnimEntity::FreeOwnedChain() {
  if (!payload_ || !(payload_->flags & anim_flag::kOwnsSequences)) return;
  // The chain belongs to the entity: free each sequence once, even when it
  // links back into itself.
  std::set<FrameSequence*> chain;
  // The walk starts from first, as sequence moves along the chain during play. The set is filled
  // before anything is deleted because the walk reads next.
  for (FrameSequence* s = payload_->first; s && chain.insert(s).second; s = s->next) {}
  for (FrameSequence* s : chain) delete s;
  payload_->first = payload_->sequence = nullptr;
}

void FrameAnimEntity::ReleasePayload() {
  // The chain goes first, since its head and the owning flag live in the payload.
  FreeOwnedChain();
  payload_.reset();
}

void DrawFrameAnimKind(const KindDrawing& d, const RenderDesc& desc, EntityGeometry g, double factor) {
  auto* payload = static_cast<FrameAnimPayload*>(desc.payload);
  if (!payload) return;
  if (payload->flags & anim_flag::kStepOnDraw) payload->Step(d.surface.GetRenderTime());
  if (payload->imageId == 0) return;
  const ImageRecord* image = d.surface.FindImage(payload->imageId);
  if (!image) return;
  PixelTransform(d.target, g, *image, payload->sourceX, payload->sourceY, payload->frameWidth, payload->frameHeight,
                 factor, kNoColourKey, &d.area);
}
