// What an unattended run hears of the game: each new hand, each throw
// and each hand result. The router calls it after the table has taken the
// message.
#pragma once

#include <cstdint>
#include <span>

class CQorvRunHooks {
 public:
  virtual ~CQorvRunHooks() = default;
  virtual void OnNewHand() {}
  virtual void OnTileThrown() {}
  virtual void OnHandResult(std::span<const uint8_t>) {}
};
