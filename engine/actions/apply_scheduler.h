// The lists of timed actions of one scene: new applies and deferred
// commands wait in the pending list and take effect at the next update,
// which steps every due active apply once. Applies of one sequence run one
// after another; an apply can be held and resumed, and cancelled by target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/actions/apply.h"
#include "engine/core/timed_actions.h"

class EntityManager;

// Cancel modes: keep the completion event, drop it and free its param, or
// drop it and leave the param with its poster.
namespace cancel_mode {
constexpr int kKeepEvent = 0, kDropEvent = 1, kDropEventKeepParam = 2;
}

class ApplyScheduler : public TimedActions {
 public:
  explicit ApplyScheduler(EntityManager& manager) : manager_(manager) {}
  ~ApplyScheduler() override;
  ApplyScheduler(const ApplyScheduler&) = delete;
  ApplyScheduler& operator=(const ApplyScheduler&) = delete;

  // 0 for a missing or detached target entity.
  uint32_t AddApply(uint32_t targetId, const ApplyTiming& timing, ApplyStep step, uint32_t sequence, uint32_t type,
                    uint32_t holdValue, int level);
  // As AddApply; refuses a sequence id the event counter never issued.
  uint32_t AddApplyWithCallback(uint32_t targetId, const ApplyTiming& timing, ApplyStep step, uint32_t sequence,
                                uint32_t type, uint32_t holdValue, int level);
  size_t QueueApply(const Apply& record);
  void QueueCancel(uint32_t entityId, int level, int mode);
  void QueueHold(uint32_t applyId, uint32_t value);
  void PromotePendingApplies();
  // 1 after stepping, 0 when nothing is active.
  int UpdateApplies(uint32_t now);
  void ClearApplies();
  int RestartApplyById(uint32_t applyId);
  uint32_t FinishApply(uint32_t applyId, uint32_t value);
  void CancelAppliesOfTarget(uint32_t entityId, int level, int mode);
  bool IsSequenceRunning(uint32_t sequence) const;
  // The active apply, or null.
  const Apply* FindActive(uint32_t applyId) const;

  // TimedActions.
  bool HasWork() const override { return !active_.empty() || !pending_.empty(); }
  bool IsStepping() const override;
  void Update(uint32_t now) override { UpdateApplies(now); }
  // An entity that goes also takes the steps queued for it since the last
  // update: they never start, and a kept completion event is still raised.
  void CancelForTarget(uint32_t entityId, int level, int mode) override;
  bool HasApplyForTarget(uint32_t entityId) const override;
  void CompleteAllSilently() override { ClearApplies(); }
  uint32_t Count() const override { return uint32_t(active_.size() + pending_.size()); }

 private:
  Apply* FindActiveMutable(uint32_t applyId);
  void RunCommand(const Apply& command);
  void CompleteApply(Apply& record, bool post);

  EntityManager& manager_;
  std::vector<Apply> pending_;
  std::vector<Apply> active_;
};
