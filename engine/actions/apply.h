// A timed action (apply): a step function called each time its interval has
// passed until it reports done; it then posts its completion event and,
// when its type says so, deletes its target. The record is held by value in
// the scheduler's pending and active lists; the target is held by id.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/engine_event.h"

class Entity;
class EntityManager;

// The timing block: the due-test words, the step's own words and the
// completion event.
struct ApplyTiming {
  static constexpr size_t kWordCount = 19;
  std::array<int32_t, kWordCount> word{};
  EngineEvent completion;  // id 0: none
};

// Timing word indices every step shares.
namespace timing_word {
constexpr size_t kLastStep = 0, kParam = 1, kStart = 2, kInterval = 3, kTargetX = 4, kTargetY = 5, kStarted = 6;
}

// Builds a timing block at the engine clock's last reading.
ApplyTiming MakeApplyTiming(uint32_t interval, uint32_t eventId, void* eventParam, uint32_t eventTarget);

// Returns 0 to go on, nonzero when done. The target is null for an apply
// without entity.
using ApplyStep = int (*)(Entity* target, ApplyTiming& timing, EntityManager& manager, uint32_t now);

namespace apply_type {
constexpr uint32_t kDeleteTarget = 1;
}

// Command codes of deferred command records.
namespace apply_command {
constexpr uint32_t kCancel = 512, kHold = 8192;
}

// The level every builder gives its apply: cancels below it leave it alone.
constexpr int kDefaultCancelLevel = 2;

struct Apply {
  uint32_t id = 0;  // 0: command record (pending) or cancelled (active)
  uint32_t type = 0;  // apply_type flags, or the command code
  ApplyTiming timing;
  uint32_t target = 0;  // entity id; for a command: entity or apply id
  ApplyStep step = nullptr;
  uint32_t sequence = 0;
  uint32_t holdValue = 0;
  int held = 0;  // for a command: the cancel mode
  int level = 0;
  uint32_t successor = 0;
};
