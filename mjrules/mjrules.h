// The mahjong rules library: what this folder offers.
//
// - rule_flags.h: the rule-flags word, claim option bits, special-hand and
//   win-mode bits.
// - tile_callbacks.h: the process-wide table of six tile callbacks
//   (MJTileCallbacks) that the table model's constructor replaces.
// - tile_codes.h: tile ids, shapes, values and indexes; 64-counter hands;
//   joker, flower, honour and substitute classification.
// - claim_tests.h: peng, chi, gang and flower tests on counters and on id
//   lists; joker removal (MJ_TakeJokers) and the sequence test.
// - win_test.h: the win test with jokers (MJ_TestHuBase, MJ_CanHu and the
//   general search).
// - irregular_hands.h: seven pairs, all separated, seven honours, all honours,
//   all 2/5/8.
// - pattern_wins.h: how the winning tile completed the hand (single,
//   triplet, closed, edge, open wait, joker pair) and the special-hand marks.
// - hu_detail.h: MJHuDetail, the record of a win's decomposition.
// - joker_pools.h: the two joker pools of a win test.
// - table_utils.h: random values, dice, wall permutation, elapsed time,
//   score levels, flag-word and list tests, replacement-draw positions.
// - zero_dwords.h: clearing runs of 32-bit words.
//
// Tile functions are free functions prefixed MJ_ that take plain 32-bit
// values and arrays, never allocate, and work on their own copy of the
// caller's counters. Ids whose index is not 1..63 are never counted.
#pragma once

#include "mjrules/claim_tests.h"
#include "mjrules/hu_detail.h"
#include "mjrules/joker_pools.h"
#include "mjrules/pattern_wins.h"
#include "mjrules/rule_flags.h"
#include "mjrules/irregular_hands.h"
#include "mjrules/table_utils.h"
#include "mjrules/tile_callbacks.h"
#include "mjrules/tile_codes.h"
#include "mjrules/win_test.h"
#include "mjrules/zero_dwords.h"
