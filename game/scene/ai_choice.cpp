#include "game/scene/ai_choice.h"

#include <algorithm>
#include <limits>

#include "mjrules/tile_codes.h"

namespace qorv_ai {
namespace {

// Runs and run starts look this far up the index range: 30 + 2 is the
// second honour, and 10, 20 and 30 never hold a tile, so nothing runs
// across suits or among the honours.
constexpr int kLastRunStart = 30;
constexpr int32_t kHighestCode = 151;
constexpr int32_t kPair = 2;
constexpr int32_t kTriplet = 3;

int32_t Clamp32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t TileIndexOf(int32_t code) {
  if (code < 0 || code > kHighestCode) return 0;
  const int32_t index = MJ_CalcIndex(code, 0);
  return index > 0 && index < kIndexCount ? index : 0;
}

int32_t ScoreCandidate(const AiWeights& w, std::span<const int32_t, kHandEntries> hand,
                       std::span<const int32_t, kIndexCount> unseen,
                       std::span<const int32_t, kSuitCount> meldSuits, int i, bool wild) {
  if (wild) return kWildScore;

  // The suits the shown melds are in: E of them, S the highest.
  int melded_suits = 0, top_suit = -1;
  for (int s = 0; s < kSuitCount; ++s) {
    if (meldSuits[size_t(s)] == 0) continue;
    ++melded_suits;
    top_suit = s;
  }

  // What the hand keeps: counts by index and by suit.
  IndexCounts cnt{};
  SuitCounts suit_cnt{};
  std::array<int32_t, kHandEntries> index_of{};
  for (int j = 0; j < kCandidates; ++j) {
    if (j == i || hand[size_t(j)] == kNoCandidate) continue;
    const int32_t index = TileIndexOf(hand[size_t(j)]);
    if (index == 0) continue;
    index_of[size_t(j)] = index;
    ++cnt[size_t(index)];
    ++suit_cnt[size_t(index / 10)];
  }

  // A hand whose melds are all in one suit (or which has none) leans to that suit.
  int64_t bonus = 0;
  if (melded_suits <= 1) {
    for (int j = 0; j < kCandidates; ++j) {
      const int32_t index = index_of[size_t(j)];
      if (index == 0) continue;
      const int s = index / 10;
      if (melded_suits == 0 || s == top_suit) bonus += int64_t(suit_cnt[size_t(s)]) * w.nWeightShape;
    }
  }

  int64_t value = 0;
  // Pairs: one serves as the eyes; a pair whose kind is used up is the eyes
  // first, and each live pair beyond it may still become a triplet.
  int pairs = 0, live_pairs = 0;
  for (int k = 0; k < kIndexCount; ++k) {
    if (cnt[size_t(k)] != kPair) continue;
    ++pairs;
    if (unseen[size_t(k)] > 0) ++live_pairs;
  }
  if (pairs > 0) {
    if (live_pairs == pairs) --live_pairs;
    value = int64_t(w.nWeightJiang) + (int64_t(w.nWeightJiang) + w.nWeightUse) * live_pairs;
  }

  for (int k = 0; k < kIndexCount; ++k) {
    if (cnt[size_t(k)] != kTriplet) continue;
    cnt[size_t(k)] = 0;
    value += w.nWeightPnPn;
    if (unseen[size_t(k)] != 0) value += w.nWeightUse;
  }

  for (int k = 0; k <= kLastRunStart; ++k) {
    while (cnt[size_t(k)] > 0 && cnt[size_t(k + 1)] > 0 && cnt[size_t(k + 2)] > 0) {
      --cnt[size_t(k)];
      --cnt[size_t(k + 1)];
      --cnt[size_t(k + 2)];
      value += 2 * int64_t(w.nWeightShun);
    }
  }

  for (int k = 0; k <= kLastRunStart; ++k) {
    while (cnt[size_t(k)] > 0 && cnt[size_t(k + 1)] > 0 && unseen[size_t(k + 2)] > 0) {
      --cnt[size_t(k)];
      --cnt[size_t(k + 1)];
      value += w.nWeightShun;
    }
  }

  return Clamp32(value + bonus);
}

int BestCandidate(std::span<const int32_t, kHandEntries> hand, std::span<const int32_t, kHandEntries> score) {
  int best = -1;
  for (int i = 0; i < kCandidates; ++i) {
    if (hand[size_t(i)] == kNoCandidate) continue;
    if (best < 0 || score[size_t(i)] > score[size_t(best)]) best = i;
  }
  return best < 0 ? 0 : best;
}

int ChooseTile(const AiWeights& weights, const AiTable& table) {
  std::array<int32_t, kHandEntries> score{};
  for (int i = 0; i < kCandidates; ++i) {
    if (table.hand[size_t(i)] == kNoCandidate) continue;
    score[size_t(i)] = ScoreCandidate(weights, table.hand, table.unseen, table.meldSuits, i, table.wild[size_t(i)]);
  }
  return BestCandidate(table.hand, score);
}

}  // namespace qorv_ai
