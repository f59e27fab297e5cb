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

// Bits of the same word that only the table models read.
constexpr DWORD MJ_RULE_JOKER_AFTER_INDICATOR = 0x2;      // the joker is the tile after the indicator
constexpr DWORD MJ_RULE_SIXTEEN_TILE_DEAL = 0x10;         // hands of 16 tiles instead of 13
constexpr DWORD MJ_RULE_ROB_EXPOSED_GANG = 0x1000;        // a win may rob an exposed gang
constexpr DWORD MJ_RULE_ROB_ADDED_GANG = 0x2000;          // a win may rob an added gang
constexpr DWORD MJ_RULE_JOKER_THROW_LOCK = 0x20000;       // joker throws are tracked and lock claims
constexpr DWORD MJ_RULE_SEVERAL_WINNERS = 0x40000;        // every chair that can win on a discard wins
constexpr DWORD MJ_RULE_CONTRACT_TRANSFER = 0x80000;
constexpr DWORD MJ_RULE_BIDS_END_WITH_ALL_CHAIRS = 0x100000;
constexpr DWORD MJ_RULE_LOWEST_BID_WINS = 0x200000;
constexpr DWORD MJ_RULE_SECOND_DICE = 0x10000000;         // a second pair of dice is thrown
// The base table model reads four bits of the tile functions with meanings
// of its own.
constexpr DWORD MJ_RULE_NO_SILVER_STAKE = MJ_RULE_NO_JOKER_FOR_HONOR;  // no stake or silver check
constexpr DWORD MJ_RULE_CHAIR_TEST_HOLDS = MJ_RULE_JOKER_SINGLE_SELF_DRAWN;
constexpr DWORD MJ_RULE_SILVER_THRESHOLD = MJ_RULE_JOKER_TRIPLET_SELF_DRAWN;
constexpr DWORD MJ_RULE_CAP_AT_OWN_DEPOSIT = MJ_RULE_JOKER_CLOSED_SELF_DRAWN;

// Claim option bits: each test answers its bit or 0.
constexpr int32_t MJ_OPTION_PENG = 1;
constexpr int32_t MJ_OPTION_GANG = 2;
constexpr int32_t MJ_OPTION_CHI = 4;
constexpr int32_t MJ_OPTION_HU = 8;
constexpr int32_t MJ_OPTION_HUA = 16;
constexpr int32_t MJ_OPTIONS_NEXT_CHAIR = MJ_OPTION_PENG | MJ_OPTION_GANG | MJ_OPTION_CHI | MJ_OPTION_HU;
constexpr int32_t MJ_OPTIONS_OTHER_CHAIR = MJ_OPTION_PENG | MJ_OPTION_GANG | MJ_OPTION_HU;  // no chi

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
constexpr DWORD MJ_MODE_FROM_OTHER = MJ_MODE_DISCARD | MJ_MODE_ROBBED_GANG;
constexpr DWORD MJ_MODE_ANY = MJ_MODE_DISCARD | MJ_MODE_SELF_DRAWN | MJ_MODE_ROBBED_GANG;
