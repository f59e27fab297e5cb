// The win search with wild tiles: the hand is split into melds and a pair,
// lowest tile first, trying in a fixed order a wild tile as its own face,
// triplets, the pair and sequences. Wins on a discard or by robbing a kong
// keep the first decomposition found; a self-drawn win looks on for one
// whose pair is the drawn tile and a wild tile (靠响).
//
// The rules' own checks read the decomposition kept, so the order above is
// fixed; the search only skips what cannot change the answer: branches the
// wild tiles can no longer complete, and, while it looks for the wild pair,
// branches that can no longer make it. The decomposition being built is one
// record whose melds are pushed and popped.
#include <algorithm>
#include <array>
#include <cstring>

#include "game/rules/qorv_table_rule.h"
#include "game/rules/win_feasibility.h"

namespace {
constexpr int32_t kDepthGuard = 10000;
constexpr int32_t kWin = 8;
constexpr int32_t kFirstFlowerIndex = 40;

constexpr bool IsTileIndex(int32_t index) {
  return (index > 0 && index < 30 && index % 10 != 0) || (index >= 31 && index <= 37);
}

// Per counter, the bits that make a hand unmeldable: the sign for every
// counter, all bits where no tile may lie (flowers never win, indexes no
// tile has cannot be melded). One AND per counter, no branch.
constexpr std::array<uint32_t, kTileCounters> kUnmeldableBits = [] {
  std::array<uint32_t, kTileCounters> m{};
  for (int32_t i = 0; i < kTileCounters; ++i)
    m[size_t(i)] = i < kFirstFlowerIndex && IsTileIndex(i) ? 0x80000000u : 0xFFFFFFFFu;
  return m;
}();
// Decomposition records copied and cleared sixteen bytes at a time: the
// string instructions a whole-record copy compiles to take longer to start
// than the search step around them.
void CopyBytes(void* to, const void* from, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
  size_t k = 0;
  for (; k + 16 <= n; k += 16) std::memcpy(d + k, f + k, 16);
  std::memcpy(d + k, f + k, n - k);
}
void ClearBytes(void* to, size_t n) {
  auto* d = static_cast<unsigned char*>(to);
  size_t k = 0;
  for (; k + 16 <= n; k += 16) std::memset(d + k, 0, 16);
  std::memset(d + k, 0, n - k);
}
// Whether every counter off the tile indexes is empty.
bool NothingOffTheTiles(const int32_t* counts) {
  int32_t off = counts[0] | counts[10] | counts[20] | counts[30] | counts[38] | counts[39];
  for (int32_t i = kFirstFlowerIndex; i < kTileCounters; ++i) off |= counts[i];
  return off == 0;
}
}  // namespace

struct CQorvTableRule::SearchState {
  int32_t counts[kTileCounters];
  LayoutKeys keys;  // the counters' layout, read while `prune` holds
  int32_t pool1;
  int32_t pool2;
  int32_t joker1Index;
  int32_t joker2Index;
  DWORD ruleFlags;
  MJHuDetail current;  // the decomposition being built; unused entries stay zero
  MJHuDetail* best;
  int32_t bestScore;
  int32_t chair;
  int32_t tile;
  int32_t kind;
  int32_t target;
  // The highest score the search looks for: once found, it can stop,
  // because a later decomposition replaces the best only when it scores
  // more.
  int32_t ceiling;
  int32_t depth;
  bool stopped;  // the ceiling was reached: unwind without searching on
  bool prune;    // the wild-tile bound applies
  int32_t real;  // real tiles left in counts
  // The wild pair the scoring rewards: the winning tile's index with the
  // model's wild face, and whether the pair of this branch is one.
  int32_t pairIndex;
  int32_t wildFace;
  bool wildPairMade;
  bool wildPairOnly;  // only branches that can still make the wild pair

  // False when the wild tiles left can no longer complete the hand (with
  // `pairMade`, melds only).
  bool Completable(bool pairMade, int32_t spending = 0) const {
    return !prune || keys.WithinReach(pairMade, pool1 + pool2 - spending);
  }
  void Take(int32_t index) {
    --counts[index];
    --real;
    keys.Take(index);
  }
  void Give(int32_t index) {
    ++counts[index];
    ++real;
    keys.Give(index);
  }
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
  // The usual hand lies on the tile indexes, each counter within 0..4: the
  // layout keys take it and count it. Any other is read counter by counter.
  const bool layoutFits = s.keys.Build(s.counts, &s.real) && NothingOffTheTiles(s.counts);
  if (!layoutFits) {
    uint32_t unmeldable = 0;
    int64_t real = 0;
    for (int32_t i = 0; i < kTileCounters; ++i) {
      unmeldable |= uint32_t(s.counts[i]) & kUnmeldableBits[size_t(i)];
      real += s.counts[i];
    }
    // Each step takes at most three real tiles: more than the depth guard
    // allows can never be melded.
    if (unmeldable || real > 3 * int64_t{kDepthGuard}) return 0;
    s.real = int32_t(real);
  }
  // The bound holds for melds without honour sequences, while every
  // counter a wild tile may play stays a tile's within 0..4.
  auto facesFit = [](int32_t pool, int32_t index) { return pool == 0 || (pool <= 4 && IsTileIndex(index)); };
  s.prune = !(ruleFlags & MJ_RULE_HONOR_SEQUENCES) && facesFit(s.pool1, s.joker1Index) &&
            facesFit(s.pool2, s.joker2Index) && layoutFits;
  if (s.prune && s.keys.MinWildsToWin(false) > s.pool1 + s.pool2) {
    // No decomposition at all: what the search would answer, at once.
    ClearBytes(detail->nValues, sizeof detail->nValues);
    return 0;
  }
  s.ruleFlags = ruleFlags;
  ClearBytes(&s.current, sizeof s.current);
  s.best = detail;
  s.bestScore = 0;
  s.chair = chair;
  s.tile = tile;
  s.kind = kind;
  s.target = nTargetScore;
  s.pairIndex = ruleFlags == dwRuleFlags ? tileIndex : TileIndex(tile);
  // The model's wild face, read again only when it is not the wild tile
  // named here.
  s.wildFace = joker1 == nJokerId && ruleFlags == dwRuleFlags && IsTileIndex(s.joker1Index) ? s.joker1Index
                                                                                             : JokerIndex();
  s.wildPairMade = false;
  auto search = [&](int32_t ceiling, bool wildPairOnly) {
    s.ceiling = ceiling;
    s.wildPairOnly = wildPairOnly;
    s.bestScore = 0;
    s.depth = 0;
    s.stopped = false;
    return SearchWin(s, 0, 1);
  };
  // A self-drawn win keeps the first decomposition with the wild pair when
  // there is one, else the first of all: look for the former walking only
  // branches that can still make it, then for any win.
  if ((kind & kHuSelfDrawn) && WildPairPossible(s) && CanStillMakeWildPair(s, false)) {
    if (search(2, true) == kWin) return kWin;
  }
  if (s.bestScore < 2 && search(1, false) == kWin) return kWin;
  // The search is over: the best decomposition keeps its melds, its item
  // values are cleared, and the best score is the answer.
  ClearBytes(detail->nValues, sizeof detail->nValues);
  return s.bestScore;
}

// Whether any decomposition can hold the wild pair: a pair the search
// records is the tile's index twice, that index and a named wild tile, or
// two wild tiles.
bool CQorvTableRule::WildPairPossible(const SearchState& s) {
  if (s.wildFace < 0) return false;
  if (s.pairIndex <= 0) return true;  // not a tile's index: search as is
  return s.pairIndex == s.wildFace || s.wildFace == s.joker1Index || s.wildFace == s.joker2Index;
}

// False when this branch can no longer make the wild pair (never false
// when it can).
bool CQorvTableRule::CanStillMakeWildPair(const SearchState& s, bool pairMade) {
  if (pairMade) return s.wildPairMade;
  const int32_t p = s.pairIndex;
  if (p <= 0 || p >= kTileCounters) return true;
  // With no real tile left only wild tiles pair up.
  if (s.real == 0) return false;
  const bool playsP = (p == s.joker1Index && s.pool1 > 0) || (p == s.joker2Index && s.pool2 > 0);
  if (s.counts[p] == 0 && !playsP) return false;
  const int32_t wilds = s.pool1 + s.pool2;
  if (p == s.wildFace) {
    // The drawn tile is the wild face: the pair is two of that face, held
    // (a wild tile playing its face is held) or a wild tile of that face
    // standing in, at least one of them held. The rest must become melds
    // with the wild tiles the pair leaves.
    if (!s.prune) return true;
    const int32_t ownPool = (p == s.joker1Index ? s.pool1 : 0) + (p == s.joker2Index ? s.pool2 : 0);
    for (int32_t held = std::min(s.counts[p], 2); held >= 0; --held) {
      const int32_t fromPool = 2 - held;
      if (fromPool <= ownPool && s.keys.MinWildsWithout(p, held) + fromPool <= wilds) return true;
    }
    return false;
  }
  // The pair takes one of the tile's index and one wild tile; the rest
  // must become melds with the wild tiles left.
  if (wilds == 0) return false;
  return !s.prune || s.counts[p] == 0 || s.keys.MinWildsWithout(p) + 1 <= wilds;
}

int32_t CQorvTableRule::SearchWin(SearchState& s, int32_t pairMade, int32_t from) {
  if (s.depth > kDepthGuard) return 0;
  ++s.depth;
  auto fail = [&]() -> int32_t {
    --s.depth;
    return 0;
  };
  const int32_t wilds = s.pool1 + s.pool2;
  // (Every branch is entered only when the wild tiles can still complete
  // it: the callers ask, before recording a meld for it.)
  if (s.wildPairOnly && !CanStillMakeWildPair(s, pairMade != 0)) return fail();

  // Takes n wild tiles from the smaller pool first; answers how many came
  // from each pool and restores them when `Restore` runs.
  struct Taken {
    int32_t saved1, saved2, from1, from2;
  };
  auto take = [&](int32_t n) {
    Taken t{s.pool1, s.pool2, 0, 0};
    if (n == 0) return t;
    MJ_DrawFromTwoCounts(&t.saved1, &t.saved2, &s.pool1, &s.pool2, n);
    t.from1 = t.saved1 - s.pool1;
    t.from2 = t.saved2 - s.pool2;
    return t;
  };
  auto restore = [&](const Taken& t) { MJ_SetTwoValues(t.saved1, t.saved2, &s.pool1, &s.pool2); };
  // Records a meld on the decomposition, searches on and takes the meld
  // back (a full list records nothing, as before).
  auto recurse = [&](auto&& addMeld, int32_t pair) {
    MJHuDetail& d = s.current;
    const int32_t before = d.nMeldCount;
    addMeld(d);
    const bool pushed = d.nMeldCount > before;
    const bool wildPair = pushed && pair && !pairMade && IsWildPairMeld(d.melds[before], s.pairIndex, s.wildFace);
    if (wildPair) s.wildPairMade = true;
    const int32_t r = SearchWin(s, pair, from);
    if (wildPair) s.wildPairMade = false;
    if (pushed) d.melds[--d.nMeldCount] = MJHuMeld{};
    return r;
  };

  if (s.real == 0) {
    if (wilds == 0 && pairMade) {
      const int32_t score = ScoreHuTypes(s.chair, s.tile, &s.current, s.kind);
      if (score > s.bestScore) {
        s.bestScore = score;
        CopyBytes(s.best, &s.current, sizeof s.current);
      }
      ClearBytes(s.current.nValues, sizeof s.current.nValues);
      if (score >= s.target) return kWin;
      // Nothing later can replace a decomposition at the ceiling.
      if (score >= s.ceiling) s.stopped = true;
      return fail();
    }
    if (wilds >= 3 && s.Completable(pairMade != 0, 3)) {
      const Taken t = take(3);
      const int32_t r = recurse([&](MJHuDetail& d) {
        MJHuDetail::AddJokerMeld(&d, MJ_MELD_TRIPLET, t.from1, t.from2, s.joker1Index, s.joker2Index);
      }, pairMade);
      restore(t);
      if (r || s.stopped) return r;
    }
    if (!pairMade && s.pool1 + s.pool2 >= 2 && s.Completable(true, 2)) {
      const Taken t = take(2);
      const int32_t r = recurse([&](MJHuDetail& d) {
        MJHuDetail::AddJokerMeld(&d, MJ_MELD_PAIR, t.from1, t.from2, s.joker1Index, s.joker2Index);
      }, 1);
      restore(t);
      if (r || s.stopped) return r;
    }
    return fail();
  }

  // A wild tile plays its own face: one of pool 1, then one of pool 2.
  auto playsFace = [&](int32_t& pool, int32_t index) {
    s.Give(index);
    --pool;
    const int32_t r = s.Completable(pairMade != 0) ? SearchWin(s, pairMade, std::clamp(index, 1, from)) : 0;
    ++pool;
    s.Take(index);
    return r;
  };
  if (s.pool1 > 0 && MJ_IsCounterIndex(s.joker1Index)) {
    const int32_t r = playsFace(s.pool1, s.joker1Index);
    if (r || s.stopped) return r;
  }
  if (s.pool2 > 0 && MJ_IsCounterIndex(s.joker2Index)) {
    const int32_t r = playsFace(s.pool2, s.joker2Index);
    if (r || s.stopped) return r;
  }

  // No tile lies below `from`, and one lies at or above it (real tiles
  // remain); every meld below takes tiles from i up.
  int32_t i = from;
  while (s.counts[i] == 0) ++i;
  from = i;

  // Takes `real` tiles of the given indexes and `n` wild tiles, records the
  // meld and searches on.
  auto meld = [&](int32_t kind, std::initializer_list<int32_t> used, int32_t n, int32_t place,
                  int32_t shape, int32_t pair) {
    for (int32_t u : used) s.Take(u);
    if (!s.Completable(pair != 0, n)) {
      for (int32_t u : used) s.Give(u);
      return 0;
    }
    const Taken t = take(n);
    const int32_t r = recurse([&](MJHuDetail& d) {
      MJHuDetail::AddMeld(&d, kind, i, t.from1, t.from2, s.joker1Index, s.joker2Index, place, shape);
    }, pair);
    restore(t);
    for (int32_t u : used) s.Give(u);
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
        if (u) s.Take(u);
      const Taken t = take(n);
      const int32_t result = recurse([&](MJHuDetail& d) {
        int32_t tiles[3];
        int32_t from1 = t.from1, from2 = t.from2;
        for (int32_t k = 0; k < 3; ++k)
          tiles[k] = g[k] ? g[k] : -MJ_TakeFromSmaller(&from1, &from2, s.joker1Index, s.joker2Index);
        MJHuDetail::PushMeld(&d, MJ_MELD_SEQUENCE, tiles[0], tiles[1], tiles[2], 0);
      }, pairMade);
      restore(t);
      for (int32_t u : g)
        if (u) s.Give(u);
      return result;
    };
    for (const auto& g : kRealGroups)
      if (done(honour(g))) return r;
    for (const auto& g : kWildGroups)
      if (done(honour(g))) return r;
  }
  return fail();
}
