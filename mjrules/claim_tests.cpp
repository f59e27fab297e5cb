/*
 * Tests whether a hand allows a claim, working on counters by tile index. The result is 0 for no,
 * otherwise 1 for peng, 2 for either gang, 4 for chi and 16 for hua. The id-list forms count the
 * ids, run the counter test and list ids that make up the claim. Chi takes the longest path:
 * MJ_CanChi copies the counters, MJ_TakeJokers adds the tile and may take jokers out, and
 * MJ_CanChiIndex chooses the honor or suit test. Shapes, values and index classes come through the
 * pointers of MJTileCallbacks, which must be set by then.
 */
#include "mjrules/claim_tests.h"

#include <algorithm>
#include <cstring>

#include "mjrules/rule_flags.h"
#include "mjrules/tile_callbacks.h"
#include "mjrules/tile_codes.h"

namespace {

// Without MJ_RULE_JOKERS nothing is refused; with it, a joker can be claimed only under
// MJ_RULE_JOKER_CLAIMABLE.
bool JokerRefused(int32_t tile, int32_t joker1, int32_t joker2, DWORD flags) {
  return (flags & MJ_RULE_JOKERS) && MJ_IsJokerID(tile, joker1, joker2, flags) && !(flags & MJ_RULE_JOKER_CLAIMABLE);
}

int32_t TileCounter(const int32_t* counts, int32_t tile, DWORD flags) {
  if (tile < 0) return 0;
  return MJ_CounterAt(counts, MJ_CalcIndex(tile, flags));
}

void FillInvalidOut(int32_t* out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) out[i] = -1;
}

}  // namespace

int32_t MJ_CanPeng(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                   DWORD flags) {
  if (!counts || JokerRefused(tile, joker1, joker2, flags)) return 0;
  // The claimed tile is not among the counters, so two equal tiles in hand make the set of three.
  return TileCounter(counts, tile, flags) >= 2 ? 1 : 0;
}

int32_t MJ_CanMnGang(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                     DWORD flags) {
  if (!counts || JokerRefused(tile, joker1, joker2, flags)) return 0;
  return TileCounter(counts, tile, flags) >= 3 ? 2 : 0;
}

int32_t MJ_CanAnGang(const int32_t* counts, int32_t, int32_t joker1, int32_t joker2, DWORD flags,
                     int32_t* indexOut) {
  // Index 0 stands for "none", so the search starts at 1.
  if (indexOut) *indexOut = 0;
  if (!counts) return 0;
  const bool skipJokers = (flags & MJ_RULE_JOKERS) && !(flags & MJ_RULE_JOKER_CLAIMABLE);
  for (int32_t index = 1; index < MJ_COUNTER_COUNT; ++index) {
    // Exactly four are needed and the lowest index wins: with four each at 12 and 25, the result
    // names 12.
    if (counts[index] != 4) continue;
    if (skipJokers && MJTileCallbacks.pfnIsJokerIndex(index, joker1, joker2, flags)) continue;
    if (indexOut) *indexOut = index;
    return 2;
  }
  return 0;
}

int32_t MJ_CanHua(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                  DWORD flags) {
  if (!counts || tile < 0) return 0;
  const int32_t index = MJ_CalcIndex(tile, flags);
  if (!MJTileCallbacks.pfnIsFlowerIndex(index, joker1, joker2, flags)) return 0;
  // Unlike a peng, the flower must already be in the counters.
  return MJ_CounterAt(counts, index) >= 1 ? 16 : 0;
}

// Changes `counts` in place: adds the tile, empties the joker counters and moves the substitute's
// count. Returns the number of joker1 tiles; those of joker2 go to joker2CountOut. The tile is
// added first, so a tile that is itself joker1 is part of the returned number: two in hand and a
// third as the tile give 3.
int32_t MJ_TakeJokers(int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                      int32_t* tileIndexOut, DWORD flags, int32_t keepClaimableJokers,
                      int32_t* joker2CountOut) {
  if (!counts) return 0;
  const int32_t shape = MJTileCallbacks.pfnGetShape(tile, flags);
  const int32_t value = MJTileCallbacks.pfnGetValue(tile, flags);
  int32_t joker1Index = 0;
  int32_t joker2Index = 0;
  MJ_GetIndexPair(joker1, joker2, flags, &joker1Index, &joker2Index);

  if (tileIndexOut) *tileIndexOut = 0;
  if (shape != -1 && value != 0) {
    // Shape 2 with value 5 is index 25.
    const int32_t index = shape * 10 + value;
    if (MJ_IsCounterIndex(index)) {  // an unknown face is not counted
      MJ_AddToCounter(counts[index], 1);
      if (tileIndexOut) *tileIndexOut = index;
    }
  }
  if (joker2CountOut) *joker2CountOut = 0;
  int32_t taken = 0;
  // The tile has been added by now, so without jokers the caller still gets its index and counter.
  if (!(flags & MJ_RULE_JOKERS)) return 0;

  if (!((flags & MJ_RULE_JOKER_CLAIMABLE) && keepClaimableJokers)) {
    if (joker1 >= 0 && MJ_IsCounterIndex(joker1Index)) {
      taken = counts[joker1Index];
      counts[joker1Index] = 0;
    }
    // If both jokers share an index, the branch above has emptied it, so they are not counted
    // twice.
    if (joker2 >= 0 && MJ_IsCounterIndex(joker2Index)) {
      if (joker2CountOut) MJ_AddToCounter(*joker2CountOut, counts[joker2Index]);
      counts[joker2Index] = 0;
    }
  }
  if (flags & MJ_RULE_SUBSTITUTE) {
    // Tiles of the substitute face play as joker1's own face, so their count moves to joker1's
    // index. This must follow the taking of jokers, or the moved tiles would be counted as jokers.
    const int32_t substitute = MJ_GetSubstituteIndex(joker1, joker2, flags);
    if (MJ_IsCounterIndex(joker1Index) && MJ_IsCounterIndex(substitute)) {
      counts[joker1Index] = counts[substitute];
      counts[substitute] = 0;
    }
  }
  return taken;
}

int32_t MJ_HasSuitSequence(const int32_t* counts, int32_t index, int32_t, int32_t, DWORD) {
  if (!counts || !MJ_IsCounterIndex(index)) return 0;
  const int32_t v = index % 10;
  auto has = [&](int32_t k) { return MJ_CounterAt(counts, k) != 0; };
  // The three windows have the tile as low, middle and high end: index 14 tries 14-15-16, 13-14-15
  // and 12-13-14. The limits on v stop a run from crossing into the next suit, as 18-19-20 would.
  if (v <= 7 && has(index) && has(index + 1) && has(index + 2)) return 1;
  if (v >= 2 && v <= 8 && has(index - 1) && has(index) && has(index + 1)) return 1;
  if (v >= 3 && v <= 9 && has(index - 2) && has(index - 1) && has(index)) return 1;
  return 0;
}

int32_t MJ_HasHonorSequence(const int32_t* counts, int32_t index, int32_t, int32_t, DWORD flags) {
  if (!counts || !(flags & MJ_RULE_HONOR_SEQUENCES)) return 0;
  // Indexes 31 to 34 form one group; every other index is treated as part of 35 to 37, so the
  // caller must have made sure it is an honor.
  const bool wind = index >= 31 && index <= 34;
  const int32_t first = wind ? 31 : 35;
  const int32_t last = wind ? 34 : 37;
  int32_t others = 0;
  for (int32_t k = first; k <= last; ++k) {
    // Any two other faces of the group will do, in no order: index 32 with 31 and 34 held gives 1.
    // The tile's own counter is not needed, unlike in the suit test.
    if (k != index && counts[k] != 0) ++others;
  }
  return others >= 2 ? 1 : 0;
}

int32_t MJ_CanChiIndex(const int32_t* counts, int32_t index, int32_t joker1, int32_t joker2,
                       DWORD flags) {
  if (!counts) return 0;
  // MJ_TakeJokers has moved the substitute's count to joker1's index, so the tile's index has to
  // follow it there.
  if ((flags & MJ_RULE_SUBSTITUTE) && index == MJ_GetSubstituteIndex(joker1, joker2, flags)) {
    index = MJ_MakeIndex(MJTileCallbacks.pfnGetShape(joker1, flags),
                         MJTileCallbacks.pfnGetValue(joker1, flags));
  }
  if (MJTileCallbacks.pfnIsHonorIndex(index, joker1, joker2, flags)) {
    return (flags & MJ_RULE_HONOR_SEQUENCES) ? MJ_HasHonorSequence(counts, index, joker1, joker2, flags) : 0;
  }
  return MJ_HasSuitSequence(counts, index, joker1, joker2, flags);
}

int32_t MJ_CanChi(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                  DWORD flags) {
  if (!counts || (flags & MJ_RULE_NO_CHI)) return 0;
  if (JokerRefused(tile, joker1, joker2, flags)) return 0;
  if ((flags & MJ_RULE_HONOR_SEQUENCES) && (flags & MJ_RULE_SUBSTITUTE)) return 0;
  // Either of these flags without MJ_RULE_JOKERS rules chi out.
  if (!(flags & MJ_RULE_JOKERS) && (flags & (MJ_RULE_SUBSTITUTE | MJ_RULE_JOKER_CLAIMABLE))) return 0;
  // MJ_TakeJokers writes to the counters, so it works on a copy and the caller's hand stays as it
  // was.
  int32_t copy[MJ_COUNTER_COUNT];
  std::memcpy(copy, counts, sizeof copy);
  int32_t tileIndex = 0;
  int32_t joker2Count = 0;
  // Passing 1 leaves claimable jokers in the counters, where they can form a run as ordinary
  // tiles. Jokers that are taken out do not fill gaps, since their numbers go unused here.
  MJ_TakeJokers(copy, tile, joker1, joker2, &tileIndex, flags, 1, &joker2Count);
  if (tileIndex == 0) return 0;  // no tile to chi
  return MJ_CanChiIndex(copy, tileIndex, joker1, joker2, flags) ? 4 : 0;
}

// --- Id-list forms ---

namespace {

// The id-list form of a claim on a thrown tile: counts the ids, asks the
// counter test, and on success lists `take` ids of the tile's face.
template <typename CounterTest>
int32_t ClaimOnIds(const int32_t* ids, int32_t n, int32_t tile, int32_t joker1, int32_t joker2,
                   DWORD flags, int32_t* out, int32_t take, CounterTest test) {
  if (!ids || !out) return 0;
  n = std::max(n, 0);
  // `out` needs room for n entries; those not filled by the claim stay -1.
  FillInvalidOut(out, n);
  int32_t counts[MJ_COUNTER_COUNT] = {};
  MJ_CountTileIds(ids, n, counts, flags);
  const int32_t result = test(counts, tile, joker1, joker2, flags);
  if (result) MJ_CollectSameIndex(ids, n, tile, out, take, flags);
  return result;
}

}  // namespace

int32_t MJ_CanPengCards(const int32_t* ids, int32_t n, int32_t tile, int32_t joker1,
                        int32_t joker2, DWORD flags, int32_t* out) {
  return ClaimOnIds(ids, n, tile, joker1, joker2, flags, out, 2, MJ_CanPeng);
}

int32_t MJ_CanMnGangCards(const int32_t* ids, int32_t n, int32_t tile, int32_t joker1,
                          int32_t joker2, DWORD flags, int32_t* out) {
  return ClaimOnIds(ids, n, tile, joker1, joker2, flags, out, 3, MJ_CanMnGang);
}

int32_t MJ_CanAnGangCards(const int32_t* ids, int32_t n, int32_t tile, int32_t joker1,
                          int32_t joker2, DWORD flags, int32_t* out) {
  if (!ids || !out) return 0;
  n = std::max(n, 0);
  FillInvalidOut(out, n);
  int32_t counts[MJ_COUNTER_COUNT] = {};
  MJ_CountTileIds(ids, n, counts, flags);
  int32_t index = 0;
  const int32_t result = MJ_CanAnGang(counts, tile, joker1, joker2, flags, &index);
  // Collects by the index found, not by `tile`, which has no influence on this test.
  if (result) MJ_CollectByIndex(ids, n, index, out, 4, flags);
  return result;
}

int32_t MJ_CanAnGangAny(const int32_t* ids, int32_t n, int32_t joker1, int32_t joker2, DWORD flags,
                        int32_t* out) {
  return MJ_CanAnGangCards(ids, n, -1, joker1, joker2, flags, out);
}

int32_t MJ_CanChiCards(const int32_t* ids, int32_t n, int32_t tile, int32_t joker1, int32_t joker2,
                       DWORD flags, int32_t* out, int32_t outCapacity) {
  if (!ids || !out) return 0;
  n = std::max(n, 0);
  outCapacity = std::max(outCapacity, 0);
  FillInvalidOut(out, std::min(n, outCapacity));
  int32_t counts[MJ_COUNTER_COUNT] = {};
  MJ_CountTileIds(ids, n, counts, flags);
  // The whole hand is tested first, so the search over pairs runs only when a chi exists.
  const int32_t result = MJ_CanChi(counts, tile, joker1, joker2, flags);
  if (!result) return result;
  int32_t written = 0;
  for (int32_t a = 0; a + 1 < n; ++a) {
    if (ids[a] < 0) continue;
    for (int32_t b = a + 1; b < n; ++b) {
      if (ids[b] < 0) continue;
      // Each pair is tested as a hand of its own. With 13, 14 and 16 held and 15 thrown, 13-14 and
      // 14-16 are listed and 13-16 is not. Repeated faces give repeated pairs with different ids.
      int32_t pair[MJ_COUNTER_COUNT] = {};
      const int32_t two[2] = {ids[a], ids[b]};
      MJ_CountTileIds(two, 2, pair, flags);
      if (!MJ_CanChi(pair, tile, joker1, joker2, flags)) continue;
      // A full list still reports the claim; the pairs found so far are kept, and never half a
      // pair.
      if (written + 2 > outCapacity) return result;  // the caller's list is full
      out[written++] = ids[a];
      out[written++] = ids[b];
    }
  }
  return result;
}

int32_t MJ_CanChiCards(const int32_t* ids, int32_t n, int32_t tile, int32_t joker1, int32_t joker2,
                       DWORD flags, int32_t* out) {
  // The capacity is n entries, so a hand of 5 ids can list two pairs at most.
  return MJ_CanChiCards(ids, n, tile, joker1, joker2, flags, out, n);
}
