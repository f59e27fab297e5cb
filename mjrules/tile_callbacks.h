// The process-wide table of six tile callbacks through which every tile
// function learns a tile's shape and value and asks whether an index is a
// flower, an honour, a joker or the substitute. A game recodes its tiles by
// installing its own six; the last installation serves every later call.
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

using MJIndexTestFn = int32_t (*)(int32_t index, int32_t joker1, int32_t joker2, DWORD flags);
using MJSubstituteFn = int32_t (*)(int32_t joker1Index, int32_t joker2Index, DWORD flags);
using MJTileAttrFn = int32_t (*)(int32_t id, DWORD flags);

// Entries in table order 0..5.
struct MJTileCallbackTable {
  MJIndexTestFn pfnIsFlowerIndex;
  MJIndexTestFn pfnIsHonorIndex;
  MJIndexTestFn pfnIsJokerIndex;
  MJSubstituteFn pfnGetSubstituteIndex;
  MJTileAttrFn pfnGetShape;
  MJTileAttrFn pfnGetValue;
};

// The table itself; starts out holding the library's defaults.
extern MJTileCallbackTable MJTileCallbacks;

// The six defaults (MJ_IsFlowerIndex, MJ_IsHonorIndex, MJ_IsJoker,
// MJ_DefaultSubstituteIndex, MJ_GetShape, MJ_GetValue).
MJTileCallbackTable MJ_DefaultTileCallbacks();

// Replaces all six entries at once. A null entry falls back to its default,
// so no tile function ever calls through a null pointer.
void MJ_InstallTileCallbacks(const MJTileCallbackTable& table);

// The same, in the order the table model's constructor receives them.
void MJ_InstallTileCallbacks(MJTileAttrFn shape, MJTileAttrFn value, MJIndexTestFn isFlower,
                             MJIndexTestFn isHonor, MJIndexTestFn isJoker,
                             MJSubstituteFn substitute);
