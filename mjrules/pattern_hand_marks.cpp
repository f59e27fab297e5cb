// The special-hand forms of the pattern tests, and the run of all eleven.
#include "mjrules/pattern_wins.h"
#include "mjrules/rule_flags.h"
#include "mjrules/win_test.h"

namespace {

// The hand bit serves twice: joined to the mode, it tells MJ_TestHuBase which hand is wanted, and
// after a win it becomes the mark in dwFlags[0].
int32_t SpecialMark(const int32_t* counts, int32_t tile, int32_t joker1, int32_t joker2,
                    DWORD flags, DWORD specialFlags, MJHuDetail* detail, DWORD mode, DWORD hand) {
  if (!MJ_TestHuBase(counts, tile, joker1, joker2, flags, specialFlags, detail, mode | hand))
    return 0;
  if (detail) detail->dwFlags[0] |= hand;
  return 8;
}

}  // namespace

#define MJ_PATTERN_PARAMS                                                                   \
  const int32_t *counts, int32_t tile, int32_t joker1, int32_t joker2, DWORD flags,       \
      DWORD specialFlags, MJHuDetail *detail, DWORD mode
// Must keep the order of MJ_PATTERN_PARAMS: neighbouring arguments share a type, so a swap would
// still compile.
#define MJ_PATTERN_ARGS counts, tile, joker1, joker2, flags, specialFlags, detail, mode

int32_t MJ_TestHuSevenPairsMark(MJ_PATTERN_PARAMS) {
  return SpecialMark(MJ_PATTERN_ARGS, MJ_SPECIAL_SEVEN_PAIRS);
}

int32_t MJ_TestHuAllSeparatedMark(MJ_PATTERN_PARAMS) {
  return SpecialMark(MJ_PATTERN_ARGS, MJ_SPECIAL_ALL_SEPARATED);
}

int32_t MJ_TestHuSevenHonorsMark(MJ_PATTERN_PARAMS) {
  return SpecialMark(MJ_PATTERN_ARGS, MJ_SPECIAL_SEVEN_HONORS);
}

int32_t MJ_TestHuAllHonorsMark(MJ_PATTERN_PARAMS, DWORD mask) {
  // A mask of 0 sets no limit; any other mask must contain MJ_MELDS_ONE_SHAPE or the hand is
  // refused untested.
  if (mask != 0 && !(mask & MJ_MELDS_ONE_SHAPE)) return 0;
  return SpecialMark(MJ_PATTERN_ARGS, MJ_SPECIAL_ALL_HONORS);
}

int32_t MJ_TestHuAll258Mark(MJ_PATTERN_PARAMS, DWORD mask) {
  if (mask != 0 && !(mask & MJ_MELDS_ALL_258)) return 0;
  return SpecialMark(MJ_PATTERN_ARGS, MJ_SPECIAL_ALL_258);
}

int32_t MJ_TestHuAnyPattern(MJ_PATTERN_PARAMS, DWORD mask) {
  using PatternTest = int32_t (*)(MJ_PATTERN_PARAMS);
  // Order matters, because the first success ends the run and later patterns are then neither
  // tested nor marked. The caller gets 8 whichever test matched.
  static constexpr PatternTest kWaits[] = {
      &MJ_TestHuJokerPair, &MJ_TestHuSingleWait, &MJ_TestHuTripletWait,    &MJ_TestHuClosedWait,
      &MJ_TestHuEdgeWait,  &MJ_TestHuOpenWait,   &MJ_TestHuSevenPairsMark, &MJ_TestHuAllSeparatedMark,
      &MJ_TestHuSevenHonorsMark};
  for (PatternTest test : kWaits) {
    if (test(MJ_PATTERN_ARGS)) return 8;
  }
  // These two take the extra mask, so they do not fit the PatternTest type and are called after
  // the table.
  if (MJ_TestHuAllHonorsMark(MJ_PATTERN_ARGS, mask)) return 8;
  if (MJ_TestHuAll258Mark(MJ_PATTERN_ARGS, mask)) return 8;
  return 0;
}
