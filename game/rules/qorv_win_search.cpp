// The win search with wild tiles: the hand is split into melds and a pair,
// lowest tile first, trying in a fixed order a wild tile as its own face,
// triplets, the pair and sequences. Wins on a discard or by robbing a kong
// keep the first decomposition found; a self-drawn win looks on for one
// whose pair is the drawn tile and a wild tile (靠响).
#include <algorithm>

#include "game/rules/qorv_table_rule.h"
#include "game/rules/win_feasibility.h"

namespace {
constexpr int32_t kDepthGuard = 10000;
constexpr int32_t kWin = 8;
constexpr int32_t kFirstFlowerIndex = 40;

bool IsTileIndex(int32_t index) {
  return (index > 0 && index < 30 && index % 10 != 0) || (index >= 31 && index <= 37);
}
}  // namespace

struct CQorvTableRule::SearchState {
  int32_t counts[kTileCounters];
  int32_t pool1;
  int32_t pool2;
  int32_t joker1Index;
  int32_t joker2Index;
  DWORD ruleFlags;
  MJHuDetail* best;
  int32_t bestScore;
  int32_t chair;
  int32_t tile;
  int32_t kind;
  int32_t target;
  // The highest score a decomposition can reach: once found, the search
  // can stop, because a later one replaces the best only when it scores
  // more.
  int32_t ceiling;
  int32_t depth;
  bool stopped;  // the ceiling was reached: unwind without searching on
  bool prune;
  int32_t real;  // real tiles left in counts
};

int32_t CQorvTableRule::CanWin(const int32_t* counters, int32_t tile, int32_t joker1, int32_t joker2,
                               DWORD ruleFlags, DWORD, MJHuDetail* detail, int32_t kind,
                               int32_t chair) {
  if (!counters || !detail) return 0;
  if ((ruleFlags & MJ_RULE_NO_DISCARD_HU) && (kind & kHuOnDiscard)) return 0;
  if ((ruleFlags & MJ_RULE_NO_ROB_GANG_HU) && (kind & kHuRobGang)) return 0;
  const int32_t tileIndex = MJ_CalcIndex(tile, ruleFlags);
  if (!IsTileIndex(tileIndex)) return 0;

  SearchState s;
  std::copy_n(counters, kTileCounters, s.counts);
  ++s.counts[tileIndex];
  s.joker1Index = -1;
  s.joker2Index = -1;
  MJ_GetIndexPair(joker1, joker2, ruleFlags, &s.joker1Index, &s.joker2Index);
  s.pool1 = s.pool2 = 0;
  if (ruleFlags & MJ_RULE_JOKERS) {
    if (MJ_IsCounterIndex(s.joker1Index)) std::swap(s.pool1, s.counts[s.joker1Index]);
    if (MJ_IsCounterIndex(s.joker2Index)) std::swap(s.pool2, s.counts[s.joker2Index]);
  }
  s.real = 0;
  for (int32_t i = 0; i < kTileCounters; ++i) {
    if (s.counts[i] < 0) return 0;
    if (s.counts[i] == 0) continue;
    // Flowers never win; indexes no tile has cannot be melded.
    if (i >= kFirstFlowerIndex || !IsTileIndex(i)) return 0;
    s.real += s.counts[i];
  }
  s.ruleFlags = ruleFlags;
  s.best = detail;
  s.bestScore = 0;
  s.chair = chair;
  s.tile = tile;
  s.kind = kind;
  s.target = nTargetScore;
  s.ceiling = (kind & kHuSelfDrawn) ? 2 : 1;
  s.depth = 0;
  s.prune = !(ruleFlags & MJ_RULE_HONOR_SEQUENCES);
  s.stopped = false;
  MJHuDetail current{};
  if (SearchWin(s, current, 0) == kWin) return kWin;
  // The search is over: the best decomposition keeps its melds, its item
  // values are cleared, and the best score is the answer.
  std::fill(std::begin(detail->nValues), std::end(detail->nValues), 0);
  return s.bestScore;
}

int32_t CQorvTableRule::SearchWin(SearchState& s, MJHuDetail& current, int32_t pairMade) {
  if (s.depth > kDepthGuard) return 0;
  ++s.depth;
  auto fail = [&]() -> int32_t {
    --s.depth;
    return 0;
  };
  const int32_t wilds = s.pool1 + s.pool2;
  if (s.prune) {
    const int32_t need = MinWildsToWin(s.counts, pairMade != 0);
    if (need != kWildsUnknown && need > wilds) return fail();
  }

  // Takes n wild tiles from the smaller pool first; answers how many came
  // from each pool and restores them when `Restore` runs.
  struct Taken {
    int32_t saved1, saved2, from1, from2;
  };
  auto take = [&](int32_t n) {
    Taken t{};
    MJ_DrawFromTwoCounts(&t.saved1, &t.saved2, &s.pool1, &s.pool2, n);
    t.from1 = t.saved1 - s.pool1;
    t.from2 = t.saved2 - s.pool2;
    return t;
  };
  auto restore = [&](const Taken& t) { MJ_SetTwoValues(t.saved1, t.saved2, &s.pool1, &s.pool2); };
  // Records a meld in a copy of the decomposition and searches on.
  auto recurse = [&](auto&& addMeld, int32_t pair) {
    MJHuDetail next = current;
    addMeld(next);
    return SearchWin(s, next, pair);
  };

  if (s.real == 0) {
    if (wilds == 0 && pairMade) {
      const int32_t score = ScoreHuTypes(s.chair, s.tile, &current, s.kind);
      if (score > s.bestScore) {
        s.bestScore = score;
        *s.best = current;
      }
      std::fill(std::begin(current.nValues), std::end(current.nValues), 0);
      if (score >= s.target) return kWin;
      // Nothing later can replace a decomposition at the ceiling.
      if (score >= s.ceiling) s.stopped = true;
      return fail();
    }
    if (wilds >= 3) {
      const Taken t = take(3);
      const int32_t r = recurse([&](MJHuDetail& d) {
        MJHuDetail::AddJokerMeld(&d, MJ_MELD_TRIPLET, t.from1, t.from2, s.joker1Index, s.joker2Index);
      }, pairMade);
      restore(t);
      if (r || s.stopped) return r;
    }
    if (!pairMade && s.pool1 + s.pool2 >= 2) {
      const Taken t = take(2);
      const int32_t r = recurse([&](MJHuDetail& d) {
        MJHuDetail::AddJokerMeld(&d, MJ_MELD_PAIR, t.from1, t.from2, s.joker1Index, s.joker2Index);
      }, 1);
      restore(t);
      if (r || s.stopped) return r;
    }
    return fail();
  }

  // A wild tile plays its own face.
  for (int32_t* pool : {&s.pool1, &s.pool2}) {
    const int32_t index = pool == &s.pool1 ? s.joker1Index : s.joker2Index;
    if (*pool <= 0 || !MJ_IsCounterIndex(index)) continue;
    ++s.counts[index];
    --*pool;
    ++s.real;
    const int32_t r = SearchWin(s, current, pairMade);
    --s.real;
    ++*pool;
    --s.counts[index];
    if (r || s.stopped) return r;
  }

  int32_t i = 1;
  while (i < kTileCounters && s.counts[i] == 0) ++i;
  if (i >= kTileCounters) return fail();

  // Takes `real` tiles of the given indexes and `n` wild tiles, records the
  // meld and searches on.
  auto meld = [&](int32_t kind, std::initializer_list<int32_t> used, int32_t n, int32_t place,
                  int32_t shape, int32_t pair) {
    for (int32_t u : used) --s.counts[u];
    s.real -= int32_t(used.size());
    const Taken t = take(n);
    const int32_t r = recurse([&](MJHuDetail& d) {
      MJHuDetail::AddMeld(&d, kind, i, t.from1, t.from2, s.joker1Index, s.joker2Index, place, shape);
    }, pair);
    restore(t);
    s.real += int32_t(used.size());
    for (int32_t u : used) ++s.counts[u];
    return r;
  };
  const int32_t w = s.pool1 + s.pool2;
  const int32_t c = s.counts[i];
  int32_t r = 0;
  // Keeps a branch's answer; true when the search ends here.
  auto done = [&](int32_t result) {
    r = result;
    return r != 0 || s.stopped;
  };
  if (c >= 3 && done(meld(MJ_MELD_TRIPLET, {i, i, i}, 0, 0, 0, pairMade))) return r;
  if (c >= 2 && w >= 1 && done(meld(MJ_MELD_TRIPLET, {i, i}, 1, 0, 0, pairMade))) return r;
  if (c >= 1 && w >= 2 && done(meld(MJ_MELD_TRIPLET, {i}, 2, 0, 0, pairMade))) return r;
  if (!pairMade) {
    if (c >= 2 && done(meld(MJ_MELD_PAIR, {i, i}, 0, 0, 0, 1))) return r;
    if (c >= 1 && w >= 1 && done(meld(MJ_MELD_PAIR, {i}, 1, 0, 0, 1))) return r;
  }
  if (i < 30) {
    const int32_t v = i % 10;
    const bool has1 = s.counts[i + 1] > 0, has2 = i + 2 < kTileCounters && s.counts[i + 2] > 0;
    if (v != 8 && v != 9 && has1 && has2 &&
        done(meld(MJ_MELD_SEQUENCE, {i, i + 1, i + 2}, 0, 0, MJ_RUN_PLAIN, pairMade)))
      return r;
    if (v != 9 && has1 && w >= 1 &&
        done(meld(MJ_MELD_SEQUENCE, {i, i + 1}, 1, MJ_JOKER_LAST, MJ_RUN_PLAIN, pairMade)))
      return r;
    if (v != 8 && v != 9 && has2 && w >= 1 &&
        done(meld(MJ_MELD_SEQUENCE, {i, i + 2}, 1, MJ_JOKER_MIDDLE, MJ_RUN_PLAIN, pairMade)))
      return r;
  } else if (s.ruleFlags & MJ_RULE_HONOR_SEQUENCES) {
    // Honour sequences: three of the four winds, or the three dragons; with
    // one wild tile standing in for a missing face.
    static constexpr int32_t kRealGroups[][3] = {
        {31, 32, 33}, {31, 32, 34}, {32, 33, 34}, {31, 33, 34}, {35, 36, 37}};
    // 0 marks where the wild tile stands.
    static constexpr int32_t kWildGroups[][3] = {{31, 32, 0}, {31, 0, 33}, {31, 0, 34},
                                                 {32, 33, 0}, {32, 0, 34}, {0, 33, 34},
                                                 {35, 36, 0}, {35, 0, 37}, {0, 36, 37}};
    auto honour = [&](const int32_t (&g)[3]) {
      int32_t n = 0;
      bool holdsI = false;
      for (int32_t u : g) {
        if (u == 0) ++n;
        else if (s.counts[u] <= 0) return 0;
        holdsI = holdsI || u == i;
      }
      if (!holdsI || n > w) return 0;
      for (int32_t u : g)
        if (u) --s.counts[u];
      s.real -= 3 - n;
      const Taken t = take(n);
      MJHuDetail next = current;
      int32_t tiles[3];
      int32_t from1 = t.from1, from2 = t.from2;
      for (int32_t k = 0; k < 3; ++k)
        tiles[k] = g[k] ? g[k] : -MJ_TakeFromSmaller(&from1, &from2, s.joker1Index, s.joker2Index);
      MJHuDetail::PushMeld(&next, MJ_MELD_SEQUENCE, tiles[0], tiles[1], tiles[2], 0);
      const int32_t result = SearchWin(s, next, pairMade);
      restore(t);
      s.real += 3 - n;
      for (int32_t u : g)
        if (u) ++s.counts[u];
      return result;
    };
    for (const auto& g : kRealGroups)
      if (done(honour(g))) return r;
    for (const auto& g : kWildGroups)
      if (done(honour(g))) return r;
  }
  return fail();
}
