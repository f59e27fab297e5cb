#include "platform/web/layout_budget.h"

#include <time.h>

namespace web {
namespace {

// A sanitizer's build runs several times slower: the backstop measures its
// instrumentation, not the page, and is widened to match. The work budget,
// which decides for every page it weighs, stays the same.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint64_t kClockSlack = 10;
#else
constexpr uint64_t kClockSlack = 1;
#endif

uint64_t ThreadClockNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

}  // namespace

void LayoutBudget::Begin(uint32_t factor) {
  max_work_ = limits_.max_work * factor;
  max_cpu_ns_ = uint64_t(limits_.max_cpu_ms) * factor * kClockSlack * 1000000u;
  spent_ = 0;
  unclocked_ = 0;
  started_ns_ = ThreadClockNs();
}

void LayoutBudget::OverWork() const {
  throw LayoutOverrun("its layout takes more than " + std::to_string(max_work_) + " units of work");
}

void LayoutBudget::CheckClock() {
  unclocked_ = 0;
  if (ThreadClockNs() - started_ns_ > max_cpu_ns_) {
    throw LayoutOverrun("its layout takes more than " + std::to_string(max_cpu_ns_ / 1000000u) + " ms");
  }
}

}  // namespace web
