#include "platform/web/layout_budget.h"

#include <time.h>

#include <algorithm>

namespace web {
namespace {

// A sanitizer's build runs several times slower: its thread's clock is
// read slowed to match, so that the time limit measures the page, not the
// instrumentation; the work budget stays the same and decides there.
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

class SystemClocks final : public LayoutClocks {
 public:
  // Read without entering the kernel; it moves in steps of a few milliseconds.
  uint64_t WallNs() const override { return Nanoseconds(CLOCK_MONOTONIC_COARSE); }
  uint64_t ThreadNs() const override { return Nanoseconds(CLOCK_THREAD_CPUTIME_ID) / kClockSlack; }
};

}  // namespace

const LayoutClocks& SystemLayoutClocks() {
  static const SystemClocks clocks;
  return clocks;
}

void LayoutBudget::Begin(uint32_t factor, uint32_t ms) {
  max_work_ = limits_.max_work * factor;
  max_ns_ = (ms > 0 ? uint64_t(ms) : uint64_t(limits_.max_cpu_ms) * factor) * 1000000u;
  spent_ = 0;
  unclocked_ = 0;
  next_look_ns_ = clocks_.WallNs() + 1;
  looked_ = false;
}

void LayoutBudget::OverWork() const {
  throw LayoutOverrun(OverrunCause::kWork,
                      "its layout takes more than " + std::to_string(max_work_) + " units of work");
}

// Most calls end before the coarse clock moves and read nothing more. A
// longer one reads the thread's clock then, and from there on only when,
// by the coarse clock, it could have run past its limit: by then it may
// have waited any time for a processor, which does not count.
void LayoutBudget::CheckClock() {
  unclocked_ = 0;
  if (stop_ && stop_->load(std::memory_order_relaxed)) {
    throw LayoutOverrun(OverrunCause::kLeft, "it was left before it was done");
  }
  const uint64_t now = clocks_.WallNs();
  if (now < next_look_ns_) return;
  const uint64_t thread_now = clocks_.ThreadNs();
  if (!looked_) {
    looked_ = true;
    first_thread_ns_ = thread_now;
  }
  const uint64_t used = thread_now - first_thread_ns_;
  if (used > max_ns_) {
    throw LayoutOverrun(OverrunCause::kTime,
                        "its layout takes more than " + std::to_string(max_ns_ / 1000000u) + " ms");
  }
  next_look_ns_ = now + std::max(kLookEveryNs, max_ns_ - used);
}

}  // namespace web
