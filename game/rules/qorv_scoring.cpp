// The twelve scoring items: which decomposition a win keeps, and the items
// a win earns beyond the basic one.
#include <algorithm>
#include <cstdlib>

#include "game/rules/qorv_table_rule.h"
#include "game/rules/win_feasibility.h"

namespace {
constexpr int32_t kWin = 8;
constexpr int32_t kMaskPengs = 1;
constexpr int32_t kMaskGangs = 2;
constexpr int32_t kMaskChis = 4;

int32_t Multiplier(int32_t item) { return int32_t(HuTypeMultiplier(item)); }
}  // namespace

// The win search takes the winning tile apart from the hand. A drawn tile is already in the
// counters, so one copy is taken out: three held with the draw become two plus the tile. A discard
// is not in them and nothing is removed.
bool CQorvTableRule::PrepareCounters(int32_t chair, int32_t tile, int32_t kind, Counters& counts) const {
  if (!InChairs(chair) || !IsTileId(tile)) return false;
  counts = nTileCounters[chair];
  const int32_t index = TileIndex(tile);
  if ((kind & kHuSelfDrawn) && MJ_IsCounterIndex(index) && counts[index] > 0) {
    --counts[index];
    return true;
  }
  // No win on a wild tile that is not the chair's own draw.
  return !IsWildTile(tile);
}

int32_t CQorvTableRule::CheckHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) {
  return CheckHuWithJokers(chair, tile, detail, kind);
}

// A yes or no answer, 8 or 0. The detail gets what the search writes, without the items that
// SetHuDetailFlags adds.
int32_t CQorvTableRule::CheckHuWithJokers(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) {
  Counters counts;
  if (!detail || !PrepareCounters(chair, tile, kind, counts)) return 0;
  // The answer is ignored, so this call matters only for what it may write into detail; the body
  // below writes nothing.
  CheckSpecialHu(chair, tile, detail, kind);
  return CanWin(counts.data(), tile, nJokerId, nJokerId2, dwRuleFlags, dwHuCheckFlags, detail, kind,
                chair) > 0
             ? kWin
             : 0;
}

int32_t CQorvTableRule::CheckSpecialHu(int32_t, int32_t, MJHuDetail*, int32_t) { return 0; }

// The winning decomposition into a scratch detail, scored and copied into
// `detail`; answers whether the hand wins.
int32_t CQorvTableRule::ScoreInto(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind,
                                  const Counters& counts) {
  // Working on a scratch copy leaves the caller's detail as it was when the hand does not win. On
  // a win the whole struct is replaced.
  MJHuDetail scratch{};
  if (CanWin(counts.data(), tile, nJokerId, nJokerId2, dwRuleFlags, dwHuCheckFlags, &scratch, kind,
             chair) <= 0)
    return 0;
  MergeTileCounts(&scratch, detail);
  if (ScoreHuTypes(chair, tile, &scratch, kind) > 0) *detail = scratch;
  return 1;
}

// The caller must pass a cleared detail. When the hand does not win, ScoreInto leaves the values
// alone, and a leftover basic item would make SetHuDetailFlags and the sum treat it as a win.
int32_t CQorvTableRule::EvaluateHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) {
  Counters counts;
  if (!detail || !PrepareCounters(chair, tile, kind, counts)) return 0;
  detail->dwFlags[0] = DWORD(kind) & (kHuOnDiscard | kHuSelfDrawn | kHuRobGang);
  ScoreInto(chair, tile, detail, kind, counts);
  SetHuDetailFlags(chair, tile, detail, kind);
  // Items are added, not multiplied: a basic 1 with two items of 2 gives 5.
  return SumPositive(detail, MJ_HU_VALUE_COUNT);
}

// Asks whether the hand would win with one more tile. The counters are used as they stand, even
// for the self-drawn kind, so the tile must not be among them yet. The sum covers only what
// ScoreHuTypes writes, since SetHuDetailFlags is not run.
int32_t CQorvTableRule::CanWinOnTile(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) {
  if (!detail || !InChairs(chair) || !IsTileId(tile) || IsWildTile(tile)) return 0;
  detail->dwFlags[0] = (kind & kHuSelfDrawn) ? DWORD(kHuSelfDrawn) : 0;
  ScoreInto(chair, tile, detail, kind, nTileCounters[chair]);
  return SumPositive(detail, MJ_HU_VALUE_COUNT);
}

int32_t CQorvTableRule::GetHuResult(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) {
  if (kind == kHuRobGang) {
    MJHuDetail scratch{};
    // The trial as a self-drawn win is what brings out the wild pair item; a hand that would win
    // by that pair may not rob a kong.
    if (CanWinOnTile(chair, tile, &scratch, kHuSelfDrawn) > 0 && scratch.nValues[kItemJokerPair] != 0)
      return 0;
  }
  return EvaluateHu(chair, tile, detail, kind);
}

// The win search counts on this: only a self-drawn win whose pair is the
// wild pair scores above 1, and only the item values are written.
int32_t CQorvTableRule::ScoreHuTypes(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) {
  // The answer is a rank, 2 over 1, and not the hand's value, which SumPositive forms later from
  // nValues.
  if (!detail) return 0;
  detail->nValues[kItemBasic] = Multiplier(kItemBasic);
  if ((kind & kHuSelfDrawn) && HasWildPairWithTile(chair, tile, detail)) {
    detail->nValues[kItemJokerPair] = Multiplier(kItemJokerPair);
    return 2;
  }
  return 1;
}

int32_t CQorvTableRule::HasWildPairWithTile(int32_t, int32_t tile, const MJHuDetail* detail) const {
  const int32_t wild = JokerIndex();
  const int32_t index = TileIndex(tile);
  if (!detail || wild < 0) return 0;
  // The clamp keeps the loop inside the melds array whatever count the detail carries.
  const int32_t n = std::clamp(detail->nMeldCount, 0, MJ_HU_MELD_CAPACITY);
  for (int32_t m = 0; m < n; ++m) {
    if (IsWildPairMeld(detail->melds[m], index, wild)) return kWin;
  }
  return 0;
}

// Runs after ScoreInto, because the basic item it tests is written there. Each check that succeeds
// adds its own item, so several can stand together.
int32_t CQorvTableRule::SetHuDetailFlags(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) {
  // Only a win earns items: a hand the search could not complete gets none.
  if (!detail || detail->nValues[kItemBasic] == 0) return 0;
  if (kind & kHuRobGang) detail->nValues[kItemRobGang] = Multiplier(kItemRobGang);
  if (IsHeavenlyHu(chair, tile, detail)) {
    // The heavenly item replaces the wild pair rather than joining it: a basic 1 and one item of 2
    // stay at 3 instead of reaching 5.
    detail->nValues[kItemJokerPair] = 0;
    detail->nValues[kItemHeavenly] = Multiplier(kItemHeavenly);
  } else if (IsEarthlyHu(chair, tile, detail)) {
    detail->nValues[kItemEarthly] = Multiplier(kItemEarthly);
  }
  if (CheckThreeJokersHu(chair, tile, detail, kind))
    detail->nValues[kItemThreeJokers] = Multiplier(kItemThreeJokers);
  if (CheckSingleWaitHu(chair, tile, detail, kind))
    detail->nValues[kItemSingleWait] = Multiplier(kItemSingleWait);
  if (CheckNoJokerHu(chair, tile, detail, kind)) detail->nValues[kItemNoJoker] = Multiplier(kItemNoJoker);
  return 1;
}

// Neither kPnGangs nor nDraws is looked at here. IsHeavenlyHu tests the former itself, and
// IsEarthlyHu and CanClaimHu test the latter.
bool CQorvTableRule::HasActed(int32_t chair) const {
  const auto& m = melds_[chair];
  return !m[kPengs].empty() || !m[kChis].empty() || !m[kMnGangs].empty() || !m[kAnGangs].empty() ||
         !thrown_[chair].empty() || !flowers_[chair].empty();
}

int32_t CQorvTableRule::IsHeavenlyHu(int32_t chair, int32_t, MJHuDetail* detail) {
  // Only the banker wins before anyone has acted.
  if (!detail || !InChairs(chair) || chair != nBanker) return 0;
  // One meld, throw or flower by any chair is enough to rule the win out, not just one by the
  // banker.
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (HasActed(c) || !melds_[c][kPnGangs].empty()) return 0;
  detail->dwFlags[0] |= kHuFlagHeavenly;
  return 1;
}

// These are the same conditions under which CanClaimHu lets a hand with more than one tile claim;
// the two need to change together, or such a win is offered without its item.
int32_t CQorvTableRule::IsEarthlyHu(int32_t chair, int32_t tile, MJHuDetail* detail) {
  if (!detail || !InChairs(chair) || chair == nBanker || !InChairs(nBanker)) return 0;
  if (HasActed(chair) || nDraws[chair] != 0) return 0;
  const IdList& bankerThrown = thrown_[nBanker];
  if (bankerThrown.size() != 1 || bankerThrown[0] != tile) return 0;
  detail->dwFlags[0] |= kHuFlagEarthly;
  return 1;
}

int32_t CQorvTableRule::CheckNoJokerHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) {
  if (!detail || !(dwRuleFlags & MJ_RULE_JOKERS) || detail->nValues[kItemBasic] == 0) return 0;
  Counters counts;
  if (!PrepareCounters(chair, tile, kind, counts)) return 0;
  int32_t second = 0;
  // Both joker kinds are added up, so one of either is enough to lose the item.
  if (MJ_CountJokers(counts.data(), nJokerId, nJokerId2, dwRuleFlags, &second) + second != 0) return 0;
  // PrepareCounters has taken a self-drawn tile out of the counts, so a drawn wild has to be
  // caught separately.
  if (IsWildTile(tile)) return 0;
  detail->dwFlags[0] |= kHuFlagNoJoker;
  return 1;
}

// A concealed kong does not spoil this; a peng, a chi or a kong listed under kMnGangs does.
int32_t CQorvTableRule::CheckConcealedHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t kind) {
  if (!detail || !InChairs(chair) || !(kind & kHuSelfDrawn)) return 0;
  const auto& m = melds_[chair];
  if (!m[kPengs].empty() || !m[kChis].empty() || !m[kMnGangs].empty()) return 0;
  detail->dwFlags[0] |= kHuFlagConcealed;
  return 1;
}

// Applies to a discard win with one tile left in hand, and a concealed kong rules it out.
int32_t CQorvTableRule::CheckSingleTileHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t kind) {
  if (!detail || !InChairs(chair) || !(kind & kHuOnDiscard)) return 0;
  if (CountHandTiles(chair) != 1 || !melds_[chair][kAnGangs].empty()) return 0;
  detail->dwFlags[0] |= kHuFlagSingleTile;
  return 1;
}

int32_t CQorvTableRule::SumPositive(const MJHuDetail* detail, int32_t n) {
  if (!detail) return 0;
  int32_t sum = 0;
  for (int32_t k = 0; k < std::clamp(n, 0, MJ_HU_VALUE_COUNT); ++k)
    if (detail->nValues[k] > 0) sum += detail->nValues[k];
  return sum;
}

// Kongs added by AppendMelds are stored as triplets and so are not counted here.
int32_t CQorvTableRule::CountMeldsKind8(const MJHuDetail* detail) {
  if (!detail) return 0;
  int32_t n = 0;
  for (int32_t m = 0; m < std::clamp(detail->nMeldCount, 0, MJ_HU_MELD_CAPACITY); ++m)
    n += detail->melds[m].nKind == MJ_MELD_GANG;
  return n;
}

void CQorvTableRule::SortAscending(int32_t* values, int32_t n) {
  if (values && n > 1) std::sort(values, values + n);
}

// Sequences match in any tile order, so 4, 5, 3 equals 3, 4, 5. For triplets, pairs and kongs the
// first tile settles it; other kinds never match.
int32_t CQorvTableRule::IsSameMeld(int32_t kindA, int32_t a1, int32_t a2, int32_t a3, int32_t, int32_t,
                                   int32_t, int32_t kindB, int32_t b1, int32_t b2, int32_t b3, int32_t,
                                   int32_t, int32_t) {
  if (kindA != kindB || kindA < 1 || kindA > 8) return 0;
  if (kindA == MJ_MELD_SEQUENCE) {
    int32_t a[3] = {a1, a2, a3}, b[3] = {b1, b2, b3};
    SortAscending(a, 3);
    SortAscending(b, 3);
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  }
  if (kindA == MJ_MELD_TRIPLET || kindA == MJ_MELD_PAIR || kindA == MJ_MELD_GANG) return a1 == b1;
  return 0;
}

// The counters are overwritten with the hand first, then the melds chosen by mask are added on
// top.
int32_t CQorvTableRule::CountHandAndMeldTiles(int32_t chair, std::span<int32_t, kTileCounters> counters,
                                              int32_t mask) const {
  if (!InChairs(chair)) return 0;
  std::copy(nTileCounters[chair].begin(), nTileCounters[chair].end(), counters.begin());
  auto add = [&](const MeldList& list, int32_t tiles, bool pengStates) {
    for (const MJMeld& m : list)
      for (int32_t k = 0; k < tiles; ++k) {
        const int32_t id = m.nIds[k];
        if (!IsTileId(id)) break;
        const int32_t state = GetTileState(id);
        // A peng entry counts only while its tiles are in a peng state. Tiles listed under both
        // pengs and kongs would otherwise be added twice.
        if (pengStates && state != kTilePeng && state != kTileClaimedPeng) break;
        const int32_t index = TileIndex(id);
        if (MJ_IsCounterIndex(index)) ++counters[size_t(index)];
      }
  };
  if (mask & kMaskPengs) add(melds_[chair][kPengs], 3, true);
  if (mask & kMaskGangs)
    for (MeldKind kind : {kMnGangs, kAnGangs, kPnGangs}) add(melds_[chair][kind], 4, false);
  if (mask & kMaskChis) add(melds_[chair][kChis], 3, false);
  return 1;
}

// Adds to the melds already in detail. Kongs go in as triplets, since each fills one set of the
// hand, and a tile id outside the range becomes index 0.
int32_t CQorvTableRule::AppendMelds(int32_t chair, MJHuDetail* detail, int32_t mask) const {
  if (!detail || !InChairs(chair)) return 0;
  auto index = [&](int32_t id) { return IsTileId(id) ? TileIndex(id) : 0; };
  if (mask & kMaskGangs)
    for (MeldKind kind : {kAnGangs, kMnGangs, kPnGangs})
      for (const MJMeld& m : melds_[chair][kind]) {
        const int32_t i = index(m.nIds[0]);
        MJHuDetail::PushMeld(detail, MJ_MELD_TRIPLET, i, i, i, 0);
      }
  if (mask & kMaskPengs)
    for (const MJMeld& m : melds_[chair][kPengs]) {
      const int32_t state = GetTileState(m.nIds[0]);
      if (state != kTilePeng && state != kTileClaimedPeng) continue;
      const int32_t i = index(m.nIds[0]);
      MJHuDetail::PushMeld(detail, MJ_MELD_TRIPLET, i, i, i, 0);
    }
  if (mask & kMaskChis)
    for (const MJMeld& m : melds_[chair][kChis]) {
      int32_t t[3] = {index(m.nIds[0]), index(m.nIds[1]), index(m.nIds[2])};
      SortAscending(t, 3);
      MJHuDetail::PushMeld(detail, MJ_MELD_SEQUENCE, t[0], t[1], t[2], 0);
    }
  // This pass also covers melds that were in detail before the call, so all sequences end up in
  // ascending order.
  for (int32_t m = 0; m < std::clamp(detail->nMeldCount, 0, MJ_HU_MELD_CAPACITY); ++m)
    if (detail->melds[m].nKind == MJ_MELD_SEQUENCE) SortAscending(detail->melds[m].nTiles, 3);
  return detail->nMeldCount;
}

int32_t CQorvTableRule::EvaluateBestWait(int32_t chair, MJHuDetail* detail) {
  if (!detail || !InChairs(chair)) return 0;
  // A tile that cannot complete the hand is not evaluated: without a win
  // EvaluateHu answers 0 anyway.
  Counters hand = nTileCounters[chair];
  const int32_t wild = JokerIndex();
  int32_t wilds = 0;
  if ((dwRuleFlags & MJ_RULE_JOKERS) && MJ_IsCounterIndex(wild)) {
    // Wilds are counted apart and cleared in the copy, so that MinWildsToWin sees natural tiles
    // only and its answer can be compared with wilds.
    wilds = hand[size_t(wild)];
    hand[size_t(wild)] = 0;
  }
  // MinWildsToWin is called without honor sequences, so its bound is used only when the rules do
  // not allow them.
  const bool bounded = !(dwRuleFlags & MJ_RULE_HONOR_SEQUENCES);
  int32_t best = 0;
  bool seen[kTileCounters] = {};
  for (int32_t id = 0; id < nTileCount; ++id) {
    const int32_t index = TileIndex(id);
    // All copies of a kind give the same result, so only the first id of each index is tried.
    if (!MJ_IsCounterIndex(index) || seen[index]) continue;
    seen[index] = true;
    if (IsWildTile(id)) continue;  // no win on a wild tile that was not drawn
    if (bounded) {
      // The tile is added for the query and taken out again at once; hand must be unchanged for
      // the next candidate.
      ++hand[size_t(index)];
      const int32_t need = MinWildsToWin(hand.data(), false);
      --hand[size_t(index)];
      // Needing 2 wilds with 1 in hand skips the tile. An unknown answer proves nothing, so the
      // full evaluation decides.
      if (need != kWildsUnknown && need > wilds) continue;
    }
    MJHuDetail scratch{};
    const int32_t value = EvaluateHu(chair, id, &scratch, kHuOnDiscard);
    // The strict comparison keeps the first of equally good tiles, and detail stays untouched when
    // no tile wins.
    if (value > best) {
      best = value;
      *detail = scratch;
    }
  }
  return best;
}
