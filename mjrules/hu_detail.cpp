/*
 * Reads back and combines win records. The counting functions walk only the entries UsedMelds
 * admits, so a stored count outside 0 to 8 cannot lead them past the array. CountCheckedMelds
 * hands joker-holding entries to MJ_CheckMeld, which drops the joker signs and judges the bare
 * faces. MergeTileCounts joins the flags and values of two records.
 */
#include "mjrules/hu_detail.h"

#include <climits>

#include "mjrules/claim_tests.h"
#include "mjrules/joker_pools.h"
#include "mjrules/tile_codes.h"

namespace {

bool HoldsJoker(const MJHuMeld& meld) {
  for (int32_t t : meld.nTiles) {
    if (t < 0) return true;
  }
  return false;
}

int32_t WrappingAdd(int32_t a, int32_t b) {
  // Signed overflow is undefined in C++, so the addition is done unsigned: INT32_MAX + 1 comes out
  // as INT32_MIN.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

int32_t MJHuDetail::CountGangs(const MJHuDetail* detail) {
  if (!detail) return 0;
  int32_t gangs = 0;
  for (int32_t m = 0; m < MJHuDetail::UsedMelds(detail); ++m) {
    if (detail->melds[m].nKind == MJ_MELD_GANG) ++gangs;
  }
  return gangs;
}

int32_t MJHuDetail::CountJokerEntries(const MJHuDetail* detail) {
  if (!detail) return 0;
  int32_t jokers = 0;
  for (int32_t m = 0; m < MJHuDetail::UsedMelds(detail); ++m) {
    for (int32_t t : detail->melds[m].nTiles) {
      if (t < 0) ++jokers;
    }
  }
  return jokers;
}

// An answer of 0 has two meanings: a joker entry failed, or no entry holds a joker. One failure
// discards the successes counted before it.
int32_t MJHuDetail::CountCheckedMelds(const MJHuDetail* detail, int32_t joker1, int32_t joker2,
                                      DWORD flags) {
  if (!detail) return 0;
  int32_t checked = 0;
  for (int32_t m = 0; m < MJHuDetail::UsedMelds(detail); ++m) {
    if (!HoldsJoker(detail->melds[m])) continue;
    if (!MJ_CheckMeld(&detail->melds[m], joker1, joker2, flags)) return 0;
    ++checked;
  }
  return checked;
}

int32_t MJ_CheckMeld(const MJHuMeld* entry, int32_t joker1, int32_t joker2, DWORD flags) {
  if (!entry) return 0;
  int32_t t[4];
  for (int k = 0; k < 4; ++k) {
    const int32_t v = entry->nTiles[k];
    // INT32_MIN has no positive counterpart, so it becomes 0 instead of overflowing on negation.
    t[k] = v >= 0 ? v : (v == INT32_MIN ? 0 : -v);
  }
  switch (entry->nKind) {
    case MJ_MELD_SEQUENCE: {
      int32_t counts[MJ_COUNTER_COUNT] = {};
      for (int k = 0; k < 3; ++k) {
        if (MJ_IsCounterIndex(t[k])) ++counts[t[k]];
      }
      return MJ_CanChiIndex(counts, t[0], joker1, joker2, flags) ? 1 : 0;
    }
    case MJ_MELD_TRIPLET:
      // Entries {5, 5, -5} read as 5, 5, 5 and pass; {5, 5, -31} read as 5, 5, 31 and fail.
      return (t[0] == t[1] && t[1] == t[2]) ? 1 : 0;
    case MJ_MELD_PAIR:
      return t[0] == t[1] ? 1 : 0;
    case MJ_MELD_GANG:
      return (t[0] == t[1] && t[1] == t[2] && t[2] == t[3]) ? 1 : 0;
    default:
      return 0;
  }
}

void MergeTileCounts(MJHuDetail* destination, const MJHuDetail* source) {
  if (!destination || !source) return;
  for (int k = 0; k < 4; ++k) destination->dwFlags[k] |= source->dwFlags[k];
  for (int k = 0; k < MJ_HU_VALUE_COUNT; ++k) {
    // Wrapping sums: a stored record may hold anything.
    destination->nValues[k] = WrappingAdd(destination->nValues[k], source->nValues[k]);
    destination->nValues2[k] = WrappingAdd(destination->nValues2[k], source->nValues2[k]);
  }
}
