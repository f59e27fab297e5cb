#include "platform/core/kernel_object.h"

#include <algorithm>
#include <condition_variable>
#include <optional>

#include "platform/core/handle_table.h"
#include "platform/core/thread_exit.h"

namespace plat {

struct WaitBlock {
  std::condition_variable wake;
};

std::mutex& KernelObject::DispatcherMutex() {
  static std::mutex mutex;
  return mutex;
}

void KernelObject::WakeWaitersLocked() {
  for (WaitBlock* waiter : waiters_) waiter->wake.notify_one();
}

class Dispatcher {
 public:
  static void Enlist(KernelObject& object, WaitBlock* block) { object.waiters_.push_back(block); }
  static void Delist(KernelObject& object, WaitBlock* block) {
    auto& list = object.waiters_;
    list.erase(std::remove(list.begin(), list.end(), block), list.end());
  }
};

namespace {

HandleTable<KernelObject, HANDLE>& Table() {
  // Outlives threads still running at exit.
  static auto* table = new HandleTable<KernelObject, HANDLE>(0x100);
  return *table;
}

// Tries to satisfy the wait now; with the dispatcher lock held.
std::optional<DWORD> TrySatisfy(std::span<KernelObject* const> objects, bool wait_all) {
  if (wait_all) {
    for (KernelObject* object : objects) {
      if (!object->IsSignaled()) return std::nullopt;
    }
    for (KernelObject* object : objects) object->OnWaitSatisfied();
    return WAIT_OBJECT_0;
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->IsSignaled()) {
      objects[i]->OnWaitSatisfied();
      return WAIT_OBJECT_0 + DWORD(i);
    }
  }
  return std::nullopt;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) { return Table().Insert(std::move(object)); }

std::shared_ptr<KernelObject> ReferenceHandle(HANDLE handle) { return Table().Find(handle); }

bool RemoveHandle(HANDLE handle) { return Table().Remove(handle); }

DWORD WaitForObjects(std::span<KernelObject* const> objects, bool wait_all,
                     DWORD milliseconds) {
  using Clock = std::chrono::steady_clock;
  if (CurrentThreadTerminated()) ParkTerminatedThread();
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock<std::mutex> lock(KernelObject::DispatcherMutex());
  if (auto done = TrySatisfy(objects, wait_all)) return *done;
  if (milliseconds == 0) return WAIT_TIMEOUT;

  WaitBlock block;
  for (KernelObject* object : objects) Dispatcher::Enlist(*object, &block);
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (milliseconds == INFINITE) {
      block.wake.wait(lock);
    } else if (block.wake.wait_until(lock, deadline) == std::cv_status::timeout) {
      // One last look: a signal may have come with the deadline.
      if (auto done = TrySatisfy(objects, wait_all)) result = *done;
      break;
    }
    if (auto done = TrySatisfy(objects, wait_all)) {
      result = *done;
      break;
    }
  }
  for (KernelObject* object : objects) Dispatcher::Delist(*object, &block);
  if (CurrentThreadTerminated()) {  // stopped while it waited: it never returns
    lock.unlock();
    ParkTerminatedThread();
  }
  return result;
}

}  // namespace plat

BOOL CloseHandle(HANDLE handle) {
  if (!plat::RemoveHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                             DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<plat::KernelObject>> held;  // keeps them alive while waiting
  std::vector<plat::KernelObject*> objects;
  held.reserve(count);
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = plat::ReferenceHandle(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (wait_all && std::find(objects.begin(), objects.end(), object.get()) != objects.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    objects.push_back(object.get());
    held.push_back(std::move(object));
  }
  return plat::WaitForObjects(objects, wait_all != FALSE, milliseconds);
}
