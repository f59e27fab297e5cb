/*
 * Recognises special hands straight from the tile counters and the two joker pools, without
 * searching for sets. The base tests check their enabling bit first and write to the MJHuDetail
 * only after the last check has passed, so a refused hand leaves no entry behind. The Ex forms
 * rely on that: WithSubstituteReading may run the same base test twice with the same detail.
 */
#include "mjrules/irregular_hands.h"

#include <cstring>

#include "mjrules/joker_pools.h"
#include "mjrules/rule_flags.h"
#include "mjrules/tile_callbacks.h"
#include "mjrules/tile_codes.h"

namespace {

using Counters = int32_t[MJ_COUNTER_COUNT];

int32_t PoolSize(int32_t pool) { return pool > 0 ? pool : 0; }

// Sums in 64 bits so that large counters cannot overflow. Index 0 stands for no tile and is left
// out.
int64_t Total(const int32_t* counts, int32_t pool1, int32_t pool2) {
  int64_t total = int64_t{PoolSize(pool1)} + PoolSize(pool2);
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) total += counts[i];
  return total;
}

bool IsHonor(int32_t index, int32_t joker1Index, int32_t joker2Index, DWORD flags) {
  // The honour callback is asked with the jokers as tile ids.
  return MJTileCallbacks.pfnIsHonorIndex(index, MJ_FindIDByIndex(joker1Index, flags),
                                         MJ_FindIDByIndex(joker2Index, flags), flags) != 0;
}

void PushMarker(MJHuDetail* detail, int32_t kind) {
  if (detail) MJHuDetail::PushMeld(detail, kind, 0, 0, 0, 0);
}

using BaseTest = int32_t (*)(const int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t, DWORD,
                             DWORD, MJHuDetail*);

// Runs the base test on the hand as it stands, then moves a lone tile at joker 1's face to the
// substitute's face and tests again. With one tile each at 31 to 36, one at joker 1's face 5 and
// no jokers, seven honours first fails at 37; if the callback names 37 as substitute, the second
// reading passes.
int32_t WithSubstituteReading(BaseTest test, DWORD bit, const int32_t* counts,
                              int32_t joker1Count, int32_t joker2Count, int32_t joker1Index,
                              int32_t joker2Index, int32_t tileIndex, DWORD flags,
                              DWORD specialFlags, MJHuDetail* detail) {
  if (!(specialFlags & bit)) return 0;  // both readings would refuse
  Counters copy;
  std::memcpy(copy, counts, sizeof copy);
  if (test(copy, joker1Count, joker2Count, joker1Index, joker2Index, tileIndex, flags,
           specialFlags, detail))
    return 8;
  if (!(flags & MJ_RULE_SUBSTITUTE) || MJ_CounterAt(copy, joker1Index) != 1) return 0;
  const int32_t substitute =
      MJTileCallbacks.pfnGetSubstituteIndex(joker1Index, joker2Index, flags);
  // The callback's answer is about to index the copy, so a value outside the counters must be
  // refused first.
  if (!MJ_IsCounterIndex(substitute)) return 0;
  copy[substitute] = 1;
  copy[joker1Index] = 0;
  return test(copy, joker1Count, joker2Count, joker1Index, joker2Index, tileIndex, flags,
              specialFlags, detail)
             ? 8
             : 0;
}

}  // namespace

// A face held once or three times needs one joker to become even. For counts up to 4 the even
// total leaves an even number of jokers over, which pair among themselves and get no entry. Five
// natural pairs, two single tiles and two jokers make 14: odd is 2 and the pools cover it.
int32_t MJ_CheckSevenPairs(const int32_t* counts, int32_t joker1Count, int32_t joker2Count,
                           int32_t joker1Index, int32_t joker2Index, int32_t, DWORD,
                           DWORD specialFlags, MJHuDetail* detail) {
  if (!counts || !(specialFlags & MJ_SPECIAL_SEVEN_PAIRS)) return 0;
  int32_t pool1 = PoolSize(joker1Count), pool2 = PoolSize(joker2Count);
  const int64_t total = Total(counts, pool1, pool2);
  if (total != 12 && total != 14) return 0;
  int32_t odd = 0;
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    if (counts[i] == 1 || counts[i] == 3) ++odd;
  }
  // Enough jokers for every odd face are assured here, so the draws below cannot come up short
  // after entries have been written.
  if (int64_t{pool1} + pool2 < odd) return 0;
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    const int32_t n = counts[i];
    if (n < 1 || n > 4) continue;
    int32_t from1 = 0, from2 = 0;
    if (n == 1 || n == 3) {
      int32_t saved1 = 0, saved2 = 0;
      MJ_DrawFromTwoCounts(&saved1, &saved2, &pool1, &pool2, 1);
      // The draw saves both pools before taking, so the differences show which pool gave the
      // joker. Pools 2 and 1 become 2 and 0, giving from1 = 0 and from2 = 1, and AddMeld then
      // names joker 2.
      from1 = saved1 - pool1;
      from2 = saved2 - pool2;
    }
    // Three or four of a face become one gang entry, though they fill two of the seven pairs.
    const int32_t kind = n <= 2 ? MJ_MELD_PAIR : MJ_MELD_GANG;
    if (detail)
      MJHuDetail::AddMeld(detail, kind, i, from1, from2, joker1Index, joker2Index, 0, 0);
  }
  return 8;
}

int32_t MJ_CheckAllSeparated(const int32_t* counts, int32_t joker1Count, int32_t joker2Count,
                             int32_t joker1Index, int32_t joker2Index, int32_t, DWORD flags,
                             DWORD specialFlags, MJHuDetail* detail) {
  if (!counts || !(specialFlags & MJ_SPECIAL_ALL_SEPARATED)) return 0;
  // Jokers count towards the 14 tiles but are not tied to a face, so they cannot break the
  // separation.
  if (Total(counts, joker1Count, joker2Count) != 14) return 0;
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    if (counts[i] > 1) return 0;
  }
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    // Only higher neighbours are looked at, since a lower one was checked on its own turn: 3 and 5
    // fail at 3, while 1, 4 and 7 pass. Value 9 is skipped because 9 + 2 is 11, the next suit's 1.
    // Honours may stand side by side.
    if (counts[i] <= 0 || i % 10 == 9 || IsHonor(i, joker1Index, joker2Index, flags)) continue;
    if (MJ_CounterAt(counts, i + 1) != 0 || MJ_CounterAt(counts, i + 2) != 0) return 0;
  }
  PushMarker(detail, MJ_MARK_ALL_SEPARATED);
  return 8;
}

// Needs each face from 31 to 37 at least once, a joker filling each gap unless
// MJ_RULE_NO_JOKER_FOR_HONOR forbids it. Neither the hand's size nor its other tiles are looked
// at. The draws change only local pools.
int32_t MJ_CheckSevenHonors(const int32_t* counts, int32_t joker1Count, int32_t joker2Count,
                            int32_t, int32_t, int32_t, DWORD flags, DWORD specialFlags,
                            MJHuDetail* detail) {
  if (!counts || !(specialFlags & MJ_SPECIAL_SEVEN_HONORS)) return 0;
  int32_t pool1 = PoolSize(joker1Count), pool2 = PoolSize(joker2Count);
  for (int32_t i = 31; i <= 37; ++i) {
    if (counts[i] != 0) continue;
    if (flags & MJ_RULE_NO_JOKER_FOR_HONOR) return 0;
    if (int64_t{pool1} + pool2 < 1) return 0;
    int32_t saved1 = 0, saved2 = 0;
    MJ_DrawFromTwoCounts(&saved1, &saved2, &pool1, &pool2, 1);
  }
  PushMarker(detail, MJ_MARK_SEVEN_HONORS);
  return 8;
}

int32_t MJ_CheckAllHonors(const int32_t* counts, int32_t joker1Count, int32_t joker2Count,
                          int32_t joker1Index, int32_t joker2Index, int32_t, DWORD flags,
                          DWORD specialFlags, MJHuDetail* detail) {
  if (!counts || !(specialFlags & MJ_SPECIAL_ALL_HONORS)) return 0;
  // Without this an empty hand would pass, as the loop below would find nothing to refuse. A hand
  // of jokers alone does pass.
  if (Total(counts, joker1Count, joker2Count) == 0) return 0;
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    if (counts[i] > 0 && !IsHonor(i, joker1Index, joker2Index, flags)) return 0;
  }
  PushMarker(detail, MJ_MARK_ALL_HONORS);
  return 8;
}

int32_t MJ_CheckAll258(const int32_t* counts, int32_t joker1Count, int32_t joker2Count,
                       int32_t joker1Index, int32_t joker2Index, int32_t, DWORD flags,
                       DWORD specialFlags, MJHuDetail* detail) {
  if (!counts || !(specialFlags & MJ_SPECIAL_ALL_258)) return 0;
  if (Total(counts, joker1Count, joker2Count) == 0) return 0;
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    if (counts[i] <= 0) continue;
    // An honour fails here whatever MJ_IsJiang258 answers for its index.
    if (IsHonor(i, joker1Index, joker2Index, flags) || !MJ_IsJiang258(i)) return 0;
  }
  PushMarker(detail, MJ_MARK_ALL_258);
  return 8;
}

int32_t MJ_CheckAllSeparatedEx(const int32_t* counts, int32_t joker1Count, int32_t joker2Count,
                               int32_t joker1Index, int32_t joker2Index, int32_t tileIndex,
                               DWORD flags, DWORD specialFlags, MJHuDetail* detail) {
  // The null check must come first, because the counters are copied before the base test can look
  // at the pointer.
  if (!counts) return 0;
  return WithSubstituteReading(&MJ_CheckAllSeparated, MJ_SPECIAL_ALL_SEPARATED, counts, joker1Count, joker2Count,
                               joker1Index, joker2Index, tileIndex, flags, specialFlags, detail);
}

int32_t MJ_CheckSevenHonorsEx(const int32_t* counts, int32_t joker1Count, int32_t joker2Count,
                              int32_t joker1Index, int32_t joker2Index, int32_t tileIndex,
                              DWORD flags, DWORD specialFlags, MJHuDetail* detail) {
  if (!counts) return 0;
  // The bit passed here must be the one the base test checks, or the early exit would refuse hands
  // the test accepts.
  return WithSubstituteReading(&MJ_CheckSevenHonors, MJ_SPECIAL_SEVEN_HONORS, counts, joker1Count, joker2Count,
                               joker1Index, joker2Index, tileIndex, flags, specialFlags, detail);
}

int32_t MJ_CheckAllHonorsEx(const int32_t* counts, int32_t joker1Count, int32_t joker2Count,
                            int32_t joker1Index, int32_t joker2Index, int32_t tileIndex,
                            DWORD flags, DWORD specialFlags, MJHuDetail* detail) {
  if (!counts) return 0;
  return WithSubstituteReading(&MJ_CheckAllHonors, MJ_SPECIAL_ALL_HONORS, counts, joker1Count, joker2Count,
                               joker1Index, joker2Index, tileIndex, flags, specialFlags, detail);
}
