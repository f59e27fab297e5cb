// The machinery behind HANDLE for the platform layer itself (not for the
// program): waitable kernel objects, the handle table and the dispatcher
// that lets one thread wait on several objects at once. The window layer
// builds MsgWaitForMultipleObjects on WaitForObjects with a queue object.
//
// All object state that waits look at is guarded by one process-wide
// dispatcher lock, so a wait-all sees and consumes its objects atomically.
// Each waiting thread sleeps on its own condition variable and is woken only
// by objects it waits on; a wait that includes a DescriptorObject sleeps in
// poll() instead, on the descriptor and a wake descriptor of its thread, so
// a socket and the thread's message queue can wake one thread directly.
#pragma once

#include <atomic>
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
  // waiters so they look again. Sleepers on a condition variable are woken
  // after the lock is released, so they do not wake only to block on it.
  template <class Change>
  void ChangeState(Change&& change) {
    std::vector<std::shared_ptr<WaitBlock>> woken;
    {
      std::lock_guard<std::mutex> lock(DispatcherMutex());
      change();
      WakeWaitersLocked(woken);
    }
    NotifyAfterUnlock(woken);
  }

  static std::mutex& DispatcherMutex();

  // Non-null for an object whose state is a descriptor's readiness.
  virtual class DescriptorObject* AsDescriptor() { return nullptr; }

 private:
  friend class Dispatcher;
  // Wakes descriptor waiters now and hands the others to NotifyAfterUnlock.
  void WakeWaitersLocked(std::vector<std::shared_ptr<WaitBlock>>& woken);
  static void NotifyAfterUnlock(const std::vector<std::shared_ptr<WaitBlock>>& woken);
  std::vector<std::shared_ptr<WaitBlock>> waiters_;
};

// What a DescriptorObject watches for and what it saw (poll's meanings).
enum DescriptorEvents : unsigned {
  kDescriptorIn = 1,
  kDescriptorOut = 2,
  kDescriptorError = 8,  // also a descriptor that is not open
  kDescriptorHangUp = 16,
  kDescriptorReadHangUp = 32,
};

// Signalled while a wait found its descriptor ready for `watch`. `watch`
// is read and written under the dispatcher lock: change it with
// ChangeState, which also makes a sleeping waiter poll again with it. A
// satisfied wait leaves `ready` set; its caller takes it (exchange with 0).
class DescriptorObject final : public KernelObject {
 public:
  explicit DescriptorObject(int fd) : fd_(fd) {}
  int fd() const { return fd_; }
  bool IsSignaled() const override { return ready.load(std::memory_order_relaxed) != 0; }
  DescriptorObject* AsDescriptor() override { return this; }

  unsigned watch = 0;              // DescriptorEvents; 0: left out of the poll
  std::atomic<unsigned> ready{0};  // what the polls saw, set under the dispatcher lock

 private:
  const int fd_;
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
