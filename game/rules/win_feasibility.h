// How many wild tiles a hand at least needs to become melds and a pair:
// a lower bound the win search uses to drop branches that cannot complete.
// Melds are triplets and suit sequences (no honour sequences); a wild tile
// may stand for any tile.
#pragma once

#include <algorithm>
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

inline constexpr int32_t kLayoutCounters = 64;

// Each counter's base-5 digit weight within its group's key: the suits'
// values 1..9 and the honours 31..37; 0 for counters no tile has, so
// taking or giving them changes no key.
constexpr std::array<uint32_t, kLayoutCounters> LayoutWeights() {
  std::array<uint32_t, kLayoutCounters> w{};
  for (int32_t group = 0; group < 4; ++group) {
    uint32_t weight = 1;
    for (int32_t v = 1; v <= (group < 3 ? 9 : 7); ++v, weight *= 5) w[std::size_t(group * 10 + v)] = weight;
  }
  return w;
}

// Each counter's group: 0..2 the suits, 3 the honours (and every counter
// no tile has, whose weight is 0).
constexpr std::array<uint8_t, kLayoutCounters> LayoutGroups() {
  std::array<uint8_t, kLayoutCounters> g{};
  for (int32_t i = 0; i < kLayoutCounters; ++i) g[std::size_t(i)] = uint8_t(i < 30 ? i / 10 : 3);
  return g;
}

// A hand as four layout keys, one per suit and one for the honours, each
// counter a base-5 digit: a search keeps them as it takes tiles and gives
// them back, so the bound costs four look-ups and no walk over counters.
// Keys are unsigned: a hand outside the layouts makes them meaningless,
// never undefined.
class LayoutKeys {
 public:
  static constexpr int32_t kGroups = 4;
  // False when a counter of a tile index lies outside 0..4 (the keys are
  // then of no use). Else `tiles`, when given, receives how many tiles
  // those counters hold.
  bool Build(const int32_t* counters, int32_t* tiles = nullptr);
  // One tile of any counter taken or given back; the counters of tile
  // indexes must stay within 0..4 for the bound to hold.
  void Take(int32_t index) { keys_[kGroup[std::size_t(index)]] -= kWeight[std::size_t(index)]; }
  void Give(int32_t index) { keys_[kGroup[std::size_t(index)]] += kWeight[std::size_t(index)]; }
  int32_t MinWildsToWin(bool pairMade) const { return Bound(keys_, pairMade); }
  // Whether `wilds` wild tiles reach that bound: what a search asks at each
  // step, in fewer steps. Only for up to 12 wild tiles (any group reading
  // "15 or more" then answers no).
  bool WithinReach(bool pairMade, int32_t wilds) const {
    const uint8_t n[kGroups] = {tables_[0][keys_[0]], tables_[1][keys_[1]], tables_[2][keys_[2]],
                                tables_[3][keys_[3]]};
    const int32_t melds = (n[0] & 0xF) + (n[1] & 0xF) + (n[2] & 0xF) + (n[3] & 0xF);
    if (pairMade) return melds <= wilds;
    int32_t pairExtra = 2;  // a pair of two wild tiles
    for (uint8_t g : n) pairExtra = std::min(pairExtra, int32_t(g >> 4) - int32_t(g & 0xF));
    return melds + pairExtra <= wilds;
  }
  // The same bound for the hand less `n` tiles of `index` (the tiles are
  // meant for the pair), for melds only.
  int32_t MinWildsWithout(int32_t index, int32_t n = 1) const {
    std::array<uint32_t, kGroups> keys = keys_;
    keys[kGroup[std::size_t(index)]] -= uint32_t(n) * kWeight[std::size_t(index)];
    return Bound(keys, true);
  }

 private:
  static constexpr std::array<uint32_t, kLayoutCounters> kWeight = LayoutWeights();
  static constexpr std::array<uint8_t, kLayoutCounters> kGroup = LayoutGroups();
  // Per layout, both figures in one byte: the fewest wild tiles for melds
  // only (low four bits) and for melds and one pair (high four bits), 15
  // reading "15 or more".
  static constexpr uint8_t kNever = 15;
  int32_t Bound(const std::array<uint32_t, kGroups>& keys, bool pairMade) const {
    int32_t total = 0;
    int32_t pairExtra = 2;  // a pair of two wild tiles
    for (int32_t group = 0; group < kGroups; ++group) {
      const uint8_t n = tables_[group][keys[std::size_t(group)]];
      const int32_t melds = n & 0xF;
      if (melds >= kNever) return 1000;
      total += melds;
      pairExtra = std::min(pairExtra, int32_t(n >> 4) - melds);
    }
    return pairMade ? total : total + pairExtra;
  }
  std::array<uint32_t, kGroups> keys_{};
  // The suit table three times and the honour table, set by Build.
  std::array<const uint8_t*, kGroups> tables_{};
};
