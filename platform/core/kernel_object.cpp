#include "platform/core/kernel_object.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <optional>

#include "platform/core/bounded_wait.h"
#include "platform/core/handle_table.h"
#include "platform/core/thread_exit.h"

namespace plat {

struct WaitBlock {
  std::condition_variable wake;
  int wake_fd = -1;  // a descriptor wait is woken through this eventfd instead
};

std::mutex& KernelObject::DispatcherMutex() {
  static std::mutex mutex;
  return mutex;
}

void KernelObject::WakeWaitersLocked(std::vector<std::shared_ptr<WaitBlock>>& woken) {
  for (const std::shared_ptr<WaitBlock>& waiter : waiters_) {
    if (waiter->wake_fd >= 0) {
      // Now, while the waiting thread (and so its descriptor) surely exists.
      uint64_t one = 1;
      while (write(waiter->wake_fd, &one, sizeof one) < 0 && errno == EINTR) {
      }
    } else {
      woken.push_back(waiter);
    }
  }
}

void KernelObject::NotifyAfterUnlock(const std::vector<std::shared_ptr<WaitBlock>>& woken) {
  for (const std::shared_ptr<WaitBlock>& waiter : woken) waiter->wake.notify_one();
}

class Dispatcher {
 public:
  static void Enlist(KernelObject& object, const std::shared_ptr<WaitBlock>& block) {
    object.waiters_.push_back(block);
  }
  static void Delist(KernelObject& object, const std::shared_ptr<WaitBlock>& block) {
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

// The calling thread's wake descriptor for descriptor waits, made on first
// use and closed when the thread ends; -1 when none can be made.
int ThreadWakeFd() {
  struct Owned {
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~Owned() {
      if (fd >= 0) close(fd);
    }
  };
  thread_local Owned wake;
  return wake.fd;
}

short ToPoll(unsigned events) {
  short bits = 0;
  if (events & kDescriptorIn) bits |= POLLIN;
  if (events & kDescriptorOut) bits |= POLLOUT;
  if (events & kDescriptorReadHangUp) bits |= POLLRDHUP;
  return bits;
}

unsigned FromPoll(short bits) {
  unsigned events = 0;
  if (bits & POLLIN) events |= kDescriptorIn;
  if (bits & POLLOUT) events |= kDescriptorOut;
  if (bits & (POLLERR | POLLNVAL)) events |= kDescriptorError;
  if (bits & POLLHUP) events |= kDescriptorHangUp;
  if (bits & POLLRDHUP) events |= kDescriptorReadHangUp;
  return events;
}

// Sleeps in poll() on the thread's wake descriptor and the watched
// descriptors, with the dispatcher lock released, until the wait is
// satisfied or its time is up. The block is enlisted by the caller.
DWORD SleepOnDescriptors(std::unique_lock<std::mutex>& lock, WaitBlock& block,
                         std::span<KernelObject* const> objects, bool wait_all,
                         std::chrono::steady_clock::time_point deadline, bool forever) {
  constexpr int kStepWithoutWakeMs = 10;  // no wake descriptor: look again this often
  std::vector<pollfd> fds;
  std::vector<DescriptorObject*> polled;
  for (;;) {
    fds.clear();
    polled.clear();
    if (block.wake_fd >= 0) fds.push_back({block.wake_fd, POLLIN, 0});
    for (KernelObject* object : objects) {
      DescriptorObject* d = object->AsDescriptor();
      if (!d || d->watch == 0) continue;
      fds.push_back({d->fd(), ToPoll(d->watch), 0});
      polled.push_back(d);
    }
    int timeout = -1;
    if (!forever) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      timeout = int(std::clamp<long long>(left.count(), 0, 0x7FFFFFFF));
    }
    if (block.wake_fd < 0 && (timeout < 0 || timeout > kStepWithoutWakeMs)) timeout = kStepWithoutWakeMs;
    lock.unlock();
    int n = poll(fds.data(), fds.size(), timeout);
    lock.lock();
    if (n > 0) {
      size_t first = 0;
      if (block.wake_fd >= 0) {
        first = 1;
        uint64_t count;
        if (fds[0].revents) (void)!read(block.wake_fd, &count, sizeof count);
      }
      for (size_t i = 0; i < polled.size(); ++i) {
        // A watch withdrawn meanwhile no longer counts.
        if (polled[i]->watch != 0) polled[i]->ready.fetch_or(FromPoll(fds[first + i].revents));
      }
    }
    if (auto done = TrySatisfy(objects, wait_all)) return *done;
    if (!forever && std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
  }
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
  // A descriptor's readiness is only known by polling it, even for a look.
  const bool descriptors = std::any_of(objects.begin(), objects.end(),
                                       [](KernelObject* object) { return object->AsDescriptor(); });
  if (milliseconds == 0 && !descriptors) return WAIT_TIMEOUT;
  const BoundedWait noted(milliseconds);

  // Shared with wakers, which may notify it just after this wait has ended.
  auto shared_block = std::make_shared<WaitBlock>();
  WaitBlock& block = *shared_block;
  for (KernelObject* object : objects) Dispatcher::Enlist(*object, shared_block);
  DWORD result = WAIT_TIMEOUT;
  if (descriptors) {
    block.wake_fd = ThreadWakeFd();
    result = SleepOnDescriptors(lock, block, objects, wait_all, deadline, milliseconds == INFINITE);
  } else {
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
  }
  for (KernelObject* object : objects) Dispatcher::Delist(*object, shared_block);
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
