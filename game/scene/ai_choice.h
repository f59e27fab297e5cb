// The tile choice of automatic play on plain arrays: each candidate of the
// own hand is scored by what the hand keeps when it is thrown (pairs,
// triplets, runs, run starts that can still be completed, tiles of the one
// suit the melds are in), with the weights the game's ini file may change.
// Nothing here touches the scene, so the choice is tested and measured alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qorv_ai {

// A tile list: own codes by hand record index, -1 for no candidate.
inline constexpr int kHandEntries = 32;
// Hand records that may be thrown.
inline constexpr int kCandidates = 14;
// Arrays by tile index (suits 1-9, 11-19, 21-29, honours 31-37, flowers up to 48).
inline constexpr int kIndexCount = 49;
inline constexpr int kSuitCount = 5;
// A wild tile is kept whatever else the hand holds.
inline constexpr int32_t kWildScore = -1000;
inline constexpr int32_t kNoCandidate = -1;

using HandList = std::array<int32_t, kHandEntries>;
using IndexCounts = std::array<int32_t, kIndexCount>;
using SuitCounts = std::array<int32_t, kSuitCount>;

// The weights of the [AI] section. Only shape, run, pair, triplet and use
// take part in the choice; the others are read and kept as the ini has them.
struct AiWeights {
  int32_t nWeightShape = 1;
  int32_t nWeightJiang = 100;
  int32_t nWeightPnPn = 200;
  int32_t nWeightShun = 50;
  int32_t nWeight258 = 100;
  int32_t nWeight258Jiang = 20;
  int32_t nWeightFeng = 100;
  int32_t nWeightGang = 205;
  int32_t nWeight7dui = 200;
  int32_t nWeightUse = 5;
};

// The rules library's index of a code (shape * 10 + value) with no rule
// flags; 0 for -1, the unknown face or anything else outside the tile set.
int32_t TileIndexOf(int32_t code);

// The value of what remains when candidate i is thrown; kWildScore when it
// is wild. Sums that pass the 32-bit range (weights from the ini are
// unchecked) stop at its ends.
int32_t ScoreCandidate(const AiWeights& weights, std::span<const int32_t, kHandEntries> hand,
                       std::span<const int32_t, kIndexCount> unseen,
                       std::span<const int32_t, kSuitCount> meldSuits, int i, bool wild);

// The candidate with the highest score, the lower index on a tie; 0 when
// the hand has no candidate.
int BestCandidate(std::span<const int32_t, kHandEntries> hand, std::span<const int32_t, kHandEntries> score);

// What the choice sees of the table.
struct AiTable {
  HandList hand;
  std::array<bool, kHandEntries> wild{};
  IndexCounts unseen{};
  SuitCounts meldSuits{};
  AiTable() { hand.fill(kNoCandidate); }
};

// Scores every candidate and answers the record index to throw.
int ChooseTile(const AiWeights& weights, const AiTable& table);

}  // namespace qorv_ai
