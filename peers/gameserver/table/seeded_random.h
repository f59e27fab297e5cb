// Random numbers for a table from one seed, so a seeded server deals the
// same hands every run.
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

 private:
  std::mt19937 rng_;
};

}  // namespace gameserver
