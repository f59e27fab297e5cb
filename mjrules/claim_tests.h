// Claim tests: may a hand take a tile by peng, chi, gang or flower. Each
// answers its claim option bit or 0. The id-list forms also name the hand
// ids the claim would use, for the table client's claim buttons.
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

// --- Tests on 64 hand counters (read only) ---
int32_t MJ_CanPeng(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2, DWORD flags);
int32_t MJ_CanMnGang(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                     DWORD flags);
// Looks at the whole hand for exactly four of one index; `tile` is not read.
int32_t MJ_CanAnGang(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                     DWORD flags, int32_t* indexOut);
int32_t MJ_CanHua(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2, DWORD flags);
int32_t MJ_CanChi(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2, DWORD flags);
int32_t MJ_CanChiIndex(const int32_t* counts, int32_t index, int32_t joker1, int32_t joker2,
                       DWORD flags);
int32_t MJ_HasSuitSequence(const int32_t* counts, int32_t index, int32_t joker1, int32_t joker2,
                           DWORD flags);
int32_t MJ_HasHonorSequence(const int32_t* counts, int32_t index, int32_t joker1, int32_t joker2,
                            DWORD flags);

// Adds the tile to the counters and takes the jokers out (in place);
// answers the number of joker 1 tiles taken, joker 2's go to joker2CountOut.
int32_t MJ_TakeJokers(int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                      int32_t* tileIndexOut, DWORD flags, int32_t keepClaimableJokers,
                      int32_t* joker2CountOut);

// --- Tests on an id list: `out` (at least n entries) is first set to -1 ---
int32_t MJ_CanPengCards(const int32_t* ids, int32_t n, int32_t tile, int32_t joker1,
                        int32_t joker2, DWORD flags, int32_t* out);
int32_t MJ_CanMnGangCards(const int32_t* ids, int32_t n, int32_t tile, int32_t joker1,
                          int32_t joker2, DWORD flags, int32_t* out);
int32_t MJ_CanAnGangCards(const int32_t* ids, int32_t n, int32_t tile, int32_t joker1,
                          int32_t joker2, DWORD flags, int32_t* out);
int32_t MJ_CanAnGangAny(const int32_t* ids, int32_t n, int32_t joker1, int32_t joker2, DWORD flags,
                        int32_t* out);
// Writes every usable pair (two ids each) in order, but never more than
// outCapacity entries: a pair that does not fit whole is not written.
int32_t MJ_CanChiCards(const int32_t* ids, int32_t n, int32_t tile, int32_t joker1, int32_t joker2,
                       DWORD flags, int32_t* out, int32_t outCapacity);
// The table client's form: the out list holds n entries, as the ones set to -1.
int32_t MJ_CanChiCards(const int32_t* ids, int32_t n, int32_t tile, int32_t joker1, int32_t joker2,
                       DWORD flags, int32_t* out);
