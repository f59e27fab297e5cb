// The rule-flags word every tile function receives, the claim option bits
// the tests answer, and the special-hand and win-mode bits of the win tests.
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

// Rule-flags word (bits the tile functions read).
constexpr DWORD MJ_RULE_JOKERS = 0x1;                   // jokers are in play
constexpr DWORD MJ_RULE_SUBSTITUTE = 0x4;               // the substitute plays joker 1's face
constexpr DWORD MJ_RULE_JOKER_CLAIMABLE = 0x8;          // jokers may be claimed and stand as themselves
constexpr DWORD MJ_RULE_HONOR_SEQUENCES = 0x20;         // three winds or the three dragons make a sequence
constexpr DWORD MJ_RULE_NO_CHI = 0x100;
constexpr DWORD MJ_RULE_NO_DISCARD_HU = 0x200;
constexpr DWORD MJ_RULE_NO_ROB_GANG_HU = 0x400;
constexpr DWORD MJ_RULE_NO_JOKER_SINGLE_ON_ROB = 0x4000;
constexpr DWORD MJ_RULE_NO_JOKER_FOR_HONOR = 0x400000;
constexpr DWORD MJ_RULE_JOKER_SINGLE_SELF_DRAWN = 0x1000000;
constexpr DWORD MJ_RULE_JOKER_TRIPLET_SELF_DRAWN = 0x2000000;
constexpr DWORD MJ_RULE_JOKER_CLOSED_SELF_DRAWN = 0x4000000;

// Claim option bits: each test answers its bit or 0.
constexpr int32_t MJ_OPTION_PENG = 1;
constexpr int32_t MJ_OPTION_GANG = 2;
constexpr int32_t MJ_OPTION_CHI = 4;
constexpr int32_t MJ_OPTION_HU = 8;
constexpr int32_t MJ_OPTION_HUA = 16;

// Special-hands word, and the same bits in a win mode to test one hand only.
constexpr DWORD MJ_SPECIAL_SEVEN_PAIRS = 0x10;
constexpr DWORD MJ_SPECIAL_ALL_SEPARATED = 0x20;
constexpr DWORD MJ_SPECIAL_SEVEN_HONORS = 0x40;
constexpr DWORD MJ_SPECIAL_ALL_HONORS = 0x80;
constexpr DWORD MJ_SPECIAL_ALL_258 = 0x1000000;
constexpr DWORD MJ_SPECIAL_ANY = MJ_SPECIAL_SEVEN_PAIRS | MJ_SPECIAL_ALL_SEPARATED |
                                 MJ_SPECIAL_SEVEN_HONORS | MJ_SPECIAL_ALL_HONORS | MJ_SPECIAL_ALL_258;

// Win mode: how the tile came.
constexpr DWORD MJ_MODE_DISCARD = 0x1;
constexpr DWORD MJ_MODE_SELF_DRAWN = 0x2;
constexpr DWORD MJ_MODE_ROBBED_GANG = 0x4;
