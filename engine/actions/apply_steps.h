// The step functions of timed actions and the due test of the update. Each
// keeps its state in the timing words only, so a restarted apply goes on
// where it stopped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/actions/apply.h"

// Words of the steps (besides the shared ones in timing_word).
namespace step_word {
// MoveStep: speed in hundredths of a pixel per step, its limit (0 = none),
// the speed added per step and the change per step in thousandths.
constexpr size_t kSpeed = 7, kSpeedLimit = 8, kSpeedIncrement = 9, kSpeedChange = 10;
// FactorStep: change per step and target, both in hundredths.
constexpr size_t kFactorChange = 7, kFactorTarget = 8;
// ShowHideStep.
constexpr size_t kShow = 7;
// ResizeStep.
constexpr size_t kTargetWidth = 7, kTargetHeight = 8, kWidthChange = 9, kHeightChange = 10;
// DelayStep: word 1 is the duration.
constexpr size_t kDelayStart = 7;
// FrameAnimStep: word 1 is the time limit or elapsed time.
constexpr size_t kFrameStepCount = 6, kFrameMode = 7, kFrameCount = 8;
}  // namespace step_word

int MoveStep(Entity* target, ApplyTiming& timing, EntityManager& manager, uint32_t now);
int FactorStep(Entity* target, ApplyTiming& timing, EntityManager& manager, uint32_t now);
int ShowHideStep(Entity* target, ApplyTiming& timing, EntityManager& manager, uint32_t now);
int ResizeStep(Entity* target, ApplyTiming& timing, EntityManager& manager, uint32_t now);
int DelayStep(Entity* target, ApplyTiming& timing, EntityManager& manager, uint32_t now);
int InstantStep(Entity* target, ApplyTiming& timing, EntityManager& manager, uint32_t now);
int FrameAnimStep(Entity* target, ApplyTiming& timing, EntityManager& manager, uint32_t now);
int RepeatEventStep(Entity* target, ApplyTiming& timing, EntityManager& manager, uint32_t now);
int ParticlePlayStep(Entity* target, ApplyTiming& timing, EntityManager& manager, uint32_t now);

// Due when an interval has passed since the last step; the last step then
// becomes now, so missed steps are not made up.
int IsApplyDue(ApplyTiming& timing, uint32_t now);
