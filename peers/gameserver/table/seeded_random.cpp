/*
 * Serves a table's draws from one generator, so results depend on the order of calls as well as
 * the seed. Armed values are used once, then cleared.
 */
#include "peers/gameserver/table/seeded_random.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace gameserver {

// Uniform draws by hand: the standard distributions differ between
// libraries, and a seed must deal the same hands everywhere.
int32_t SeededTableRandom::Roll(int32_t n) { return n > 0 ? int32_t(rng_() % uint32_t(n)) : 0; }

int32_t SeededTableRandom::Value(int32_t n) {
  // An armed value outside 0 to n - 1 stays armed for a later draw.
  if (armed_value_ >= 0 && armed_value_ < n) return std::exchange(armed_value_, -1);
  return Roll(n);
}

void SeededTableRandom::Arm(std::vector<int32_t> wall, int32_t die1, int32_t die2) {
  armed_wall_ = std::move(wall);
  armed_dice_[0] = die1;
  armed_dice_[1] = die2;
}

void SeededTableRandom::Dice(int32_t k, int32_t& die1, int32_t& die2) {
  // Rolled even when armed dice replace them, so the generator advances equally either way.
  die1 = 1 + Roll(6);
  die2 = 1 + Roll(6);
  if (k == 0 && armed_dice_[0] > 0) {
    die1 = armed_dice_[0];
    die2 = armed_dice_[1];
    armed_dice_[0] = armed_dice_[1] = 0;
  }
}

std::vector<int32_t> SeededTableRandom::Permutation(int32_t n, int32_t) {
  // A wall of another size stays armed; a matching one is handed out without advancing the
  // generator.
  if (!armed_wall_.empty() && armed_wall_.size() == size_t(std::max(n, 0))) return std::exchange(armed_wall_, {});
  std::vector<int32_t> ids(size_t(std::max(n, 0)));
  std::iota(ids.begin(), ids.end(), 0);
  for (size_t i = ids.size(); i > 1; --i) std::swap(ids[i - 1], ids[size_t(Roll(int32_t(i)))]);
  return ids;
}

void SeededTableRandom::HexId(std::span<char, 30> out) {
  for (char& c : out) c = "0123456789abcdef"[Roll(16)];
}

}  // namespace gameserver
