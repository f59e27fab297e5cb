// For the platform layer: whether a thread is in a wait that ends by itself
// (a wait of this layer with a time-out, Sleep, Winsock's select with one),
// and when that wait ends, as another thread may read it. A watch over the
// thread tells such a wait, which the program bounded, from a thread stuck
// for good. Only a thread that asked is noted; the others pay the test of
// one thread-local pointer per wait.
#pragma once

#include <atomic>
#include <memory>

#include "platform/core/wintypes.h"

namespace plat {

class BoundedWaitNote {
 public:
  // When the thread's current bounded wait ends, on GetTickCount64's
  // clock; 0 while it is in none.
  ULONGLONG Until() const { return until_.load(std::memory_order_relaxed); }

 private:
  friend class BoundedWait;
  std::atomic<ULONGLONG> until_{0};
};

// From now on the calling thread's waits are noted; the same note on every
// call from one thread.
std::shared_ptr<const BoundedWaitNote> NoteBoundedWaits();

// The calling thread waits at most `milliseconds` (INFINITE: a wait that
// may never end) while the scope lasts. Scopes nest: the inner wait's end
// stands until it closes.
class BoundedWait {
 public:
  explicit BoundedWait(DWORD milliseconds);
  ~BoundedWait();
  BoundedWait(const BoundedWait&) = delete;
  BoundedWait& operator=(const BoundedWait&) = delete;

 private:
  BoundedWaitNote* note_;
  ULONGLONG outer_ = 0;
};

}  // namespace plat
