// The pace of this run: how many times slower than the plain build on a
// quiet machine things go here, under this build and beside whatever else
// the machine runs. A whole-program test's deadlines are their quiet
// figures times the pace, so that they hold under the sanitizers and on a
// loaded machine and still catch a program that is stuck.
//
// The pace starts from a calibration (a fixed piece of allocating and
// computing work timed in the test's own process, which is built as the
// program is) and grows with each step of the program the test times
// against that step's quiet figure (its start to the table, say): the
// slowest seen wins, so a deadline follows the program's own measured
// pace. The program's steps may raise it to a bounded multiple of the
// calibration only: a busy machine slows the program about as it slows
// the calibration, and somewhat more where the program waits on other
// processes, but a program that became slower itself must not widen its
// own deadlines and pass. Under the address sanitizer the pace is never
// below what that build costs on a quiet machine, since one lucky timing
// would promise too much.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <time.h>
#include <vector>

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kLeastPace = 3.0;
#else
inline constexpr double kLeastPace = 1.0;
#endif
// A deadline stops growing here: past it the program is stuck, whatever
// the pace.
inline constexpr uint32_t kLongestDeadlineMs = 10 * 60 * 1000;
// The most the program's own steps may raise the pace to, in multiples of
// the calibrated pace.
inline constexpr double kMostStepsOverCalibration = 3.0;

namespace pace_detail {

// The calibration's work: what the program's steps are made of, small
// allocations, copies and arithmetic. About 5 ms in the plain build on a
// quiet machine.
inline uint64_t CalibrationWork() {
  uint64_t sum = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<std::unique_ptr<std::vector<uint32_t>>> pieces;
    for (uint32_t i = 0; i < 500; ++i) {
      auto piece = std::make_unique<std::vector<uint32_t>>(64 + i % 64, i);
      for (uint32_t& v : *piece) v = v * 2654435761u + round;
      sum += (*piece)[i % piece->size()];
      pieces.push_back(std::move(piece));
    }
  }
  return sum;
}

// The calibration's time in the plain build on a quiet machine (the least
// of many runs on the 8-core machine the suite is measured on).
inline constexpr double kQuietCalibrationUs = 2800;

inline double NowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

inline double Calibrate() {
  // The middle of five runs: one run is at the mercy of one time slice.
  std::vector<double> took;
  volatile uint64_t sink = 0;
  for (int run = 0; run < 5; ++run) {
    const double start = NowUs();
    sink = sink + CalibrationWork();
    took.push_back(NowUs() - start);
  }
  std::nth_element(took.begin(), took.begin() + 2, took.end());
  return took[2] / kQuietCalibrationUs;
}

}  // namespace pace_detail

class Pace {
 public:
  // Calibrated once per test process, and again at each step noted.
  Pace() {
    static const double calibrated = pace_detail::Calibrate();
    calibrated_ = factor_ = std::max(kLeastPace, calibrated);
  }

  // A step of the program took `took_ms` where the plain build on a quiet
  // machine takes `quiet_ms`: the pace grows to that, within its bound.
  // The calibration is taken again first, since the machine may be busier
  // now than when the test began.
  void Note(uint64_t took_ms, uint64_t quiet_ms) {
    calibrated_ = std::max(calibrated_, pace_detail::Calibrate());
    factor_ = std::max(factor_, calibrated_);
    const double step = double(took_ms) / double(std::max<uint64_t>(quiet_ms, 1));
    slowest_step_ = std::max(slowest_step_, step);
    factor_ = std::max(factor_, std::min(step, calibrated_ * kMostStepsOverCalibration));
  }

  double factor() const { return factor_; }

  // A deadline of `quiet_ms` at this pace.
  uint32_t Ms(uint32_t quiet_ms) const {
    return uint32_t(std::min(double(quiet_ms) * factor_, double(kLongestDeadlineMs)));
  }

  // For the test's output beside its figures.
  void Print(const char* what) const {
    std::printf("pace %.1f (%s; calibrated %.1f, the slowest step %.1f)\n", factor_, what, calibrated_,
                slowest_step_);
  }

 private:
  double calibrated_ = kLeastPace;
  double factor_ = kLeastPace;
  double slowest_step_ = 0;
};

}  // namespace testsupport
