// Tile codes: a tile id (0..151, -1 for none) has a shape (0-2 suits,
// 3 honours, 4 flowers) and a value; its index shape * 10 + value names its
// face. A hand is 64 signed counters indexed by tile index.
#pragma once

#include <climits>
#include <cstdint>

#include "platform/core/wintypes.h"

// Counters in a hand; tile functions touch only indexes 1..63 of them.
constexpr int32_t MJ_COUNTER_COUNT = 64;
constexpr int32_t MJ_NO_TILE = -1;

// True for an index that may address a hand counter.
constexpr bool MJ_IsCounterIndex(int32_t index) { return index >= 1 && index < MJ_COUNTER_COUNT; }

// --- Coding (through callbacks 4 and 5) ---
int32_t MJ_GetShape(int32_t id, DWORD flags = 0);
int32_t MJ_GetValue(int32_t id, DWORD flags = 0);
int32_t MJ_CalcIndex(int32_t id, DWORD flags);
int32_t MJ_MakeIndex(int32_t shape, int32_t value);
int32_t MJ_GetIndexPair(int32_t id1, int32_t id2, DWORD flags, int32_t* out1, int32_t* out2);
int32_t MJ_FindIDByIndex(int32_t index, DWORD flags);
BOOL MJ_IsSameIndex(int32_t id1, int32_t id2, DWORD flags);
// Ids whose index is not a counter index (the client's unknown face 200,
// say) are skipped and not counted.
int32_t MJ_CountTileIds(const int32_t* ids, int32_t n, int32_t* counts, DWORD flags);
int32_t MJ_CollectSameIndex(const int32_t* ids, int32_t n, int32_t id, int32_t* out,
                            int32_t limit, DWORD flags);
int32_t MJ_CollectByIndex(const int32_t* ids, int32_t n, int32_t index, int32_t* out,
                          int32_t limit, DWORD flags);
void MJ_ClearMeld4(int32_t* p);

// --- Classification ---
int32_t MJ_IsJoker(int32_t index, int32_t joker1, int32_t joker2, DWORD flags);
int32_t MJ_IsJokerID(int32_t id, int32_t joker1, int32_t joker2, DWORD flags);
int32_t MJ_CountJokers(const int32_t* counts, int32_t joker1, int32_t joker2, DWORD flags,
                       int32_t* extra);
int32_t MJ_IsFlowerIndex(int32_t index, int32_t joker1 = -1, int32_t joker2 = -1, DWORD flags = 0);
int32_t MJ_IsFlowerID(int32_t id, int32_t joker1, int32_t joker2, DWORD flags);
int32_t MJ_CountFlowers(const int32_t* counts, int32_t joker1, int32_t joker2, DWORD flags);
int32_t MJ_IsWindIndex(int32_t index, DWORD flags = 0);
int32_t MJ_IsDragonIndex(int32_t index, DWORD flags = 0);
int32_t MJ_IsHonorIndex(int32_t index, int32_t joker1 = -1, int32_t joker2 = -1, DWORD flags = 0);
int32_t MJ_GetSubstituteIndex(int32_t joker1, int32_t joker2, DWORD flags);
int32_t MJ_DefaultSubstituteIndex(int32_t joker1Index, int32_t joker2Index, DWORD flags);
int32_t MJ_IsSubstituteIndex(int32_t index, int32_t joker1, int32_t joker2, DWORD flags);
int32_t MJ_IsSubstituteID(int32_t id, int32_t joker1, int32_t joker2, DWORD flags);
BOOL MJ_IsJiang258(int32_t index);

// Adds to a counter without passing the 32-bit limits.
inline void MJ_AddToCounter(int32_t& counter, int64_t n) {
  const int64_t sum = counter + n;
  counter = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

// Counter at an index, 0 for an index outside 1..63.
inline int32_t MJ_CounterAt(const int32_t* counts, int32_t index) {
  return MJ_IsCounterIndex(index) ? counts[index] : 0;
}
