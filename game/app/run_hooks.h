// What an unattended run hears of the game: each new hand, each throw,
// each hand result and the see-hand exchange between a player and a watcher. The router calls it after the table has taken the
// message.
#pragma once

#include <cstdint>
#include <span>

class CQorvRunHooks {
 public:
  virtual ~CQorvRunHooks() = default;
  // A new hand came, before the table takes it: what the last hand left on
  // the screen is still there.
  virtual void BeforeNewHand() {}
  virtual void OnNewHand() {}
  virtual void OnTileThrown() {}
  virtual void OnHandResult(std::span<const uint8_t>) {}
  // A watcher of the own chair asks to see the hand.
  virtual void OnSeeHandAsk(uint32_t /*asker*/) {}
  // The watched player's answer, as the watcher hears it.
  virtual void OnSeeHandAnswer(std::span<const uint8_t>) {}
  // The watched hand's tiles reached the watcher.
  virtual void OnTilesDealt() {}
};
