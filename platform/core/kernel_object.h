// The machinery behind HANDLE for the platform layer itself (not for the
// program): waitable kernel objects, the handle table and the dispatcher
// that lets one thread wait on several objects at once. The window layer
// builds MsgWaitForMultipleObjects on WaitForObjects with a queue object.
//
// All object state that waits look at is guarded by one process-wide
// dispatcher lock, so a wait-all sees and consumes its objects atomically.
// Each waiting thread sleeps on its own condition variable and is woken only
// by objects it waits on.
#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/core/handles.h"

namespace plat {

struct WaitBlock;

class KernelObject {
 public:
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;

  // Both are called with the dispatcher lock held.
  virtual bool IsSignaled() const = 0;
  // What a satisfied wait does to the object (an auto-reset event resets).
  virtual void OnWaitSatisfied() {}

  // Runs `change` under the dispatcher lock, then wakes this object's
  // waiters so they look again.
  template <class Change>
  void ChangeState(Change&& change) {
    std::lock_guard<std::mutex> lock(DispatcherMutex());
    change();
    WakeWaitersLocked();
  }

  static std::mutex& DispatcherMutex();

 private:
  friend class Dispatcher;
  void WakeWaitersLocked();
  std::vector<WaitBlock*> waiters_;
};

// The kernel's handle table (a plat::HandleTable): handle values are never
// reused, so a stale handle cannot name a new object.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> ReferenceHandle(HANDLE handle);
bool RemoveHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> ReferenceHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(ReferenceHandle(handle));
}

// Waits on objects the caller keeps alive. Returns WAIT_OBJECT_0 + index or
// WAIT_TIMEOUT; never fails.
DWORD WaitForObjects(std::span<KernelObject* const> objects, bool wait_all,
                     DWORD milliseconds);

}  // namespace plat
