// The facade's builders of timed actions.
#include "engine/actions/apply_scheduler.h"
#include "engine/actions/apply_steps.h"
#include "engine/core/game_base.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/particle_entity.h"

namespace {

// Stored in a signed timing word this becomes -1, which FrameAnimStep treats as a count that never
// runs out.
constexpr uint32_t kCountForever = 0xFFFFFFFF;
// Modes 0 to 3 match the cases of FrameAnimStep.
constexpr int kFrameAnimModes = 4;
// A standalone move replaces what runs on its entity, events dropped.
constexpr int kMoveReplaceLevel = 3;

// Id 0 tells the scheduler that the apply has no target.
uint32_t IdOf(const Entity* entity) { return entity ? entity->GetId() : 0; }

}  // namespace

// The cast is unchecked, so the entity manager must already hold an ApplyScheduler when a builder
// or query here is called.
ApplyScheduler& GameBase::Applies() const {
  return static_cast<ApplyScheduler&>(*entities_.GetTimedActions());
}

uint32_t GameBase::AddApply(uint32_t targetId, const ApplyTiming& timing, ApplyStep step, uint32_t sequence,
                            uint32_t type, uint32_t holdValue, int level) {
  return Applies().AddApply(targetId, timing, step, sequence, type, holdValue, level);
}

uint32_t GameBase::AddApplyEx(uint32_t targetId, const ApplyTiming& timing, ApplyStep step, uint32_t sequence,
                              uint32_t type, uint32_t holdValue, int level) {
  return Applies().AddApplyWithCallback(targetId, timing, step, sequence, type, holdValue, level);
}

// The builders' common tail: level 2, no hold, standalone or in a sequence.
static uint32_t AddBuilt(ApplyScheduler& applies, uint32_t targetId, const ApplyTiming& timing, ApplyStep step,
                         uint32_t sequence, uint32_t type) {
  // Sequence 0 must not reach the chaining code as a shared sequence: such applies run side by
  // side. A nonzero sequence has to be an id the event counter has issued, or the result is 0 and
  // nothing is queued.
  if (!sequence) return applies.AddApply(targetId, timing, step, 0, type, 0, kDefaultCancelLevel);
  return applies.AddApplyWithCallback(targetId, timing, step, sequence, type, 0, kDefaultCancelLevel);
}

// An interval of 0 or less means one frame interval; 1 and above are taken as given.
static uint32_t IntervalOr(int32_t interval, uint32_t frameInterval) {
  return interval < 1 ? frameInterval : uint32_t(interval);
}

uint32_t GameBase::AddMoveApplyEx(Entity* entity, uint32_t sequence, int32_t x, int32_t y, int32_t speed,
                                  int32_t speedLimit, int32_t speedIncrement, double speedChange, int32_t interval,
                                  uint32_t eventId, void* eventParam, uint32_t eventTarget, uint32_t deleteFlag) {
  // The cancel must be queued before the new move. Both wait in the pending list, and at the next
  // update the cancel runs while the new record is not yet active, so it hits the older applies
  // and spares this one. Level 3 covers the default level 2 of the builders.
  if (!sequence && entity) QueueCancelApplies(entity->GetId(), kMoveReplaceLevel, cancel_mode::kDropEvent);
  ApplyTiming timing =
      MakeApplyTiming(IntervalOr(interval, entities_.GetFrameInterval()), eventId, eventParam, eventTarget);
  timing.word[timing_word::kTargetX] = x;
  timing.word[timing_word::kTargetY] = y;
  // Only the speed is scaled here; limit and increment are already in hundredths. Speed 4 is
  // stored as 400, and a limit of 600 then caps it at 6 pixels per step. A speedChange of 0.5 is
  // stored as 500 and makes the speed grow by half each step.
  timing.word[step_word::kSpeed] = speed * 100;
  timing.word[step_word::kSpeedLimit] = speedLimit;
  timing.word[step_word::kSpeedIncrement] = speedIncrement;
  timing.word[step_word::kSpeedChange] = int32_t(speedChange * 1000);
  return AddBuilt(Applies(), IdOf(entity), timing, MoveStep, sequence, deleteFlag ? apply_type::kDeleteTarget : 0);
}

// Moves at a constant speed, as the limit, increment and change words stay 0. Unlike
// AddMoveApplyEx it queues no cancel, so other applies of the entity go on beside it.
uint32_t GameBase::AddMoveToApply(Entity* entity, uint32_t sequence, int32_t x, int32_t y, int32_t speed,
                                  int32_t interval, uint32_t eventId, void* eventParam, uint32_t eventTarget) {
  ApplyTiming timing =
      MakeApplyTiming(IntervalOr(interval, entities_.GetFrameInterval()), eventId, eventParam, eventTarget);
  timing.word[timing_word::kTargetX] = x;
  timing.word[timing_word::kTargetY] = y;
  timing.word[step_word::kSpeed] = speed * 100;
  return AddBuilt(Applies(), IdOf(entity), timing, MoveStep, sequence, 0);
}

uint32_t GameBase::AddDelayApply(uint32_t ms, uint32_t eventId, void* eventParam, uint32_t eventTarget,
                                 uint32_t sequence) {
  ApplyTiming timing = MakeApplyTiming(entities_.GetFrameInterval(), eventId, eventParam, eventTarget);
  // The delay is tested once per frame interval, so it ends at the first step at or after its
  // time. With 100 ms and steps at 40, 80, 120 and 160, it counts from 40 and ends at 160.
  timing.word[timing_word::kParam] = int32_t(ms);
  return AddBuilt(Applies(), 0, timing, DelayStep, sequence, 0);
}

// InstantStep is done on its first call, so the interval itself is the wait before the event is
// posted.
uint32_t GameBase::AddInstantApply(int32_t interval, uint32_t eventId, void* eventParam, uint32_t eventTarget,
                                   uint32_t sequence) {
  const ApplyTiming timing =
      MakeApplyTiming(IntervalOr(interval, entities_.GetFrameInterval()), eventId, eventParam, eventTarget);
  return AddBuilt(Applies(), 0, timing, InstantStep, sequence, 0);
}

uint32_t GameBase::AddFrameAnimApply(ImageEntity* entity, int32_t mode, uint32_t count, uint32_t startFrame,
                                     uint32_t sequence, uint32_t eventId, void* eventParam, uint32_t eventTarget) {
  // A refused call queues nothing, so its completion event is not posted either.
  if (!entity || mode < 0 || mode >= kFrameAnimModes) return 0;
  // The start frame shows at once, even when the apply then has to wait for its turn in a
  // sequence.
  entity->SelectFrame(startFrame);
  entity->Commit();
  // The first step comes when the start frame has lasted its own duration; later intervals are set
  // by FrameAnimStep.
  ApplyTiming timing = MakeApplyTiming(entity->FrameDuration(startFrame), eventId, eventParam, eventTarget);
  timing.word[step_word::kFrameMode] = mode;
  timing.word[step_word::kFrameCount] = int32_t(count);
  // In the other modes, and for an endless count, the limit word stays 0, which mode 0 reads as no
  // time limit.
  if (mode == 0 && count != kCountForever) {
    const int64_t limit =
        int64_t(entity->TotalDuration()) * count * count - int64_t(entity->DurationBetween(0, startFrame));
    timing.word[timing_word::kParam] = int32_t(limit);
  }
  return AddBuilt(Applies(), entity->GetId(), timing, FrameAnimStep, sequence, 0);
}

uint32_t GameBase::AddDeleteEntityApply(Entity* entity, uint32_t sequence, uint32_t eventTarget, uint32_t eventId,
                                        void* eventParam) {
  const ApplyTiming timing = MakeApplyTiming(entities_.GetFrameInterval(), eventId, eventParam, eventTarget);
  // The step does nothing; the deletion comes from the type flag when CompleteApply runs, after
  // the event is posted. Without an entity only the event remains.
  return AddBuilt(Applies(), IdOf(entity), timing, InstantStep, sequence, apply_type::kDeleteTarget);
}

uint32_t GameBase::AddShowHideApply(Entity* entity, int show, uint32_t sequence, int32_t interval, uint32_t eventId,
                                    void* eventParam, uint32_t deleteFlag) {
  if (!entity) return 0;
  ApplyTiming timing = MakeApplyTiming(IntervalOr(interval, entities_.GetFrameInterval()), eventId, eventParam, 0);
  // Any nonzero value shows the entity and 0 hides it. The change is made when the step runs, not
  // here.
  timing.word[step_word::kShow] = show;
  return AddBuilt(Applies(), entity->GetId(), timing, ShowHideStep, sequence,
                  deleteFlag ? apply_type::kDeleteTarget : 0);
}

uint32_t GameBase::AddFactorApply(Entity* entity, double change, double target, uint32_t sequence, int32_t interval,
                                  uint32_t eventId, void* eventParam, uint32_t deleteFlag, uint32_t eventTarget) {
  if (!entity) return 0;
  ApplyTiming timing =
      MakeApplyTiming(IntervalOr(interval, entities_.GetFrameInterval()), eventId, eventParam, eventTarget);
  // Converts to the hundredths FactorStep works in: a change of 0.25 becomes 25 and a target of
  // 1.5 becomes 150. The cast cuts toward zero, so a change smaller than 0.01 becomes 0 and the
  // apply ends on its first step without altering the factor.
  timing.word[step_word::kFactorChange] = int32_t(change * 100);
  timing.word[step_word::kFactorTarget] = int32_t(target * 100);
  return AddBuilt(Applies(), entity->GetId(), timing, FactorStep, sequence,
                  deleteFlag ? apply_type::kDeleteTarget : 0);
}

uint32_t GameBase::AddResizeApply(Entity* entity, int32_t startWidth, int32_t startHeight, int32_t targetWidth,
                                  int32_t targetHeight, int32_t widthChange, int32_t heightChange, uint32_t sequence,
                                  int32_t interval, uint32_t eventId, void* eventParam, uint32_t eventTarget) {
  if (!entity) return 0;
  // The start size is applied at once, also when the apply is queued behind others of its
  // sequence.
  entity->SetSize(startWidth, startHeight);
  entity->Commit();
  ApplyTiming timing =
      MakeApplyTiming(IntervalOr(interval, entities_.GetFrameInterval()), eventId, eventParam, eventTarget);
  timing.word[step_word::kTargetWidth] = targetWidth;
  timing.word[step_word::kTargetHeight] = targetHeight;
  // The changes are signed and must point toward the goal. Shrinking a width from 100 to 40 takes
  // a change of -10: six steps reach 40 and the seventh reports done.
  timing.word[step_word::kWidthChange] = widthChange;
  timing.word[step_word::kHeightChange] = heightChange;
  return AddBuilt(Applies(), entity->GetId(), timing, ResizeStep, sequence, 0);
}

uint32_t GameBase::AddParticlePlayApply(ParticleEntity* entity, uint32_t sequence, uint32_t eventId,
                                        void* eventParam, uint32_t type) {
  // Playing has to be switched on here, because ParticlePlayStep only waits while the emitter is
  // not playing. Without an entity, the apply ends on its first step.
  if (entity) entity->SetPlaying(1);
  const ApplyTiming timing = MakeApplyTiming(entities_.GetFrameInterval(), eventId, eventParam, 0);
  // The type goes through unchanged, so the caller decides whether the emitter is deleted at the
  // end.
  return AddBuilt(Applies(), IdOf(entity), timing, ParticlePlayStep, sequence, type);
}

// Takes effect at the next update, in queue order, so applies added before this call are reached
// and later ones are not.
void GameBase::QueueCancelApplies(uint32_t entityId, int level, int mode) { Applies().QueueCancel(entityId, level, mode); }

// The hold is only carried out at the next update, so the result is a fixed number that tells
// neither whether the apply exists nor which hold value it gets.
uint32_t GameBase::QueueHoldApply(uint32_t applyId, uint32_t value) {
  constexpr uint32_t kQueuedHold = 999999;
  Applies().QueueHold(applyId, value);
  return kQueuedHold;
}

// Looks at active records only: a sequence whose first apply was just added reads as 0 until the
// next update promotes it.
int GameBase::IsApplyRunning(uint32_t sequence) const { return Applies().IsSequenceRunning(sequence) ? 1 : 0; }
