/*
 * Puts an EventObject behind a handle in CreateEvent; SetEvent and ResetEvent find it again
 * through EventOf and change its flag inside ChangeState.
 */
#include "platform/core/events.h"

#include <memory>

#include "platform/core/kernel_object.h"

namespace {

class EventObject final : public plat::KernelObject {
 public:
  EventObject(bool manual_reset, bool signaled) : manual_reset_(manual_reset), signaled_(signaled) {}

  bool IsSignaled() const override { return signaled_; }
  void OnWaitSatisfied() override {
    // An auto-reset event is used up by the wait it satisfies, so the next wait blocks until
    // another SetEvent.
    if (!manual_reset_) signaled_ = false;
  }
  void Set(bool signaled) {
    ChangeState([&] { signaled_ = signaled; });
  }

 private:
  const bool manual_reset_;
  bool signaled_;  // under the dispatcher lock
};

// The shared pointer keeps the object alive while the caller uses it, even if the handle is closed
// meanwhile.
std::shared_ptr<EventObject> EventOf(HANDLE handle) {
  auto event = plat::ReferenceHandleAs<EventObject>(handle);
  if (!event) SetLastError(ERROR_INVALID_HANDLE);
  return event;
}

}  // namespace

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCSTR) {
  return plat::InsertHandle(
      std::make_shared<EventObject>(manual_reset != FALSE, initial_state != FALSE));
}

BOOL SetEvent(HANDLE handle) {
  auto event = EventOf(handle);
  if (!event) return FALSE;
  event->Set(true);
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  auto event = EventOf(handle);
  if (!event) return FALSE;
  event->Set(false);
  return TRUE;
}
