// How often someone may have a kind of request passed on: a burst at once,
// then one a pause. What comes past that reaches nobody, and its sender is
// told so at most once a pause. Times are milliseconds of a steady clock.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gameserver {

class Allowance {
 public:
  Allowance() = default;
  // Full, counting from `now`.
  Allowance(int burst, uint64_t pause_ms, uint64_t now)
      : burst_(burst), pause_ms_(pause_ms), left_(burst), counted_ms_(now) {}

  // How many may go now.
  int Left(uint64_t now) const {
    return int(std::min(uint64_t(left_) + Earned(now), uint64_t(burst_)));
  }

  // True when one more may go now; it is counted.
  bool Take(uint64_t now) {
    // One comes back every pause, up to the burst.
    const uint64_t earned = Earned(now);
    if (uint64_t(left_) + earned >= uint64_t(burst_)) {
      left_ = burst_;
      counted_ms_ = now;
    } else {
      left_ += int(earned);
      counted_ms_ += earned * pause_ms_;
    }
    if (left_ <= 0) return false;
    --left_;
    return true;
  }

  // True when a sender who was refused is to be told so now.
  bool Tell(uint64_t now) {
    if (Telling(now)) return false;
    told_ = true;
    told_ms_ = now;
    return true;
  }

  // Full again and nobody told within a pause: no different from a new
  // one, so that whoever keeps it may let it go.
  bool Fresh(uint64_t now) const { return Left(now) >= burst_ && !Telling(now); }

 private:
  uint64_t Earned(uint64_t now) const {
    return now > counted_ms_ && pause_ms_ ? (now - counted_ms_) / pause_ms_ : 0;
  }
  bool Telling(uint64_t now) const { return told_ && now - told_ms_ < pause_ms_; }

  int burst_ = 1;
  uint64_t pause_ms_ = 0;
  int left_ = 1;             // how many may go now
  uint64_t counted_ms_ = 0;  // when they were last counted up
  uint64_t told_ms_ = 0;     // when the sender was last told to wait
  bool told_ = false;
};

}  // namespace gameserver
