// How many wild tiles a hand at least needs to become melds and a pair:
// a lower bound the win search uses to drop branches that cannot complete.
// Melds are triplets and suit sequences (no honour sequences); a wild tile
// may stand for any tile.
#pragma once

#include <cstdint>

// Wild tiles the 64 counters need at least: with `pairMade` only melds,
// else melds and one pair. Only the counters of tile indexes (suits 1..9,
// honours 31..37) are read.
// Answers kWildsUnknown when a counter lies
// outside 0..4 (the bound does not apply; search everything).
inline constexpr int32_t kWildsUnknown = -1;
int32_t MinWildsToWin(const int32_t* counters, bool pairMade);
