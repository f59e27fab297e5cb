// Random numbers for a table from one seed, so a seeded server deals the
// same hands every run. A scripted hand arms the next deal: its wall order
// and its first pair of dice are then the armed ones.
#pragma once

#include <cstdint>
#include <random>

#include "mjrules/table/table_sources.h"

namespace gameserver {

class SeededTableRandom final : public TableRandom {
 public:
  explicit SeededTableRandom(uint32_t seed) : rng_(seed) {}
  int32_t Value(int32_t n) override;
  void Dice(int32_t k, int32_t& die1, int32_t& die2) override;
  std::vector<int32_t> Permutation(int32_t n, int32_t k) override;
  void HexId(std::span<char, 30> out) override;
  // The next permutation of the wall's size is `wall`; the next first pair
  // of dice is (die1, die2) unless they are 0.
  void Arm(std::vector<int32_t> wall, int32_t die1, int32_t die2);
  // The next value drawn is `value` (the first hand's banker is the only
  // value a deal draws).
  void ArmValue(int32_t value) { armed_value_ = value; }

 private:
  int32_t Roll(int32_t n);

  std::mt19937 rng_;
  std::vector<int32_t> armed_wall_;
  int32_t armed_dice_[2] = {0, 0};
  int32_t armed_value_ = -1;
};

}  // namespace gameserver
