/*
 * Turns tile ids into shape, value and index, and classifies indexes as flowers, honours, jokers
 * or the substitute. Functions that take ids read them through MJTileCallbacks, so an installed
 * coding changes their answers, while the wind, dragon and 258 tests compare fixed index numbers.
 * The counting and collecting functions build on the same index, which is how the copies of one
 * face, having different ids, fall together.
 */
#include "mjrules/tile_codes.h"

#include "mjrules/rule_flags.h"
#include "mjrules/tile_callbacks.h"

namespace {

// Lies past 151, the last id of the default coding, so faces that an installed coding gives to ids
// up to 167 are found as well.
constexpr int32_t kHighestSearchedId = 167;

int32_t ShapeOf(int32_t id, DWORD flags) { return MJTileCallbacks.pfnGetShape(id, flags); }
int32_t ValueOf(int32_t id, DWORD flags) { return MJTileCallbacks.pfnGetValue(id, flags); }

// Index of a joker id, or 0 when it names no face.
int32_t FaceIndexOf(int32_t id, DWORD flags) {
  // For id -1 the default callbacks give shape -1 and value 0. MJ_MakeIndex turns that into 0,
  // where MJ_CalcIndex would answer -10.
  return MJ_MakeIndex(ShapeOf(id, flags), ValueOf(id, flags));
}

bool IsJokerFace(int32_t index, int32_t joker, DWORD flags) {
  // The index is split back into its digits: 25 matches a joker of shape 2 and value 5. An unset
  // joker (-1) matches nothing.
  return joker >= 0 && index / 10 == ShapeOf(joker, flags) && index % 10 == ValueOf(joker, flags);
}

}  // namespace

int32_t MJ_GetShape(int32_t id, DWORD /*flags*/) {
  if (id < 0 || id > 151) return -1;
  // Each suit takes 36 ids, nine values in four copies. Id 40 has shape 1 and value 40 % 9 + 1 =
  // 5, so its index is 15.
  if (id < 108) return id / 36;
  if (id < 136) return 3;
  return 4;
}

int32_t MJ_GetValue(int32_t id, DWORD /*flags*/) {
  if (id < 0 || id > 151) return 0;
  if (id < 108) return id % 9 + 1;
  // The seven honours repeat every 7 ids: 108, 115, 122 and 129 all have value 1, index 31.
  if (id < 136) return (id - 108) % 7 + 1;
  // Flowers are single tiles with values 1 to 16, so ids 136..151 get the indexes 41 to 56.
  return id - 135;
}

int32_t MJ_CalcIndex(int32_t id, DWORD flags) { return ShapeOf(id, flags) * 10 + ValueOf(id, flags); }

int32_t MJ_MakeIndex(int32_t shape, int32_t value) {
  if (shape < 0 || value < 1) return 0;
  return shape * 10 + value;
}

// An output whose id is negative is left as it was, so callers must preset it. The answer counts
// the ids that are not negative, even where the output pointer is null.
int32_t MJ_GetIndexPair(int32_t id1, int32_t id2, DWORD flags, int32_t* out1, int32_t* out2) {
  int32_t written = 0;
  if (id1 >= 0) {
    if (out1) *out1 = FaceIndexOf(id1, flags);
    ++written;
  }
  if (id2 >= 0) {
    if (out2) *out2 = FaceIndexOf(id2, flags);
    ++written;
  }
  return written;
}

// Answers the lowest id with that face: index 15 gives 40, not its later copies 49, 58 or 67.
int32_t MJ_FindIDByIndex(int32_t index, DWORD flags) {
  for (int32_t id = 0; id <= kHighestSearchedId; ++id) {
    if (MJ_CalcIndex(id, flags) == index) return id;
  }
  return -1;
}

BOOL MJ_IsSameIndex(int32_t id1, int32_t id2, DWORD flags) {
  return MJ_CalcIndex(id1, flags) == MJ_CalcIndex(id2, flags) ? TRUE : FALSE;
}

// Adds to the counters without clearing them, so several lists can be summed into one hand; the
// caller zeroes them first.
int32_t MJ_CountTileIds(const int32_t* ids, int32_t n, int32_t* counts, DWORD flags) {
  if (!ids || !counts) return 0;
  int32_t counted = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (ids[i] < 0) continue;
    const int32_t index = MJ_CalcIndex(ids[i], flags);
    if (!MJ_IsCounterIndex(index)) continue;
    MJ_AddToCounter(counts[index], 1);
    ++counted;
  }
  return counted;
}

int32_t MJ_CollectByIndex(const int32_t* ids, int32_t n, int32_t index, int32_t* out,
                          int32_t limit, DWORD flags) {
  if (!ids || !out) return 0;
  int32_t copied = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (ids[i] < 0) continue;
    // Checked before the write, so out never receives more than limit ids, and a limit of 0 or
    // less copies none.
    if (copied >= limit) break;
    if (MJ_CalcIndex(ids[i], flags) == index) out[copied++] = ids[i];
  }
  return copied;
}

int32_t MJ_CollectSameIndex(const int32_t* ids, int32_t n, int32_t id, int32_t* out,
                            int32_t limit, DWORD flags) {
  return MJ_CollectByIndex(ids, n, MJ_CalcIndex(id, flags), out, limit, flags);
}

void MJ_ClearMeld4(int32_t* p) {
  if (!p) return;
  for (int i = 0; i < 4; ++i) p[i] = -1;
}

int32_t MJ_IsJoker(int32_t index, int32_t joker1, int32_t joker2, DWORD flags) {
  // Joker 1 switches the whole test: with it at -1, joker 2 is ignored even when set.
  if (index <= 0 || !(flags & MJ_RULE_JOKERS) || joker1 == -1) return 0;
  return (IsJokerFace(index, joker1, flags) || IsJokerFace(index, joker2, flags)) ? 1 : 0;
}

int32_t MJ_IsJokerID(int32_t id, int32_t joker1, int32_t joker2, DWORD flags) {
  if (id < 0) return 0;
  return MJTileCallbacks.pfnIsJokerIndex(MJ_CalcIndex(id, flags), joker1, joker2, flags);
}

// Answers the count of joker 1 and adds that of joker 2 to *extra, which must therefore be
// initialized. Without the joker rule or joker 1, *extra stays untouched.
int32_t MJ_CountJokers(const int32_t* counts, int32_t joker1, int32_t joker2, DWORD flags,
                       int32_t* extra) {
  if (!counts || !(flags & MJ_RULE_JOKERS) || joker1 == -1) return 0;
  const int32_t first = MJ_CounterAt(counts, FaceIndexOf(joker1, flags));
  if (joker2 >= 0 && extra) {
    const int32_t index2 = FaceIndexOf(joker2, flags);
    if (index2 != 0) MJ_AddToCounter(*extra, MJ_CounterAt(counts, index2));
  }
  return first;
}

// Tests for 4 and above because flower values pass 9: id 145 has value 10 and index 50, whose tens
// digit is 5.
int32_t MJ_IsFlowerIndex(int32_t index, int32_t, int32_t, DWORD) { return index / 10 >= 4 ? 1 : 0; }

int32_t MJ_IsFlowerID(int32_t id, int32_t joker1, int32_t joker2, DWORD flags) {
  return MJTileCallbacks.pfnIsFlowerIndex(MJ_CalcIndex(id, flags), joker1, joker2, flags);
}

int32_t MJ_CountFlowers(const int32_t* counts, int32_t joker1, int32_t joker2, DWORD flags) {
  if (!counts) return 0;
  int32_t flowers = 0;
  // The default flower test holds from index 40 up: look only there.
  const int32_t first = MJTileCallbacks.pfnIsFlowerIndex == &MJ_IsFlowerIndex ? 40 : 0;
  for (int32_t index = first; index < MJ_COUNTER_COUNT; ++index) {
    if (counts[index] > 0 && MJTileCallbacks.pfnIsFlowerIndex(index, joker1, joker2, flags)) {
      MJ_AddToCounter(flowers, counts[index]);
    }
  }
  return flowers;
}

// Answers the index itself rather than 1, so a caller can use the result both as a test and as the
// wind found.
int32_t MJ_IsWindIndex(int32_t index, DWORD) { return (index >= 31 && index <= 34) ? index : 0; }

int32_t MJ_IsDragonIndex(int32_t index, DWORD) { return (index >= 35 && index <= 37) ? index : 0; }

int32_t MJ_IsHonorIndex(int32_t index, int32_t, int32_t, DWORD flags) {
  return (MJ_IsWindIndex(index, flags) || MJ_IsDragonIndex(index, flags)) ? 1 : 0;
}

int32_t MJ_GetSubstituteIndex(int32_t joker1, int32_t joker2, DWORD flags) {
  // The callback receives face indexes, not ids, with 0 standing for a joker that is not set.
  return MJTileCallbacks.pfnGetSubstituteIndex(FaceIndexOf(joker1, flags),
                                               FaceIndexOf(joker2, flags), flags);
}

int32_t MJ_DefaultSubstituteIndex(int32_t, int32_t, DWORD) { return 37; }

int32_t MJ_IsSubstituteIndex(int32_t index, int32_t joker1, int32_t joker2, DWORD flags) {
  return index == MJ_GetSubstituteIndex(joker1, joker2, flags) ? index : 0;
}

int32_t MJ_IsSubstituteID(int32_t id, int32_t joker1, int32_t joker2, DWORD flags) {
  return MJ_IsSubstituteIndex(MJ_CalcIndex(id, flags), joker1, joker2, flags);
}

BOOL MJ_IsJiang258(int32_t index) {
  // Keeps out honours and flowers, whose last digit could also be 2, 5 or 8, as in 32 or 35.
  if (index < 1 || index >= 30) return FALSE;
  const int32_t value = index % 10;
  return (value == 2 || value == 5 || value == 8) ? TRUE : FALSE;
}
