/*
 * Advances entities, delays and repeated events by one step per call, and holds the due test that
 * paces those calls. The scheduler asks IsApplyDue first and then calls the step, which reads its
 * settings and progress from the timing words and returns nonzero when done. Several steps reach
 * their goal in one call and report done only in the next, so the final state lasts one interval
 * before the completion event. MakeApplyTiming fills the shared words, and the builders add those
 * of their step.
 */
#include "engine/actions/apply_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/engine_clock.h"
#include "engine/core/entity.h"
#include "engine/core/entity_manager.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/particle_entity.h"

namespace {

constexpr uint32_t kFrameIndexMask = 0xFFFF;

// One step of `step` pixels from `from` toward `to` along an axis.
int32_t Toward(int32_t from, int32_t to, int32_t step) { return from < to ? from + step : from - step; }

// Speed in hundredths: increment, then the change in thousandths, then the limit.
void UpdateSpeed(std::array<int32_t, ApplyTiming::kWordCount>& w) {
  using namespace step_word;
  // Speed 400 with increment 50 and change 100 becomes 450, then 450 * 1100 / 1000 = 495; a limit
  // of 300 cuts it to 300. The limit caps the magnitude and keeps the sign, and a zero word
  // switches its stage off.
  if (w[kSpeedIncrement]) w[kSpeed] += w[kSpeedIncrement];
  if (w[kSpeedChange])
    w[kSpeed] = int32_t((int64_t(w[kSpeedChange]) + 1000) * int64_t(w[kSpeed]) / 1000);
  if (w[kSpeedLimit] && std::abs(w[kSpeed]) > std::abs(w[kSpeedLimit]))
    w[kSpeed] = (w[kSpeed] < 0 ? -1 : 1) * std::abs(w[kSpeedLimit]);
}

ImageEntity* AsImage(Entity* target) { return dynamic_cast<ImageEntity*>(target); }

// Step 3 of the frame animation: the frame the elapsed time falls on.
int TimeDrivenFrame(ImageEntity& image, ApplyTiming& timing, EntityManager& manager, uint32_t now) {
  auto& w = timing.word;
  const uint32_t start = uint32_t(w[timing_word::kStart]);
  // FrameAnimStep sets the start to now on its first step, so that step leaves the frame and
  // interval as they are.
  if (now == start) return 0;
  const uint32_t duration = image.SelectFrameAtTime(now - start);
  w[timing_word::kInterval] = int32_t(duration ? duration : manager.GetFrameInterval());
  return 0;
}

}  // namespace

int MoveStep(Entity* target, ApplyTiming& timing, EntityManager&, uint32_t) {
  using namespace step_word;
  auto& w = timing.word;
  if (!target) return 1;
  const int32_t x = target->GetX(), y = target->GetY();
  const int32_t tx = w[timing_word::kTargetX], ty = w[timing_word::kTargetY];
  if (x == tx && y == ty) return 1;
  // Whole pixels only: a speed of 250 moves 2 pixels per step.
  const int32_t step = w[kSpeed] / 100;
  // The goal is the default, so a distance of at most one step lands exactly on it instead of
  // overshooting.
  int32_t nx = tx, ny = ty;
  if (x == tx) {
    if (std::abs(y - ty) > step) {
      nx = x;
      ny = Toward(y, ty, step);
    }
  } else if (y == ty && std::abs(x - tx) > step) {
    nx = Toward(x, tx, step);
    ny = y;
  } else {
    // Splits the step along the direction to the goal. From (0,0) to (30,40) with step 10, the
    // distance is 50 and the move is (6,8).
    const double dx = double(tx) - x, dy = double(ty) - y;
    const int32_t d = int32_t(std::sqrt(dx * dx + dy * dy));
    if (step < d) {
      nx = x + int32_t(std::lround(step * (dx / d)));
      ny = y + int32_t(std::lround(step * (dy / d)));
    }
  }
  target->SetPosition(nx, ny);
  target->Commit();
  // Updated after the move, so the first step uses the speed the builder set.
  UpdateSpeed(w);
  return 0;
}

int FactorStep(Entity* target, ApplyTiming& timing, EntityManager&, uint32_t) {
  using namespace step_word;
  if (!target) return 1;
  const double c = target->GetDisplayFactor();
  const double t = timing.word[kFactorTarget] / 100.0;
  const int32_t s = timing.word[kFactorChange];
  // The sign of the change gives the direction. A factor already at or past the goal is set to it
  // exactly and the apply ends.
  if ((s < 0 && c <= t) || (s > 0 && c >= t)) {
    target->SetDisplayFactor(t);
    target->Commit();
    return 1;
  }
  if (s == 0) return 1;
  const double n = c + s / 100.0;
  target->SetDisplayFactor(s > 0 ? (n < t ? n : t) : (n > t ? n : t));
  target->Commit();
  return 0;
}

int ShowHideStep(Entity* target, ApplyTiming& timing, EntityManager&, uint32_t) {
  if (!target) return 1;
  if (timing.word[step_word::kShow]) target->Show();
  else target->Hide();
  target->Commit();
  return 1;
}

int ResizeStep(Entity* target, ApplyTiming& timing, EntityManager&, uint32_t) {
  using namespace step_word;
  if (!target) return 1;
  const auto& w = timing.word;
  const int32_t width = target->GetWidth(), height = target->GetHeight();
  if (width == w[kTargetWidth] && height == w[kTargetHeight]) return 1;
  // Stops at the goal instead of passing it: 95 plus 10 with goal 100 gives 100, and 45 minus 10
  // with goal 40 gives 40.
  auto held = [](int32_t value, int32_t change, int32_t goal) {
    const int32_t next = value + change;
    return change >= 1 ? std::min(next, goal) : std::max(next, goal);
  };
  target->SetSize(held(width, w[kWidthChange], w[kTargetWidth]), held(height, w[kHeightChange], w[kTargetHeight]));
  target->Commit();
  return 0;
}

int DelayStep(Entity*, ApplyTiming& timing, EntityManager&, uint32_t now) {
  auto& w = timing.word;
  // The delay counts from the first step, not from the building of the apply, so time spent held
  // in a sequence is not part of it.
  if (!w[timing_word::kStarted]) {
    w[step_word::kDelayStart] = int32_t(now);
    w[timing_word::kStarted] = 1;
  }
  return now - uint32_t(w[step_word::kDelayStart]) >= uint32_t(w[timing_word::kParam]) ? 1 : 0;
}

int InstantStep(Entity*, ApplyTiming&, EntityManager&, uint32_t) { return 1; }

int FrameAnimStep(Entity* target, ApplyTiming& timing, EntityManager& manager, uint32_t now) {
  using namespace step_word;
  ImageEntity* image = AsImage(target);
  if (!image) return 1;
  auto& w = timing.word;
  // The first step sets the start time, whatever MakeApplyTiming or a restart left there.
  if (w[kFrameStepCount] == 0) w[timing_word::kStart] = int32_t(now);
  ++w[kFrameStepCount];
  const uint32_t elapsed = now - uint32_t(w[timing_word::kStart]);
  switch (w[kFrameMode]) {
    case 0: {
      const uint32_t frames = image->GetFrameCount();
      if (!image->Payload() || frames == 0) return 1;
      // A zero limit means none. Past the limit, the animation ends on its last frame.
      if (w[timing_word::kParam] && elapsed > uint32_t(w[timing_word::kParam])) {
        image->SelectFrame(frames - 1);
        image->Commit();
        return 1;
      }
      // Each step that finds the last frame showing uses up one count. A count of 1 ends there
      // with that frame left in place, and a negative count is never reduced.
      if (image->GetFrameIndex() + 1u == frames && w[kFrameCount] >= 0) {
        if (w[kFrameCount]-- == 1) return 1;
      }
      break;
    }
    case 1:
      // Here the count is the number of frames to advance, and each new frame sets the wait until
      // the next step.
      if (w[kFrameCount] <= 0) return 1;
      --w[kFrameCount];
      // A frame without a duration of its own lasts one frame interval.
      if (const uint32_t duration = image->NextFrame())
        w[timing_word::kInterval] = int32_t(duration);
      else
        w[timing_word::kInterval] = int32_t(manager.GetFrameInterval());
      image->Commit();
      return w[kFrameCount] == 0 ? 1 : 0;
    case 2:
      w[timing_word::kParam] = int32_t(elapsed);
      // Here the count is a time limit in the clock's units, and a negative one means no limit.
      if (w[kFrameCount] >= 0 && elapsed > uint32_t(w[kFrameCount])) return 1;
      break;
    case 3:
      // Here the count is a frame index, of which the low 16 bits are used.
      image->SelectFrame(uint32_t(w[kFrameCount]) & kFrameIndexMask);
      image->Commit();
      return 1;
    default:
      break;
  }
  const int result = TimeDrivenFrame(*image, timing, manager, now);
  image->Commit();
  return result;
}

int RepeatEventStep(Entity*, ApplyTiming& timing, EntityManager& manager, uint32_t) {
  auto& remaining = timing.word[timing_word::kParam];
  if (remaining == 0) return 1;
  --remaining;
  // The completion event stays with the apply: each post borrows its param.
  EngineEvent event = timing.completion;
  event.release = nullptr;
  manager.PostEventRecord(&event, kPostNow);
  if (remaining == 0) {
    // The last post has gone out, so the param is freed and the id cleared; otherwise
    // CompleteApply would post the event once more. With a count of 3, steps one to three post and
    // step four ends.
    ReleaseEventParam(timing.completion);
    timing.completion.id = 0;
  }
  return 0;
}

int ParticlePlayStep(Entity* target, ApplyTiming& timing, EntityManager&, uint32_t now) {
  auto* particles = dynamic_cast<ParticleEntity*>(target);
  if (!particles || !particles->Payload()) return 1;
  // The end flag lives in the apply, so a second run of the emitter starts clean.
  auto& ended = timing.word[timing_word::kStarted];
  // An emitter that is not playing keeps the apply waiting rather than ending it.
  if (!particles->Payload()->playing) return 0;
  if (ended) {
    particles->SetPlaying(0);
    ended = 0;
    return 1;
  }
  particles->Update(now);
  if (particles->Payload()->toEmit > 0) return 0;
  // Ends only when nothing is left to emit and the last particle is gone; the next step then stops
  // the emitter and reports done.
  if (particles->Payload()->particles.empty()) ended = 1;
  return 0;
}

int IsApplyDue(ApplyTiming& timing, uint32_t now) {
  auto& last = timing.word[timing_word::kLastStep];
  // Unsigned subtraction stays right when the clock wraps. With last step 1000 and interval 40,
  // 1039 is too early; a step at 1100 makes the next one due at 1140.
  if (now - uint32_t(last) < uint32_t(timing.word[timing_word::kInterval])) return 0;
  last = int32_t(now);
  return 1;
}

ApplyTiming MakeApplyTiming(uint32_t interval, uint32_t eventId, void* eventParam, uint32_t eventTarget) {
  ApplyTiming timing;
  const int32_t now = int32_t(EngineClock::LastNow());
  timing.word[timing_word::kLastStep] = now;
  // Start equals last step until the apply first steps, which RestartApplyById relies on.
  timing.word[timing_word::kStart] = now;
  timing.word[timing_word::kInterval] = int32_t(interval);
  timing.word[timing_word::kTargetX] = -100;
  timing.word[timing_word::kTargetY] = -100;
  timing.completion = {eventId, eventParam, eventTarget, nullptr};
  return timing;
}
