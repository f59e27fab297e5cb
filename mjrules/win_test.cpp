/*
 * Decides whether a hand of counters, with a tile just gained, is a win, answering 8 or 0.
 * MJ_TestHuBase applies the rules on where the tile came from and picks whether jokers are tried
 * at their own face, as wildcards, or both in that order. Each attempt works on a copy of the
 * counters, which CanHuOwned checks for flowers, then for the special hands, and last with the
 * general search. The caller's counters are therefore never changed.
 */
#include "mjrules/win_test.h"

#include <cstring>

#include "mjrules/claim_tests.h"
#include "mjrules/irregular_hands.h"
#include "mjrules/rule_flags.h"
#include "mjrules/tile_codes.h"

namespace {

using Counters = int32_t[MJ_COUNTER_COUNT];

using SpecialTest = int32_t (*)(const int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t, DWORD,
                                DWORD, MJHuDetail*);

// The same bit is looked up in two words: in specialFlags it allows the hand, in mode it asks for
// this hand in particular.
struct SpecialHand {
  DWORD bit;
  SpecialTest test;
};
// The order in which the special hands are tried.
constexpr SpecialHand kSpecialHands[] = {{MJ_SPECIAL_SEVEN_PAIRS, &MJ_CheckSevenPairs},
                                         {MJ_SPECIAL_ALL_SEPARATED, &MJ_CheckAllSeparatedEx},
                                         {MJ_SPECIAL_SEVEN_HONORS, &MJ_CheckSevenHonorsEx},
                                         {MJ_SPECIAL_ALL_HONORS, &MJ_CheckAllHonorsEx},
                                         {MJ_SPECIAL_ALL_258, &MJ_CheckAll258}};

int32_t CanHuOwned(int32_t* counts, int32_t joker1Count, int32_t joker2Count, int32_t joker1,
                   int32_t joker2, int32_t tileIndex, DWORD flags, DWORD specialFlags,
                   MJHuDetail* detail, DWORD mode);

int32_t TestWithJokers(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                       int32_t* joker1CountOut, int32_t* joker2CountOut, int32_t* tileIndexOut,
                       DWORD flags, DWORD specialFlags, MJHuDetail* detail, DWORD mode,
                       bool wild) {
  if (!counts) return 0;
  // The copy reads all 64 counters, so the caller's array must be that long even if the upper ones
  // are unused.
  Counters copy;
  std::memcpy(copy, counts, sizeof copy);
  int32_t tileIndex = 0;
  int32_t pool2 = 0;
  const int32_t pool1 =
      MJ_TakeJokers(copy, tile, joker1, joker2, &tileIndex, flags, wild ? 0 : 1, &pool2);
  if (joker1CountOut) *joker1CountOut = pool1;
  if (joker2CountOut) *joker2CountOut = pool2;
  if (tileIndexOut) *tileIndexOut = tileIndex;
  if (wild)
    return CanHuOwned(copy, pool1, pool2, joker1, joker2, tileIndex, flags, specialFlags, detail,
                      mode);
  // Empty pools and jokers of -1 leave the tests no wildcard to spend, so the tiles must win at
  // their own faces.
  return CanHuOwned(copy, 0, 0, -1, -1, tileIndex, flags, specialFlags, detail, mode);
}

// MJ_CanHu on counters the caller lets it consume.
int32_t CanHuOwned(int32_t* counts, int32_t joker1Count, int32_t joker2Count, int32_t joker1,
                   int32_t joker2, int32_t tileIndex, DWORD flags, DWORD specialFlags,
                   MJHuDetail* detail, DWORD mode) {
  // One flower left among the counters refuses the hand. This comes before the clearing below, so
  // a caller's detail then keeps its old contents.
  if (MJ_CountFlowers(counts, joker1, joker2, flags) > 0) return 0;
  // Preset to 0 because MJ_GetIndexPair does not write the index of a joker that is -1.
  int32_t joker1Index = 0, joker2Index = 0;
  MJ_GetIndexPair(joker1, joker2, flags, &joker1Index, &joker2Index);
  MJHuDetail scratch;
  if (!detail) detail = &scratch;
  // Cleared for each attempt, so the wildcard test that follows a failed natural one does not add
  // to leftover melds.
  std::memset(detail, 0, sizeof *detail);

  const DWORD asked = mode & MJ_SPECIAL_ANY;
  // When mode asks for hands, the first of them in table order settles the answer. Asking for
  // seven pairs and all 258 tries only seven pairs, and gives 0 if specialFlags does not allow it,
  // without reaching the general search.
  for (const SpecialHand& hand : kSpecialHands) {
    if (asked && !(asked & hand.bit)) continue;
    // Each test answers 0 at once when its hand is not allowed: skip the call.
    const int32_t won = (specialFlags & hand.bit)
                            ? hand.test(counts, joker1Count, joker2Count, joker1Index,
                                        joker2Index, tileIndex, flags, specialFlags, detail)
                            : 0;
    if (won) return 8;
    if (asked) return 0;  // only the first asked hand decides
  }
  // The last argument says that no pair is taken yet. A successful search leaves the counters and
  // both joker counts consumed, so nothing may read them after this call.
  return MJ_CanHuGeneral(counts, &joker1Count, &joker2Count, joker1Index, joker2Index, tileIndex,
                         flags, specialFlags, detail, 0);
}

}  // namespace

// Passes the joker pools on to the win tests as wildcards. The output pointers may be null;
// otherwise they are filled before the test, so they are set for a losing hand too.
int32_t MJ_TestHuJokersWild(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                            int32_t* joker1CountOut, int32_t* joker2CountOut,
                            int32_t* tileIndexOut, DWORD flags, DWORD specialFlags,
                            MJHuDetail* detail, DWORD mode) {
  return TestWithJokers(counts, tile, joker1, joker2, joker1CountOut, joker2CountOut,
                        tileIndexOut, flags, specialFlags, detail, mode, true);
}

// The counts reported are those MJ_TakeJokers gave, although the hand itself is tested with empty
// pools.
int32_t MJ_TestHuJokersNatural(const int32_t* counts, int32_t tile, int32_t joker1,
                               int32_t joker2, int32_t* joker1CountOut, int32_t* joker2CountOut,
                               int32_t* tileIndexOut, DWORD flags, DWORD specialFlags,
                               MJHuDetail* detail, DWORD mode) {
  return TestWithJokers(counts, tile, joker1, joker2, joker1CountOut, joker2CountOut,
                        tileIndexOut, flags, specialFlags, detail, mode, false);
}

int32_t MJ_TestHuBase(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                      DWORD flags, DWORD specialFlags, MJHuDetail* detail, DWORD mode) {
  if (!counts) return 0;
  // These refusals depend only on flags and mode, and they return before detail is written.
  if ((flags & MJ_RULE_NO_DISCARD_HU) && (mode & MJ_MODE_DISCARD)) return 0;
  if ((flags & MJ_RULE_NO_ROB_GANG_HU) && (mode & MJ_MODE_ROBBED_GANG)) return 0;
  int32_t pool1 = 0, pool2 = 0, tileIndex = 0;
  if (!(flags & MJ_RULE_JOKERS)) {
    Counters copy;
    std::memcpy(copy, counts, sizeof copy);
    MJ_TakeJokers(copy, tile, joker1, joker2, &tileIndex, flags, 0, &pool2);
    return MJ_CanHu(copy, 0, 0, -1, -1, tileIndex, flags, specialFlags, detail, mode);
  }
  // A negative tile is never a joker, so a hand tested without a new tile takes the first branch
  // below.
  const bool tileIsJoker = MJ_IsJokerID(tile, joker1, joker2, flags) != 0;
  const bool fromOther = (mode & MJ_MODE_FROM_OTHER) != 0;

  if (!tileIsJoker) {
    // The held jokers matter only with claimable jokers: count them then.
    int32_t extra = 0;
    if ((flags & MJ_RULE_JOKER_CLAIMABLE) &&
        int64_t{MJ_CountJokers(counts, joker1, joker2, flags, &extra)} + extra >= 1 &&
        MJ_TestHuJokersNatural(counts, tile, joker1, joker2, &pool1, &pool2, &tileIndex, flags,
                               specialFlags, detail, mode))
      return 8;
    // Reached also after a failed natural attempt, which worked on its own copy; the pools and
    // tile index are simply written again.
    return MJ_TestHuJokersWild(counts, tile, joker1, joker2, &pool1, &pool2, &tileIndex, flags,
                               specialFlags, detail, mode);
  }
  // A claimable joker is first tried at its own face. That is its only use when it came from
  // another player, while the player's own may still serve as a wildcard.
  if (flags & MJ_RULE_JOKER_CLAIMABLE) {
    if (MJ_TestHuJokersNatural(counts, tile, joker1, joker2, &pool1, &pool2, &tileIndex, flags,
                               specialFlags, detail, mode))
      return 8;
    if (fromOther) return 0;
    return MJ_TestHuJokersWild(counts, tile, joker1, joker2, &pool1, &pool2, &tileIndex, flags,
                               specialFlags, detail, mode);
  }
  // A joker thrown by another player never completes a hand.
  if (fromOther) return 0;
  return MJ_TestHuJokersWild(counts, tile, joker1, joker2, &pool1, &pool2, &tileIndex, flags,
                             specialFlags, detail, mode);
}

// The joker counts come on top of the counters, so jokers passed as a pool must already be out of
// counts, or they would be used twice.
int32_t MJ_CanHu(const int32_t* counts, int32_t joker1Count, int32_t joker2Count, int32_t joker1,
                 int32_t joker2, int32_t tileIndex, DWORD flags, DWORD specialFlags,
                 MJHuDetail* detail, DWORD mode) {
  if (!counts) return 0;
  Counters copy;
  std::memcpy(copy, counts, sizeof copy);
  return CanHuOwned(copy, joker1Count, joker2Count, joker1, joker2, tileIndex, flags,
                    specialFlags, detail, mode);
}
