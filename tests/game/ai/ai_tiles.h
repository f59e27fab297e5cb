// Tile codes by name for the automatic-play tests, and a table of what the
// choice sees built from a hand, as the scene would build it when nothing
// else is shown on the table.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "game/scene/ai_choice.h"

namespace ai_test {

// Suits: shape x 36 + copy x 9 + value - 1; honours 108 + copy x 7 + value - 1.
constexpr int32_t M(int value, int copy = 0) { return 0 * 36 + copy * 9 + value - 1; }
constexpr int32_t P(int value, int copy = 0) { return 1 * 36 + copy * 9 + value - 1; }
constexpr int32_t S(int value, int copy = 0) { return 2 * 36 + copy * 9 + value - 1; }
constexpr int32_t H(int value, int copy = 0) { return 108 + copy * 7 + value - 1; }
constexpr int32_t kEast = H(1), kSouth = H(2), kWest = H(3), kNorth = H(4);

// Candidates at indexes 0.. in order; every copy of the hand counts as seen.
inline qorv_ai::AiTable TableOf(std::initializer_list<int32_t> codes, std::initializer_list<int32_t> wild = {}) {
  qorv_ai::AiTable t;
  t.unseen.fill(4);
  int i = 0;
  for (int32_t c : codes) {
    t.hand[size_t(i)] = c;
    for (int32_t w : wild) t.wild[size_t(i)] = t.wild[size_t(i)] || qorv_ai::TileIndexOf(w) == qorv_ai::TileIndexOf(c);
    --t.unseen[size_t(qorv_ai::TileIndexOf(c))];
    ++i;
  }
  return t;
}

inline int32_t Score(const qorv_ai::AiWeights& w, const qorv_ai::AiTable& t, int i) {
  return qorv_ai::ScoreCandidate(w, t.hand, t.unseen, t.meldSuits, i, t.wild[size_t(i)]);
}

}  // namespace ai_test
