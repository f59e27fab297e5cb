// The work one call into a page's document may make litehtml do. Its
// layout has no bound of its own: tables made by style, shrink-to-fit and
// floated boxes lay their contents out again at every level, so a few
// kilobytes nested deep take hours; descendant selectors are matched by
// trying every ancestor, which grows as fast. No check of the markup can
// know what the style sheets make of it, so the bound is on what litehtml
// actually does: the page's elements are ours (budgeted_elements.h) and
// charge every step of layout, style matching, drawing and hit testing
// here, weighted by what the step costs and what it walks (a parent's
// children, a block's floats, a text's letters and their size).
//
// What decides is time, the calling thread's own: a call kept waiting
// for a processor on a busy machine is never charged the wait. Reading
// the thread's clock is a system call, which costs microseconds where
// system calls are dear, so it is read seldom: every so many units the
// budget looks at a coarse clock that costs a few nanoseconds and moves in
// steps of a few milliseconds; the thread's clock is read once that clock
// has moved, then again only when the call could have used the rest of its
// time since (a thread runs no faster than the wall). The units are a
// backstop set far above what honest pages use, for steps whose time the
// clock cannot see. Past either, or once the owner has asked the call to
// stop, the charge throws LayoutOverrun through litehtml: the call is
// abandoned (page_document.h). A call past its units is the page's doing;
// one past its time may be the machine's for a moment (a host that takes
// the processor away counts in the thread's clock), so its page gets
// another chance (html_browser.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

namespace web {

struct LayoutLimits {
  // Units of work of one call (a selector tried on an element is one,
  // laying out an element eight, a letter measured one): a unit costs
  // litehtml 3 to 8 ns on this machine, so the time below mostly decides
  // first. The longest article the page limits let through uses about
  // 4,600,000 (laid out 100 px wide); the cheapest page known to take a
  // tenth of a second (3000 stacking levels, drawn) about 18,000,000: the
  // units decide alone where time is not the program's (a sanitizer's
  // build).
  uint64_t max_work = 12000000;
  // The calling thread's own time the call may take, its waits for a
  // processor left out: the user-interface thread answers within a tenth
  // of a second of its time whatever the page.
  uint32_t max_cpu_ms = 85;
  // Building a page from its text (parsing it, making its elements,
  // matching their style) is done off the user-interface thread: it may
  // do this many times the work, and take this long (a long article takes
  // half a second, most of it allocating its elements).
  uint32_t build_factor = 4;
  uint32_t max_build_ms = 1000;
  // False: the page is made of litehtml's own elements, which charge
  // nothing; what the budget costs ordinary pages is measured against it.
  bool budget_elements = true;
};

// What stopped a call.
enum class OverrunCause {
  kWork,  // its units of work, or what its parse needs: the page's own making
  kTime,  // its thread's time
  kLeft,  // its owner asked it to stop
};

// Thrown through litehtml when a call is past its budget.
class LayoutOverrun final : public std::exception {
 public:
  LayoutOverrun(OverrunCause cause, std::string reason) : cause_(cause), reason_(std::move(reason)) {}
  OverrunCause Cause() const { return cause_; }
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  OverrunCause cause_;
  std::string reason_;
};

// The clocks the budget reads.
class LayoutClocks {
 public:
  virtual ~LayoutClocks() = default;
  // A monotonic clock, cheap to read, that may move in steps of a few
  // milliseconds: it only tells when to look at the other.
  virtual uint64_t WallNs() const = 0;
  // The time the calling thread has run.
  virtual uint64_t ThreadNs() const = 0;
};

// The system's: CLOCK_MONOTONIC_COARSE and CLOCK_THREAD_CPUTIME_ID.
const LayoutClocks& SystemLayoutClocks();

class LayoutBudget {
 public:
  explicit LayoutBudget(const LayoutLimits& limits, const LayoutClocks& clocks = SystemLayoutClocks())
      : limits_(limits), clocks_(clocks) {}

  // A new call begins: its work and its time start from nothing, with
  // `factor` times the limits (the time limit `ms` instead when above 0).
  void Begin(uint32_t factor = 1, uint32_t ms = 0);
  // Counts `units` of work; throws LayoutOverrun past the limits or once
  // asked to stop.
  void Charge(uint64_t units) {
    spent_ += units;
    if (spent_ > max_work_) OverWork();
    unclocked_ += units;
    if (unclocked_ >= kClockEvery) CheckClock();
  }
  // While set, the calls stop at their next look at the clock once `*stop`
  // is true (from any thread).
  void StopWhen(const std::atomic<bool>* stop) { stop_ = stop; }
  // Work done since Begin.
  uint64_t Spent() const { return spent_; }
  const LayoutLimits& Limits() const { return limits_; }

 private:
  // The coarse clock is read once per so many units (a few microseconds
  // of work).
  static constexpr uint64_t kClockEvery = 256;
  // The thread's clock is read no more often than this.
  static constexpr uint64_t kLookEveryNs = 2000000;

  [[noreturn]] void OverWork() const;
  void CheckClock();

  LayoutLimits limits_;
  const LayoutClocks& clocks_;
  const std::atomic<bool>* stop_ = nullptr;
  uint64_t max_work_ = 0;  // this call's
  uint64_t max_ns_ = 0;
  uint64_t spent_ = 0;
  uint64_t unclocked_ = 0;
  // The thread's clock is first read once the coarse clock has moved
  // since Begin: what the thread ran before (less than a step of that
  // clock) goes uncounted, so that no wait before it is counted either.
  uint64_t next_look_ns_ = 0;     // by the coarse clock, when the thread's is read next
  bool looked_ = false;           // whether it was read in this call
  uint64_t first_thread_ns_ = 0;  // the thread's clock at its first reading
};

}  // namespace web
