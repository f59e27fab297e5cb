// The work one call into a page's document may make litehtml do. Its
// layout has no bound of its own: tables made by style, shrink-to-fit and
// floated boxes lay their contents out again at every level, so a few
// kilobytes nested deep take hours; descendant selectors are matched by
// trying every ancestor, which grows as fast. No check of the markup can
// know what the style sheets make of it, so the bound is on what litehtml
// actually does: the page's elements are ours (budgeted_elements.h) and
// charge every step of layout, style matching, drawing and hit testing
// here, weighted by what the step costs and what it walks (a parent's
// children, a block's floats). Past the work, or past the time on the thread's own clock as a
// backstop for steps the weights misjudge, the charge throws LayoutOverrun
// through litehtml: the call is abandoned and its page dropped
// (page_document.h). The thread's clock, not the wall's, so that a page's
// fate does not hang on how busy the machine is.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace web {

struct LayoutLimits {
  // Units of work of one call, each about 40 ns of litehtml's on this
  // machine (a selector tried on an element is one, laying out an element
  // eight): the costliest pages are refused within about 30 ms. An advert
  // page takes a few thousand, a long article with tables about 200,000.
  uint64_t max_work = 800000;
  // Time on the calling thread's clock: a backstop for work the units
  // misjudge, above what the work budget costs.
  uint32_t max_cpu_ms = 60;
  // Building a page from its text (parsing it, matching its style) is done
  // off the user-interface thread and may take this many times as much.
  uint32_t build_factor = 4;
};

// Thrown through litehtml when a call is past its budget.
class LayoutOverrun final : public std::exception {
 public:
  explicit LayoutOverrun(std::string reason) : reason_(std::move(reason)) {}
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string reason_;
};

class LayoutBudget {
 public:
  explicit LayoutBudget(const LayoutLimits& limits) : limits_(limits) {}

  // A new call begins: its work and its time start from nothing, with
  // `factor` times the limits.
  void Begin(uint32_t factor = 1);
  // Counts `units` of work; throws LayoutOverrun past the limits.
  void Charge(uint64_t units) {
    spent_ += units;
    if (spent_ > max_work_) OverWork();
    unclocked_ += units;
    if (unclocked_ >= kClockEvery) CheckClock();
  }
  // Work done since Begin.
  uint64_t Spent() const { return spent_; }
  const LayoutLimits& Limits() const { return limits_; }

 private:
  // The clock is read once per so many units (about 20 us of work):
  // reading it costs as much as a few steps.
  static constexpr uint64_t kClockEvery = 512;

  [[noreturn]] void OverWork() const;
  void CheckClock();

  LayoutLimits limits_;
  uint64_t max_work_ = 0;  // this call's
  uint64_t max_cpu_ns_ = 0;
  uint64_t spent_ = 0;
  uint64_t unclocked_ = 0;
  uint64_t started_ns_ = 0;  // the thread's clock at Begin
};

}  // namespace web
