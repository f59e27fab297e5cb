/*
 * Keeps timed actions in two lists and steps the active ones. New applies and deferred commands
 * gather in pending_, and each UpdateApplies call first promotes them in arrival order, then walks
 * active_ and calls the step of each record that is due and not held. A record whose step reports
 * done, or whose id was zeroed by a cancel, leaves the list and goes through CompleteApply, which
 * posts its event, resumes its successor and may delete its target. Id 0 therefore means a command
 * in pending_ but a cancelled apply in active_.
 */
#include "engine/actions/apply_scheduler.h"

#include <vector>

#include "engine/actions/apply_steps.h"
#include "engine/core/entity_manager.h"

// Frees the event params of unfinished records without posting their events.
ApplyScheduler::~ApplyScheduler() {
  for (Apply& record : pending_) ReleaseEventParam(record.timing.completion);
  for (Apply& record : active_) ReleaseEventParam(record.timing.completion);
}

uint32_t ApplyScheduler::AddApply(uint32_t targetId, const ApplyTiming& timing, ApplyStep step, uint32_t sequence,
                                  uint32_t type, uint32_t holdValue, int level) {
  // Target id 0 stands for an apply without entity and skips the check.
  if (targetId) {
    const Entity* target = manager_.GetEntity(targetId);
    if (!target || !target->IsAttached()) return 0;
  }
  Apply record;
  record.id = manager_.NewApplyId();
  record.type = type;
  record.timing = timing;
  record.target = targetId;
  record.step = step;
  record.sequence = sequence;
  record.holdValue = holdValue;
  record.level = level;
  pending_.push_back(record);
  return record.id;
}

uint32_t ApplyScheduler::AddApplyWithCallback(uint32_t targetId, const ApplyTiming& timing, ApplyStep step,
                                              uint32_t sequence, uint32_t type, uint32_t holdValue, int level) {
  // Sequence 0 passes this test and gives a standalone apply.
  if (sequence > manager_.LastEventId()) return 0;
  return AddApply(targetId, timing, step, sequence, type, holdValue, level);
}

size_t ApplyScheduler::QueueApply(const Apply& record) {
  pending_.push_back(record);
  return pending_.size();
}

// The record keeps id 0, which is how PromotePendingApplies tells a command from an apply.
void ApplyScheduler::QueueCancel(uint32_t entityId, int level, int mode) {
  Apply command;
  command.type = apply_command::kCancel;
  command.target = entityId;
  command.level = level;
  command.held = mode;
  QueueApply(command);
}

void ApplyScheduler::QueueHold(uint32_t applyId, uint32_t value) {
  Apply command;
  command.type = apply_command::kHold;
  command.target = applyId;
  command.holdValue = value;
  QueueApply(command);
}

void ApplyScheduler::RunCommand(const Apply& command) {
  if (command.type == apply_command::kCancel) CancelAppliesOfTarget(command.target, command.level, command.held);
  else if (command.type == apply_command::kHold) FinishApply(command.target, command.holdValue);
}

void ApplyScheduler::PromotePendingApplies() {
  // Commands may not add records, but take the list first all the same.
  std::vector<Apply> pending;
  // Commands act on active_ as it stands at their place in the queue, so a cancel spares applies
  // queued after it.
  pending.swap(pending_);
  for (Apply& record : pending) {
    if (record.id == 0) {
      RunCommand(record);
      continue;
    }
    bool chained = false;
    if (record.sequence) {
      for (Apply& running : active_) {
        // Links to the first record of the sequence that has no successor yet. With A active and B
        // and C queued, B hangs on A; C then passes over A and hangs on B, which is already in
        // active_.
        if (running.id && running.sequence == record.sequence && !running.successor) {
          running.successor = record.id;
          chained = true;
          break;
        }
      }
    }
    // A chained record waits until its predecessor completes; one with a hold value waits until
    // RestartApplyById is called for it.
    record.held = chained || record.holdValue ? 1 : 0;
    active_.push_back(record);
  }
}

int ApplyScheduler::UpdateApplies(uint32_t now) {
  PromotePendingApplies();
  if (active_.empty()) return 0;
  // Completion posts events whose handlers may add, cancel or clear applies
  // and delete entities: a completed record leaves the list before it
  // completes, and the walk re-checks the size each time.
  for (size_t i = 0; i < active_.size();) {
    Apply& record = active_[i];
    bool done = record.id == 0;
    if (!done) {
      if (record.held || !IsApplyDue(record.timing, now)) {
        ++i;
        continue;
      }
      Entity* target = record.target ? manager_.GetEntity(record.target) : nullptr;
      // A target deleted behind the scheduler's back ends the apply.
      done = (record.target && !target) || record.step(target, record.timing, manager_, now) != 0;
    }
    if (!done) {
      ++i;
      continue;
    }
    // The copy is needed because erase invalidates the reference. The index stays put, since the
    // next record has moved into this slot.
    Apply finished = active_[i];
    active_.erase(active_.begin() + std::ptrdiff_t(i));
    CompleteApply(finished, true);
  }
  return 1;
}

// The order matters: the event goes out first, then the successor resumes, and the target is
// deleted last. Without post, the param is freed and the target stays.
void ApplyScheduler::CompleteApply(Apply& record, bool post) {
  if (post && record.timing.completion.id) manager_.PostEventRecord(&record.timing.completion, kPostNow);
  else ReleaseEventParam(record.timing.completion);
  if (record.successor) RestartApplyById(record.successor);
  if (post && (record.type & apply_type::kDeleteTarget) && record.target) manager_.DeleteEntity(record.target);
}

void ApplyScheduler::ClearApplies() {
  // Promoting first lets queued commands run and queued applies be released with the rest.
  PromotePendingApplies();
  std::vector<Apply> active;
  active.swap(active_);
  for (Apply& record : active) CompleteApply(record, false);
}

int ApplyScheduler::RestartApplyById(uint32_t applyId) {
  Apply* record = FindActiveMutable(applyId);
  if (!record) return 0;
  record->held = 0;
  const int32_t now = int32_t(manager_.LastNow());
  auto& w = record->timing.word;
  // Equal words are taken as an apply that has not stepped, so its waiting time must not count.
  // Built at 1000 with interval 40 and resumed at 5000, it is first due at 5040.
  if (w[timing_word::kLastStep] == w[timing_word::kStart]) w[timing_word::kStart] = now;
  w[timing_word::kLastStep] = now;
  return 1;
}

uint32_t ApplyScheduler::FinishApply(uint32_t applyId, uint32_t value) {
  Apply* record = FindActiveMutable(applyId);
  if (!record) return 0;
  record->held = 1;
  // A zero value stores the apply's own id, so the hold value is nonzero for a held record.
  record->holdValue = value ? value : applyId;
  return record->holdValue;
}

// Only marks records; the next UpdateApplies removes them, so a walk in progress keeps its
// positions. Type and successor stay, so the chain goes on and a delete flag still takes effect.
void ApplyScheduler::CancelAppliesOfTarget(uint32_t entityId, int level, int mode) {
  for (Apply& record : active_) {
    if (!record.id || record.target != entityId || record.level > level) continue;
    record.id = 0;
    if (mode == cancel_mode::kKeepEvent) continue;
    if (mode == cancel_mode::kDropEvent) ReleaseEventParam(record.timing.completion);
    record.timing.completion = {};
  }
}

void ApplyScheduler::CancelForTarget(uint32_t entityId, int level, int mode) {
  CancelAppliesOfTarget(entityId, level, mode);
  // Queued commands have id 0 and stay in the list, even when they name this entity.
  std::erase_if(pending_, [&](Apply& record) {
    if (!record.id || record.target != entityId || record.level > level) return false;
    if (mode == cancel_mode::kKeepEvent) manager_.PostEventRecord(&record.timing.completion, kPostQueued);
    else if (mode == cancel_mode::kDropEvent) ReleaseEventParam(record.timing.completion);
    return true;
  });
}

// Held records count as running, but records still in pending_ do not.
bool ApplyScheduler::IsSequenceRunning(uint32_t sequence) const {
  for (const Apply& record : active_)
    if (record.id && record.sequence == sequence) return true;
  return false;
}

bool ApplyScheduler::IsStepping() const {
  if (!pending_.empty()) return true;
  for (const Apply& record : active_)
    if (record.id && !record.held) return true;
  return false;
}

bool ApplyScheduler::HasApplyForTarget(uint32_t entityId) const {
  for (const Apply& record : active_)
    if (record.id && record.target == entityId) return true;
  return false;
}

const Apply* ApplyScheduler::FindActive(uint32_t applyId) const {
  // Without this test, id 0 would match a cancelled record.
  if (!applyId) return nullptr;
  for (const Apply& record : active_)
    if (record.id == applyId) return &record;
  return nullptr;
}

Apply* ApplyScheduler::FindActiveMutable(uint32_t applyId) {
  return const_cast<Apply*>(FindActive(applyId));
}
