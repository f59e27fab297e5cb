// The record a successful win test leaves: the sets it split the hand into,
// jokers marked by negated indexes, plus flag words and value tables that
// scoring fills.
#pragma once

#include <cstdint>

#include "mjrules/joker_pools.h"
#include "platform/core/wintypes.h"

// Set kinds of a meld entry; 32 and up are special-hand markers without tiles.
constexpr int32_t MJ_MELD_SEQUENCE = 1;
constexpr int32_t MJ_MELD_TRIPLET = 2;
constexpr int32_t MJ_MELD_PAIR = 4;
constexpr int32_t MJ_MELD_GANG = 8;
constexpr int32_t MJ_MARK_ALL_SEPARATED = 32;
constexpr int32_t MJ_MARK_SEVEN_HONORS = 64;
constexpr int32_t MJ_MARK_ALL_HONORS = 128;
constexpr int32_t MJ_MARK_ALL_258 = 256;

// Where the one joker of a recorded sequence stands, and which honour
// sequences skip a face.
constexpr int32_t MJ_JOKER_FIRST = 0;
constexpr int32_t MJ_JOKER_MIDDLE = 1;
constexpr int32_t MJ_JOKER_LAST = 2;
constexpr int32_t MJ_RUN_PLAIN = 0;      // i, i+1, i+2
constexpr int32_t MJ_RUN_SKIP_LOW = 1;   // i, i+2, i+3
constexpr int32_t MJ_RUN_SKIP_HIGH = 2;  // i, i+1, i+3

// One set: kind, four tile entries (index of a natural tile, negated joker
// index where a joker stands in, 0 past the set's tiles), two spare words.
struct MJHuMeld {
  int32_t nKind;
  int32_t nTiles[4];
  int32_t nSpare[2];
};

constexpr int32_t MJ_HU_MELD_CAPACITY = 8;
constexpr int32_t MJ_HU_VALUE_COUNT = 32;

struct MJHuDetail {
  DWORD dwFlags[4];  // 0: scoring result flags; 1: pattern marks; 2, 3: scoring flags
  int32_t nValues[MJ_HU_VALUE_COUNT];   // per win type k at k - 1
  int32_t nValues2[MJ_HU_VALUE_COUNT];  // a second per-type table
  int32_t nMeldCount;
  MJHuMeld melds[MJ_HU_MELD_CAPACITY];
  int32_t nReserved[4];

  // Appends an entry; answers 1, or 0 when the list is full (nothing written).
  static int32_t PushMeld(MJHuDetail* detail, int32_t kind, int32_t t1, int32_t t2, int32_t t3,
                          int32_t t4);
  // Appends a set of `kind` on `index` with fromPool1 + fromPool2 jokers, each
  // named from the pool with fewer left; answers the new meld count.
  static int32_t AddMeld(MJHuDetail* detail, int32_t kind, int32_t index, int32_t fromPool1,
                         int32_t fromPool2, int32_t joker1Index, int32_t joker2Index,
                         int32_t jokerPlace, int32_t shape);
  // Appends a pair (kind 4) or triplet (kind 2) of jokers only.
  static int32_t AddJokerMeld(MJHuDetail* detail, int32_t kind, int32_t fromPool1,
                              int32_t fromPool2, int32_t joker1Index, int32_t joker2Index);
  // Meld entries in use, whatever the stored count says.
  static int32_t UsedMelds(const MJHuDetail* detail) {
    if (detail->nMeldCount < 0) return 0;
    return detail->nMeldCount > MJ_HU_MELD_CAPACITY ? MJ_HU_MELD_CAPACITY : detail->nMeldCount;
  }
  static int32_t CountGangs(const MJHuDetail* detail);
  static int32_t CountJokerEntries(const MJHuDetail* detail);
  // Non-zero when every entry holding a joker passes MJ_CheckMeld with its
  // jokers read at their own face: the number of such entries.
  static int32_t CountCheckedMelds(const MJHuDetail* detail, int32_t joker1, int32_t joker2,
                                   DWORD flags);
};
static_assert(sizeof(MJHuDetail) == 129 * 4, "MJHuDetail is 129 words");

// Defined here: a win search records a meld at every step.
inline int32_t MJHuDetail::PushMeld(MJHuDetail* detail, int32_t kind, int32_t t1, int32_t t2, int32_t t3,
                             int32_t t4) {
  if (!detail) return 0;
  const int32_t used = UsedMelds(detail);
  if (used >= MJ_HU_MELD_CAPACITY) return 0;
  detail->melds[used] = MJHuMeld{kind, {t1, t2, t3, t4}, {0, 0}};
  detail->nMeldCount = used + 1;
  return 1;
}

inline int32_t MJHuDetail::AddMeld(MJHuDetail* detail, int32_t kind, int32_t index, int32_t fromPool1,
                            int32_t fromPool2, int32_t joker1Index, int32_t joker2Index,
                            int32_t jokerPlace, int32_t shape) {
  if (!detail) return 0;
  int32_t left1 = fromPool1;
  int32_t left2 = fromPool2;
  auto joker = [&] { return -MJ_TakeFromSmaller(&left1, &left2, joker1Index, joker2Index); };
  const int64_t n = int64_t{fromPool1} + fromPool2;
  const int32_t i = index;
  int32_t t[4] = {0, 0, 0, 0};
  // Fill in the table's order so the jokers are named left to right.
  auto set = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    t[0] = a;
    t[1] = b;
    t[2] = c;
    t[3] = d;
  };
  switch (kind) {
    case MJ_MELD_GANG:
      if (n == 0) set(i, i, i, i);
      else if (n == 1) set(i, i, i, joker());
      break;
    case MJ_MELD_TRIPLET:
      if (n == 0) set(i, i, i, 0);
      else if (n == 1) set(i, i, joker(), 0);
      else if (n == 2) {
        const int32_t j1 = joker();
        set(i, j1, joker(), 0);
      }
      break;
    case MJ_MELD_PAIR:
      if (n == 0) set(i, i, 0, 0);
      else if (n == 1) set(i, joker(), 0, 0);
      else if (n == 2) {
        const int32_t j1 = joker();
        set(j1, joker(), 0, 0);
      }
      break;
    case MJ_MELD_SEQUENCE:
      if (n == 0) {
        if (shape == MJ_RUN_PLAIN) set(i, i + 1, i + 2, 0);
        else if (shape == MJ_RUN_SKIP_HIGH) set(i, i + 1, i + 3, 0);
        else if (shape == MJ_RUN_SKIP_LOW) set(i, i + 2, i + 3, 0);
      } else if (n == 1) {
        if (jokerPlace == MJ_JOKER_LAST && shape == MJ_RUN_PLAIN) set(i, i + 1, joker(), 0);
        else if (jokerPlace == MJ_JOKER_MIDDLE && shape == MJ_RUN_PLAIN) set(i, joker(), i + 2, 0);
        else if ((jokerPlace == MJ_JOKER_LAST && shape == MJ_RUN_SKIP_LOW) ||
                 (jokerPlace == MJ_JOKER_MIDDLE && shape == MJ_RUN_SKIP_HIGH))
          set(i, joker(), i + 3, 0);
        else if (jokerPlace == MJ_JOKER_FIRST) set(joker(), i, i + 1, 0);
      }
      break;
    default:
      break;
  }
  PushMeld(detail, kind, t[0], t[1], t[2], t[3]);
  return detail->nMeldCount;
}

inline int32_t MJHuDetail::AddJokerMeld(MJHuDetail* detail, int32_t kind, int32_t fromPool1,
                                 int32_t fromPool2, int32_t joker1Index, int32_t joker2Index) {
  if (!detail) return 0;
  int32_t left1 = fromPool1;
  int32_t left2 = fromPool2;
  auto joker = [&] { return -MJ_TakeFromSmaller(&left1, &left2, joker1Index, joker2Index); };
  int32_t t[4] = {0, 0, 0, 0};
  if (kind == MJ_MELD_PAIR) {
    t[0] = joker();
    t[1] = joker();
  } else if (kind == MJ_MELD_TRIPLET) {
    t[0] = joker();
    t[1] = joker();
    t[2] = joker();
  }
  PushMeld(detail, kind, t[0], t[1], t[2], t[3]);
  return detail->nMeldCount;
}

// Checks one entry with its tile entries read as absolute values.
int32_t MJ_CheckMeld(const MJHuMeld* entry, int32_t joker1, int32_t joker2, DWORD flags);
// ORs the flag words of `source` into `destination` and adds both value
// tables; the meld list is not touched.
void MergeTileCounts(MJHuDetail* destination, const MJHuDetail* source);
