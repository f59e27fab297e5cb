#include "platform/web/layout_budget.h"

#include <time.h>

#include <algorithm>

namespace web {
namespace {

// A sanitizer's build runs several times slower: the time limit measures
// its instrumentation, not the page, and is widened to match; the work
// budget stays the same and decides there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint64_t kClockSlack = 10;
#else
constexpr uint64_t kClockSlack = 1;
#endif

uint64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

// Read without entering the kernel; it moves in steps of a few milliseconds.
uint64_t CoarseNs() { return Nanoseconds(CLOCK_MONOTONIC_COARSE); }
uint64_t ThreadNs() { return Nanoseconds(CLOCK_THREAD_CPUTIME_ID); }

}  // namespace

void LayoutBudget::Begin(uint32_t factor, uint32_t ms) {
  max_work_ = limits_.max_work * factor;
  max_ns_ = (ms > 0 ? uint64_t(ms) : uint64_t(limits_.max_cpu_ms) * factor) * kClockSlack * 1000000u;
  spent_ = 0;
  unclocked_ = 0;
  started_ns_ = CoarseNs();
  next_look_ns_ = started_ns_ + std::min(kFirstLookNs, max_ns_ / 2);
  looked_ns_ = 0;
}

void LayoutBudget::OverWork() const {
  throw LayoutOverrun("its layout takes more than " + std::to_string(max_work_) + " units of work");
}

// Calls that end within a step or two of the coarse clock ask nothing
// more. A longer one reads the thread's own clock then, and from there
// on, every few milliseconds, what the thread used since, with the same
// share of the moment before; it is stopped once that is past the limit:
// on a busy machine a call may take longer by the wall, never more of
// the thread.
void LayoutBudget::CheckClock() {
  unclocked_ = 0;
  if (stop_ && stop_->load(std::memory_order_relaxed)) throw LayoutOverrun("it was left before it was done");
  const uint64_t now = CoarseNs();
  if (now < next_look_ns_) return;
  const uint64_t thread_now = ThreadNs();
  if (looked_ns_ == 0) {
    looked_ns_ = now;
    looked_thread_ns_ = thread_now;
    next_look_ns_ = now + kLookEveryNs;
    return;
  }
  const double share =
      std::min(1.0, double(thread_now - looked_thread_ns_) / double(std::max<uint64_t>(now - looked_ns_, 1)));
  const uint64_t used = uint64_t(double(looked_ns_ - started_ns_) * share) + (thread_now - looked_thread_ns_);
  if (used > max_ns_) {
    throw LayoutOverrun("its layout takes more than " + std::to_string(max_ns_ / 1000000u) + " ms");
  }
  next_look_ns_ = now + std::max(kLookEveryNs, max_ns_ - used);
}

}  // namespace web
