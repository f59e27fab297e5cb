// Pattern win tests: not only whether the hand plus the tile wins, but how
// the tile completed it (pair, triplet, middle, edge or open end of a run,
// or a drawn tile paired with a joker). Each records the tile's set last in
// the MJHuDetail and sets its mark in flag word 1; the special-hand forms
// set the hand's bit in flag word 0. All answer 8 or 0 and take the
// arguments of MJ_TestHuBase.
#pragma once

#include <cstdint>

#include "mjrules/hu_detail.h"
#include "platform/core/wintypes.h"

// Marks in flag word 1.
constexpr DWORD MJ_PATTERN_JOKER_PAIR = 0x1;
constexpr DWORD MJ_PATTERN_SINGLE_WAIT = 0x10;
constexpr DWORD MJ_PATTERN_TRIPLET_WAIT = 0x20;
constexpr DWORD MJ_PATTERN_CLOSED_WAIT = 0x40;
constexpr DWORD MJ_PATTERN_EDGE_WAIT = 0x80;
constexpr DWORD MJ_PATTERN_OPEN_WAIT = 0x100;
constexpr DWORD MJ_PATTERN_JOKER_THROW = 0x2;  // set by the table's joker-throw check

// The melds' shape marks, the mask of the hand marks below.
constexpr DWORD MJ_MELDS_ONE_SHAPE = 0x1;
constexpr DWORD MJ_MELDS_ALL_258 = 0x2;
constexpr DWORD MJ_MELDS_NEITHER = 0x10000000;

#define MJ_PATTERN_ARGS                                                                   \
  const int32_t *counts, int32_t tile, int32_t joker1, int32_t joker2, DWORD flags,     \
      DWORD specialFlags, MJHuDetail *detail, DWORD mode

int32_t MJ_TestHuJokerPair(MJ_PATTERN_ARGS);
int32_t MJ_TestHuSingleWait(MJ_PATTERN_ARGS);
int32_t MJ_TestHuTripletWait(MJ_PATTERN_ARGS);
int32_t MJ_TestHuClosedWait(MJ_PATTERN_ARGS);
int32_t MJ_TestHuEdgeWait(MJ_PATTERN_ARGS);
int32_t MJ_TestHuOpenWait(MJ_PATTERN_ARGS);

int32_t MJ_TestHuSevenPairsMark(MJ_PATTERN_ARGS);
int32_t MJ_TestHuAllSeparatedMark(MJ_PATTERN_ARGS);
int32_t MJ_TestHuSevenHonorsMark(MJ_PATTERN_ARGS);
// A non-zero mask (the melds' shape marks) allows all honours only with
// MJ_MELDS_ONE_SHAPE, all 2/5/8 only with MJ_MELDS_ALL_258.
int32_t MJ_TestHuAllHonorsMark(MJ_PATTERN_ARGS, DWORD mask);
int32_t MJ_TestHuAll258Mark(MJ_PATTERN_ARGS, DWORD mask);
// The eleven tests above in order; 8 at the first that holds.
int32_t MJ_TestHuAnyPattern(MJ_PATTERN_ARGS, DWORD mask);

// For a joker the player drew: each tries every face the joker could stand
// for, in a fixed order, and records the first that completes the hand.
int32_t MJ_JokerPairAny(MJ_PATTERN_ARGS);
int32_t MJ_JokerTripletAny(MJ_PATTERN_ARGS);
int32_t MJ_JokerMiddleAny(MJ_PATTERN_ARGS);
int32_t MJ_JokerEdgeAny(MJ_PATTERN_ARGS);
int32_t MJ_JokerOpenAny(MJ_PATTERN_ARGS);

#undef MJ_PATTERN_ARGS

// 1 when jokers are on without the substitute rule and a joker of the given
// suit lies 3 below (ThreeBelow) or 3 above (ThreeAbove) the given value.
int32_t MJ_IsJokerThreeBelow(int32_t shape, int32_t value, int32_t joker1, int32_t joker2,
                             DWORD flags);
int32_t MJ_IsJokerThreeAbove(int32_t shape, int32_t value, int32_t joker1, int32_t joker2,
                             DWORD flags);
// With honour sequences on: the group bounds of `index` (winds 31-34 or
// dragons 35-37), marks[k] = 1 for each other group index present (marks is
// indexed by tile index, 64 entries), and whether marks plus `extra`
// exceed 1.
int32_t MJ_CollectHonorGroup(const int32_t* counts, int32_t index, int32_t extra, DWORD flags,
                             int32_t* marks, int32_t* firstOut, int32_t* lastOut);
