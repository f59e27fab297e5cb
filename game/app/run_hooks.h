// What an unattended run hears of the game: each new hand, each hand's
// first throw (the deal is over by then) and each hand result. The router
// calls it after the table has taken the message.
#pragma once

#include <cstdint>
#include <span>

class CQorvRunHooks {
 public:
  virtual ~CQorvRunHooks() = default;
  virtual void OnNewHand() {}
  virtual void OnFirstThrow() {}
  virtual void OnHandResult(std::span<const uint8_t>) {}
};
