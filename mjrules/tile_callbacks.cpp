/*
 * Keeps the process-wide callback table that tile functions call through. Installing merges the
 * caller's table with the defaults and replaces the old one in full, so entries from an earlier
 * installation never survive into the next.
 */
#include "mjrules/tile_callbacks.h"

#include "mjrules/tile_codes.h"

MJTileCallbackTable MJ_DefaultTileCallbacks() {
  return MJTileCallbackTable{&MJ_IsFlowerIndex, &MJ_IsHonorIndex, &MJ_IsJoker,
                             &MJ_DefaultSubstituteIndex, &MJ_GetShape, &MJ_GetValue};
}

MJTileCallbackTable MJTileCallbacks = MJ_DefaultTileCallbacks();

void MJ_InstallTileCallbacks(const MJTileCallbackTable& table) {
  const MJTileCallbackTable defaults = MJ_DefaultTileCallbacks();
  // The gaps are filled in a copy, so the shared table is assigned only once every entry is
  // non-null.
  MJTileCallbackTable next = table;
  if (!next.pfnIsFlowerIndex) next.pfnIsFlowerIndex = defaults.pfnIsFlowerIndex;
  if (!next.pfnIsHonorIndex) next.pfnIsHonorIndex = defaults.pfnIsHonorIndex;
  if (!next.pfnIsJokerIndex) next.pfnIsJokerIndex = defaults.pfnIsJokerIndex;
  if (!next.pfnGetSubstituteIndex) next.pfnGetSubstituteIndex = defaults.pfnGetSubstituteIndex;
  if (!next.pfnGetShape) next.pfnGetShape = defaults.pfnGetShape;
  if (!next.pfnGetValue) next.pfnGetValue = defaults.pfnGetValue;
  MJTileCallbacks = next;
}

void MJ_InstallTileCallbacks(MJTileAttrFn shape, MJTileAttrFn value, MJIndexTestFn isFlower,
                             MJIndexTestFn isHonor, MJIndexTestFn isJoker,
                             MJSubstituteFn substitute) {
  // Shape and value come first among the parameters but last in the table, so the arguments are
  // reordered here.
  MJ_InstallTileCallbacks(MJTileCallbackTable{isFlower, isHonor, isJoker, substitute, shape, value});
}
