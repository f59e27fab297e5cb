// How many wild tiles a hand at least needs to become melds and a pair:
// a lower bound the win search uses to drop branches that cannot complete.
// Melds are triplets and suit sequences (no honour sequences); a wild tile
// may stand for any tile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Answers kWildsUnknown when a counter lies outside 0..4 (the bound does
// not apply; search everything).
inline constexpr int32_t kWildsUnknown = -1;

// Wild tiles the 64 counters need at least: with `pairMade` only melds,
// else melds and one pair. Only the counters of tile indexes (suits 1..9,
// honours 31..37) are read. A suit or the honours needing 15 or more
// answers 1000: more than any hand's wild tiles.
int32_t MinWildsToWin(const int32_t* counters, bool pairMade);

// Each tile index's base-5 digit weight within its group's key: the
// suits' values 1..9 and the honours 31..37; 0 for indexes no tile has.
constexpr std::array<int32_t, 38> LayoutWeights() {
  std::array<int32_t, 38> w{};
  for (int32_t group = 0; group < 4; ++group) {
    int32_t weight = 1;
    for (int32_t v = 1; v <= (group < 3 ? 9 : 7); ++v, weight *= 5) w[std::size_t(group * 10 + v)] = weight;
  }
  return w;
}

// A hand as four layout keys, one per suit and one for the honours, each
// counter a base-5 digit: a search keeps them as it takes tiles and gives
// them back, so the bound costs four look-ups and no walk over counters.
class LayoutKeys {
 public:
  static constexpr int32_t kGroups = 4;
  // False when a counter of a tile index lies outside 0..4.
  bool Build(const int32_t* counters);
  // One tile of a tile index taken or given back; the counter must stay
  // within 0..4 for the bound to hold.
  void Take(int32_t index) { keys_[std::size_t(index / 10)] -= kWeight[std::size_t(index)]; }
  void Give(int32_t index) { keys_[std::size_t(index / 10)] += kWeight[std::size_t(index)]; }
  int32_t MinWildsToWin(bool pairMade) const;
  // The same bound for the hand less one tile of `index` (the tile is
  // meant for the pair), for melds only.
  int32_t MinWildsWithout(int32_t index) const;

 private:
  static constexpr std::array<int32_t, 38> kWeight = LayoutWeights();
  int32_t Bound(const std::array<int32_t, kGroups>& keys, bool pairMade) const;
  std::array<int32_t, kGroups> keys_{};
};
