#include "mjrules/hu_detail.h"

#include <climits>

#include "mjrules/claim_tests.h"
#include "mjrules/joker_pools.h"
#include "mjrules/tile_codes.h"

namespace {

// Meld entries in use, whatever the stored count says.
int32_t UsedMelds(const MJHuDetail* detail) {
  if (detail->nMeldCount < 0) return 0;
  return detail->nMeldCount > MJ_HU_MELD_CAPACITY ? MJ_HU_MELD_CAPACITY : detail->nMeldCount;
}

bool HoldsJoker(const MJHuMeld& meld) {
  for (int32_t t : meld.nTiles) {
    if (t < 0) return true;
  }
  return false;
}

int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

int32_t MJHuDetail::PushMeld(MJHuDetail* detail, int32_t kind, int32_t t1, int32_t t2, int32_t t3,
                             int32_t t4) {
  if (!detail) return 0;
  const int32_t used = UsedMelds(detail);
  if (used >= MJ_HU_MELD_CAPACITY) return 0;
  detail->melds[used] = MJHuMeld{kind, {t1, t2, t3, t4}, {0, 0}};
  detail->nMeldCount = used + 1;
  return 1;
}

int32_t MJHuDetail::AddMeld(MJHuDetail* detail, int32_t kind, int32_t index, int32_t fromPool1,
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

int32_t MJHuDetail::AddJokerMeld(MJHuDetail* detail, int32_t kind, int32_t fromPool1,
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

int32_t MJHuDetail::CountGangs(const MJHuDetail* detail) {
  if (!detail) return 0;
  int32_t gangs = 0;
  for (int32_t m = 0; m < UsedMelds(detail); ++m) {
    if (detail->melds[m].nKind == MJ_MELD_GANG) ++gangs;
  }
  return gangs;
}

int32_t MJHuDetail::CountJokerEntries(const MJHuDetail* detail) {
  if (!detail) return 0;
  int32_t jokers = 0;
  for (int32_t m = 0; m < UsedMelds(detail); ++m) {
    for (int32_t t : detail->melds[m].nTiles) {
      if (t < 0) ++jokers;
    }
  }
  return jokers;
}

int32_t MJHuDetail::CountCheckedMelds(const MJHuDetail* detail, int32_t joker1, int32_t joker2,
                                      DWORD flags) {
  if (!detail) return 0;
  int32_t checked = 0;
  for (int32_t m = 0; m < UsedMelds(detail); ++m) {
    if (!HoldsJoker(detail->melds[m])) continue;
    if (!MJ_CheckMeld(&detail->melds[m], joker1, joker2, flags)) return 0;
    ++checked;
  }
  return checked;
}

int32_t MJ_CheckMeld(const MJHuMeld* entry, int32_t joker1, int32_t joker2, DWORD flags) {
  if (!entry) return 0;
  int32_t t[4];
  for (int k = 0; k < 4; ++k) {
    const int32_t v = entry->nTiles[k];
    t[k] = v >= 0 ? v : (v == INT32_MIN ? 0 : -v);
  }
  switch (entry->nKind) {
    case MJ_MELD_SEQUENCE: {
      int32_t counts[MJ_COUNTER_COUNT] = {};
      for (int k = 0; k < 3; ++k) {
        if (MJ_IsCounterIndex(t[k])) ++counts[t[k]];
      }
      return MJ_CanChiIndex(counts, t[0], joker1, joker2, flags) ? 1 : 0;
    }
    case MJ_MELD_TRIPLET:
      return (t[0] == t[1] && t[1] == t[2]) ? 1 : 0;
    case MJ_MELD_PAIR:
      return t[0] == t[1] ? 1 : 0;
    case MJ_MELD_GANG:
      return (t[0] == t[1] && t[1] == t[2] && t[2] == t[3]) ? 1 : 0;
    default:
      return 0;
  }
}

void MergeTileCounts(MJHuDetail* destination, const MJHuDetail* source) {
  if (!destination || !source) return;
  for (int k = 0; k < 4; ++k) destination->dwFlags[k] |= source->dwFlags[k];
  for (int k = 0; k < MJ_HU_VALUE_COUNT; ++k) {
    // Wrapping sums: a stored record may hold anything.
    destination->nValues[k] = WrappingAdd(destination->nValues[k], source->nValues[k]);
    destination->nValues2[k] = WrappingAdd(destination->nValues2[k], source->nValues2[k]);
  }
}
