#include "platform/core/bounded_wait.h"

#include "platform/core/time.h"

namespace plat {
namespace {

// The calling thread's note, once it asked for one; kept while the thread
// lives, and by whoever reads it.
thread_local std::shared_ptr<BoundedWaitNote> t_note;

}  // namespace

std::shared_ptr<const BoundedWaitNote> NoteBoundedWaits() {
  if (!t_note) t_note = std::make_shared<BoundedWaitNote>();
  return t_note;
}

BoundedWait::BoundedWait(DWORD milliseconds) : note_(t_note.get()) {
  if (!note_) return;
  outer_ = note_->until_.load(std::memory_order_relaxed);
  // Never 0, which means no bounded wait.
  const ULONGLONG until = milliseconds == INFINITE ? 0 : GetTickCount64() + milliseconds + 1;
  note_->until_.store(until, std::memory_order_relaxed);
}

BoundedWait::~BoundedWait() {
  if (note_) note_->until_.store(outer_, std::memory_order_relaxed);
}

}  // namespace plat
