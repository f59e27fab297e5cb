// Helpers shared by the pattern win tests (internal to the library).
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "mjrules/claim_tests.h"
#include "mjrules/hu_detail.h"
#include "mjrules/joker_pools.h"
#include "mjrules/rule_flags.h"
#include "mjrules/tile_callbacks.h"
#include "mjrules/tile_codes.h"
#include "mjrules/win_test.h"

namespace mj_pattern {

struct Args {
  const int32_t* counts;
  int32_t tile;
  int32_t joker1;
  int32_t joker2;
  DWORD flags;
  DWORD specialFlags;
  MJHuDetail* detail;
  DWORD mode;

  bool JokersOn() const { return (flags & MJ_RULE_JOKERS) != 0; }
  bool TileIsJoker() const { return JokersOn() && MJ_IsJokerID(tile, joker1, joker2, flags); }
  bool SelfDrawn() const { return (mode & MJ_MODE_SELF_DRAWN) != 0; }
  bool FromOther() const { return (mode & MJ_MODE_FROM_OTHER) != 0; }
  int32_t TileIndex() const { return tile < 0 ? 0 : MJ_CalcIndex(tile, flags); }
  bool IsHonor(int32_t index) const {
    return MJTileCallbacks.pfnIsHonorIndex(index, joker1, joker2, flags) != 0;
  }
  bool IsFlower(int32_t index) const {
    return MJTileCallbacks.pfnIsFlowerIndex(index, joker1, joker2, flags) != 0;
  }
  // The hand plus the tile must win before any pattern is looked for.
  bool Wins() const {
    return MJ_TestHuBase(counts, tile, joker1, joker2, flags, specialFlags, detail, mode) != 0;
  }
  // The rest of a hand that still holds its jokers, through the full test.
  bool RestWinsAsDealt(const int32_t* rest) const {
    return MJ_TestHuBase(rest, -1, joker1, joker2, flags, specialFlags, detail, mode) != 0;
  }
  void Mark(int32_t word, DWORD bit) const {
    if (detail) detail->dwFlags[word] |= bit;
  }
};

// The hand without the tile, its jokers in two pools.
struct Hand {
  int32_t c[MJ_COUNTER_COUNT];
  int32_t pool1 = 0;
  int32_t pool2 = 0;
  int32_t joker1Index = 0;
  int32_t joker2Index = 0;

  explicit Hand(const Args& a) {
    std::memcpy(c, a.counts, sizeof c);
    int32_t ignored = 0;
    pool1 = MJ_TakeJokers(c, -1, a.joker1, a.joker2, &ignored, a.flags, 0, &pool2);
    MJ_GetIndexPair(a.joker1, a.joker2, a.flags, &joker1Index, &joker2Index);
  }
  int32_t Jokers() const { return MJ_AddCounts(pool1, pool2); }
  bool Has(int32_t index) const { return MJ_CounterAt(c, index) >= 1; }
  void Take(int32_t index) { --c[index]; }
  void Put(int32_t index) { ++c[index]; }
  // One joker from the smaller pool; how many came from each pool.
  void DrawJokers(int32_t n, int32_t* from1, int32_t* from2, int32_t* saved1, int32_t* saved2) {
    MJ_DrawFromTwoCounts(saved1, saved2, &pool1, &pool2, n);
    *from1 = *saved1 - pool1;
    *from2 = *saved2 - pool2;
  }
  void PutJokers(int32_t saved1, int32_t saved2) { MJ_SetTwoValues(saved1, saved2, &pool1, &pool2); }
  // The joker entry (negated index) of one joker drawn as (from1, from2).
  int32_t JokerEntry(int32_t from1, int32_t from2) const {
    return -MJ_TakeFromSmaller(&from1, &from2, joker1Index, joker2Index);
  }
  bool RestWins(const Args& a, int32_t tileIndex) {
    return MJ_CanHu(c, pool1, pool2, a.joker1, a.joker2, tileIndex, a.flags, a.specialFlags,
                    a.detail, a.mode) != 0;
  }
};

// Records a three-honour sequence of three different indexes.
inline void RecordHonorRun(MJHuDetail* detail, int32_t x, int32_t y, int32_t z) {
  if (!detail) return;
  // sort three
  if (x > y) std::swap(x, y);
  if (y > z) std::swap(y, z);
  if (x > y) std::swap(x, y);
  int32_t shape = MJ_RUN_PLAIN;
  if (y == x + 1 && z == x + 3) shape = MJ_RUN_SKIP_HIGH;
  else if (y == x + 2 && z == x + 3) shape = MJ_RUN_SKIP_LOW;
  MJHuDetail::AddMeld(detail, MJ_MELD_SEQUENCE, x, 0, 0, 0, 0, MJ_JOKER_FIRST, shape);
}

// Records two different honours plus one joker as a sequence.
inline void RecordHonorPairWithJoker(MJHuDetail* detail, int32_t x, int32_t y, int32_t from1,
                                     int32_t from2, int32_t joker1Index, int32_t joker2Index) {
  if (!detail) return;
  if (x > y) std::swap(x, y);
  int32_t place = MJ_JOKER_LAST, shape = MJ_RUN_PLAIN;
  if (y == x + 2) place = MJ_JOKER_MIDDLE;
  else if (y == x + 3) place = MJ_JOKER_MIDDLE, shape = MJ_RUN_SKIP_HIGH;
  MJHuDetail::AddMeld(detail, MJ_MELD_SEQUENCE, x, from1, from2, joker1Index, joker2Index, place,
                      shape);
}

}  // namespace mj_pattern
