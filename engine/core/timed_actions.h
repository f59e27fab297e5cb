// The entity manager's seam to the timed actions (applies): the manager
// asks whether any run, steps them once per due frame, cancels those of a
// deleted entity and completes them all at shutdown. The timed-action
// scheduler implements this; without one nothing is scheduled.
#pragma once

#include <cstdint>

class TimedActions {
 public:
  virtual ~TimedActions() = default;
  virtual bool HasWork() const = 0;
  // Some apply steps on: active and not held, or about to start.
  virtual bool IsStepping() const = 0;
  virtual void Update(uint32_t now) = 0;
  // Applies on `entityId` complete on the next update and post their events.
  virtual void CancelForTarget(uint32_t entityId, int level, int mode) = 0;
  virtual bool HasApplyForTarget(uint32_t entityId) const = 0;
  // Shutdown: complete every active and pending apply without events.
  virtual void CompleteAllSilently() = 0;
  virtual uint32_t Count() const = 0;
};
