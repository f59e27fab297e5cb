// The five special hands, each switched on by its bit of the special-hands
// word. Each takes the hand with its jokers already taken out (the two
// pools), works on its own copy, answers 8 or 0 and on success leaves its
// trace in the MJHuDetail (pairs, or one marker entry).
#pragma once

#include <cstdint>

#include "mjrules/hu_detail.h"
#include "platform/core/wintypes.h"

#define MJ_SPECIAL_HAND_ARGS                                                                   \
  const int32_t *counts, int32_t joker1Count, int32_t joker2Count, int32_t joker1Index,       \
      int32_t joker2Index, int32_t tileIndex, DWORD flags, DWORD specialFlags,                \
      MJHuDetail *detail

int32_t MJ_CheckSevenPairs(MJ_SPECIAL_HAND_ARGS);
int32_t MJ_CheckAllSeparated(MJ_SPECIAL_HAND_ARGS);
int32_t MJ_CheckSevenHonors(MJ_SPECIAL_HAND_ARGS);
int32_t MJ_CheckAllHonors(MJ_SPECIAL_HAND_ARGS);
int32_t MJ_CheckAll258(MJ_SPECIAL_HAND_ARGS);
// The base test, then (MJ_RULE_SUBSTITUTE, one tile at joker 1's face) once more
// with that tile read back as the substitute.
int32_t MJ_CheckAllSeparatedEx(MJ_SPECIAL_HAND_ARGS);
int32_t MJ_CheckSevenHonorsEx(MJ_SPECIAL_HAND_ARGS);
int32_t MJ_CheckAllHonorsEx(MJ_SPECIAL_HAND_ARGS);

#undef MJ_SPECIAL_HAND_ARGS
