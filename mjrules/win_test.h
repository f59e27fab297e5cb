// Win tests: is a hand plus one tile complete, with jokers standing in for
// any tile. Each answers 8 (the hu option bit) or 0, and on success leaves
// the decomposition in the MJHuDetail.
//
// counts: the hand's 64 counters without the tile (left unchanged);
// tile: the id (-1 to test the hand as it is); joker1/joker2: the wild ids
// (-1 for none); flags: the rule-flags word; specialFlags: the special hands
// allowed; mode: how the tile came (MJ_MODE_*) and, optionally, the one
// special hand to test (MJ_SPECIAL_*).
#pragma once

#include <cstdint>

#include "mjrules/hu_detail.h"
#include "platform/core/wintypes.h"

// Hands larger than this (natural tiles plus jokers) are never a win: no
// variant holds more than 17, and the search must stay bounded on bad input.
constexpr int32_t MJ_MAX_SEARCH_TILES = 20;

int32_t MJ_TestHuBase(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                      DWORD flags, DWORD specialFlags, MJHuDetail* detail, DWORD mode);
// Jokers always leave the hand and are wild.
int32_t MJ_TestHuJokersWild(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                            int32_t* joker1CountOut, int32_t* joker2CountOut,
                            int32_t* tileIndexOut, DWORD flags, DWORD specialFlags,
                            MJHuDetail* detail, DWORD mode);
// No joker is wild; with MJ_RULE_JOKER_CLAIMABLE they stay as their own face.
int32_t MJ_TestHuJokersNatural(const int32_t* counts, int32_t tile, int32_t joker1,
                               int32_t joker2, int32_t* joker1CountOut, int32_t* joker2CountOut,
                               int32_t* tileIndexOut, DWORD flags, DWORD specialFlags,
                               MJHuDetail* detail, DWORD mode);
// counts holds no joker tiles: they are in the two pools. Tries the special
// hands, then the general search. Clears the detail first.
int32_t MJ_CanHu(const int32_t* counts, int32_t joker1Count, int32_t joker2Count, int32_t joker1,
                 int32_t joker2, int32_t tileIndex, DWORD flags, DWORD specialFlags,
                 MJHuDetail* detail, DWORD mode);
// The recursive split into sets and at most one pair. Consumes counters and
// pools on success; restores them on failure. A hand with a negative counter
// or more than MJ_MAX_SEARCH_TILES tiles answers 0 untouched.
int32_t MJ_CanHuGeneral(int32_t* counts, int32_t* joker1Count, int32_t* joker2Count,
                        int32_t joker1Index, int32_t joker2Index, int32_t tileIndex, DWORD flags,
                        DWORD specialFlags, MJHuDetail* detail, int32_t pairTaken);
