// The general win search: split the natural tiles into sets and at most one
// pair, spending jokers where tiles are missing. The lowest tile left is
// always placed first, so each level only tries the sets that contain it.
#include <climits>
#include <cstdint>

#include "mjrules/hu_detail.h"
#include "mjrules/joker_pools.h"
#include "mjrules/tile_codes.h"
#include "mjrules/win_test.h"

namespace {

struct HonorRun {
  int32_t a, b, c;
  int32_t shape;
};
constexpr HonorRun kHonorRuns[] = {{31, 32, 33, MJ_RUN_PLAIN},
                                   {31, 32, 34, MJ_RUN_SKIP_HIGH},
                                   {32, 33, 34, MJ_RUN_PLAIN},
                                   {31, 33, 34, MJ_RUN_SKIP_LOW},
                                   {35, 36, 37, MJ_RUN_PLAIN}};

struct HonorPair {
  int32_t a, b;
  int32_t place;
  int32_t shape;
};
constexpr HonorPair kHonorPairs[] = {
    {31, 32, MJ_JOKER_LAST, MJ_RUN_PLAIN},   {31, 33, MJ_JOKER_MIDDLE, MJ_RUN_PLAIN},
    {31, 34, MJ_JOKER_MIDDLE, MJ_RUN_SKIP_HIGH}, {32, 33, MJ_JOKER_LAST, MJ_RUN_PLAIN},
    {32, 34, MJ_JOKER_MIDDLE, MJ_RUN_PLAIN}, {33, 34, MJ_JOKER_LAST, MJ_RUN_PLAIN},
    {35, 36, MJ_JOKER_LAST, MJ_RUN_PLAIN},   {35, 37, MJ_JOKER_MIDDLE, MJ_RUN_PLAIN},
    {36, 37, MJ_JOKER_LAST, MJ_RUN_PLAIN}};

// The pool operations of joker_pools.h, inlined for the search's inner loop.
inline int32_t PoolJokers(int32_t a, int32_t b) {
  if (a < 0 || b < 0) return 0;
  const int64_t sum = int64_t{a} + b;
  return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

inline void DrawJokers(int32_t* pool1, int32_t* pool2, int32_t n) {
  for (; n > 0; --n) {
    if (*pool1 > 0 && (*pool2 <= 0 || *pool1 <= *pool2)) --*pool1;
    else if (*pool2 > 0) --*pool2;
    else return;
  }
}

class Search {
 public:
  Search(int32_t* counts, int32_t* pool1, int32_t* pool2, int32_t joker1Index,
         int32_t joker2Index, DWORD flags, MJHuDetail* detail)
      : c_(counts), p1_(pool1), p2_(pool2), j1_(joker1Index), j2_(joker2Index), flags_(flags),
        detail_(detail) {}

  bool Run(int32_t from, bool pairTaken, int32_t natural) {
    if (natural == 0) return RunJokersOnly(pairTaken);
    int32_t i = from;
    while (c_[i] == 0) ++i;  // natural > 0, so a tile lies at or above `from`
    const int32_t n = c_[i];

    if (n == 4) {
      c_[i] = 0;
      if (Run(i, pairTaken, natural - 4)) return Record(MJ_MELD_GANG, i, 0, 0);
      c_[i] = 4;
    }
    if (n >= 3) {
      c_[i] -= 3;
      if (Run(i, pairTaken, natural - 3)) return Record(MJ_MELD_TRIPLET, i, 0, 0);
      c_[i] += 3;
    }
    if (n >= 2 && Jokers() >= 1 && TryWithJokers(i, 2, 1, pairTaken, natural, MJ_MELD_TRIPLET))
      return true;
    if (n >= 1 && Jokers() >= 2 && TryWithJokers(i, 1, 2, pairTaken, natural, MJ_MELD_TRIPLET))
      return true;
    if (!pairTaken) {
      if (n >= 2) {
        c_[i] -= 2;
        if (Run(i, true, natural - 2)) return Record(MJ_MELD_PAIR, i, 0, 0);
        c_[i] += 2;
      }
      if (n >= 1 && Jokers() >= 1 && TryWithJokers(i, 1, 1, true, natural, MJ_MELD_PAIR))
        return true;
    }
    return i >= 30 ? RunHonorSequences(i, pairTaken, natural)
                   : RunSuitSequences(i, pairTaken, natural);
  }

 private:
  int32_t Jokers() const { return PoolJokers(*p1_, *p2_); }

  bool Record(int32_t kind, int32_t index, int32_t from1, int32_t from2,
              int32_t place = MJ_JOKER_FIRST, int32_t shape = MJ_RUN_PLAIN) {
    if (detail_) MJHuDetail::AddMeld(detail_, kind, index, from1, from2, j1_, j2_, place, shape);
    return true;
  }

  // Takes `tiles` of index i plus `jokers` jokers as a set of `kind`.
  bool TryWithJokers(int32_t i, int32_t tiles, int32_t jokers, bool pairAfter, int32_t natural,
                     int32_t kind) {
    int32_t saved1 = 0, saved2 = 0;
    c_[i] -= tiles;
    saved1 = *p1_, saved2 = *p2_;
    DrawJokers(p1_, p2_, jokers);
    const int32_t from1 = saved1 - *p1_, from2 = saved2 - *p2_;
    if (Run(i, pairAfter, natural - tiles)) return Record(kind, i, from1, from2);
    *p1_ = saved1, *p2_ = saved2;
    c_[i] += tiles;
    return false;
  }

  bool RunJokersOnly(bool pairTaken) {
    const int32_t jokers = Jokers();
    if (jokers == 0) return true;  // sets only is complete too
    int32_t saved1 = 0, saved2 = 0;
    if (jokers >= 3) {
      saved1 = *p1_, saved2 = *p2_;
    DrawJokers(p1_, p2_, 3);
      const int32_t from1 = saved1 - *p1_, from2 = saved2 - *p2_;
      if (Run(MJ_COUNTER_COUNT, pairTaken, 0)) return RecordJokers(MJ_MELD_TRIPLET, from1, from2);
      *p1_ = saved1, *p2_ = saved2;
    }
    if (pairTaken || jokers < 2) return false;
    saved1 = *p1_, saved2 = *p2_;
    DrawJokers(p1_, p2_, 2);
    const int32_t from1 = saved1 - *p1_, from2 = saved2 - *p2_;
    if (Run(MJ_COUNTER_COUNT, true, 0)) return RecordJokers(MJ_MELD_PAIR, from1, from2);
    *p1_ = saved1, *p2_ = saved2;
    return false;
  }

  bool RecordJokers(int32_t kind, int32_t from1, int32_t from2) {
    if (detail_) MJHuDetail::AddJokerMeld(detail_, kind, from1, from2, j1_, j2_);
    return true;
  }

  bool TakeRun(int32_t i, int32_t a, int32_t b, int32_t c, bool pairTaken, int32_t natural,
               int32_t record, int32_t shape) {
    if (c_[a] <= 0 || c_[b] <= 0 || c_[c] <= 0) return false;
    --c_[a], --c_[b], --c_[c];
    if (Run(i, pairTaken, natural - 3))
      return Record(MJ_MELD_SEQUENCE, record, 0, 0, MJ_JOKER_FIRST, shape);
    ++c_[a], ++c_[b], ++c_[c];
    return false;
  }

  bool TakeRunWithJoker(int32_t i, int32_t a, int32_t b, bool pairTaken, int32_t natural,
                        int32_t record, int32_t place, int32_t shape) {
    if (c_[a] <= 0 || c_[b] <= 0 || Jokers() < 1) return false;
    int32_t saved1 = 0, saved2 = 0;
    --c_[a], --c_[b];
    saved1 = *p1_, saved2 = *p2_;
    DrawJokers(p1_, p2_, 1);
    const int32_t from1 = saved1 - *p1_, from2 = saved2 - *p2_;
    if (Run(i, pairTaken, natural - 2))
      return Record(MJ_MELD_SEQUENCE, record, from1, from2, place, shape);
    *p1_ = saved1, *p2_ = saved2;
    ++c_[a], ++c_[b];
    return false;
  }

  bool RunHonorSequences(int32_t i, bool pairTaken, int32_t natural) {
    if (!(flags_ & 0x20)) return false;
    for (const HonorRun& r : kHonorRuns) {
      if (TakeRun(i, r.a, r.b, r.c, pairTaken, natural, r.a, r.shape)) return true;
    }
    for (const HonorPair& p : kHonorPairs) {
      if (TakeRunWithJoker(i, p.a, p.b, pairTaken, natural, p.a, p.place, p.shape)) return true;
    }
    return false;
  }

  bool RunSuitSequences(int32_t i, bool pairTaken, int32_t natural) {
    const int32_t v = i % 10;
    if (v <= 7 && TakeRun(i, i, i + 1, i + 2, pairTaken, natural, i, MJ_RUN_PLAIN)) return true;
    if (v <= 8 &&
        TakeRunWithJoker(i, i, i + 1, pairTaken, natural, i, MJ_JOKER_LAST, MJ_RUN_PLAIN))
      return true;
    if (v <= 7 &&
        TakeRunWithJoker(i, i, i + 2, pairTaken, natural, i, MJ_JOKER_MIDDLE, MJ_RUN_PLAIN))
      return true;
    return false;
  }

  int32_t* c_;
  int32_t* p1_;
  int32_t* p2_;
  int32_t j1_, j2_;
  DWORD flags_;
  MJHuDetail* detail_;
};

}  // namespace

int32_t MJ_CanHuGeneral(int32_t* counts, int32_t* joker1Count, int32_t* joker2Count,
                        int32_t joker1Index, int32_t joker2Index, int32_t /*tileIndex*/,
                        DWORD flags, DWORD /*specialFlags*/, MJHuDetail* detail,
                        int32_t pairTaken) {
  if (!counts || !joker1Count || !joker2Count) return 0;
  // Bad counters would make the search run away: refuse them.
  int64_t natural = 0;
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    if (counts[i] < 0) return 0;
    natural += counts[i];
  }
  const int64_t jokers = int64_t{*joker1Count > 0 ? *joker1Count : 0} +
                         int64_t{*joker2Count > 0 ? *joker2Count : 0};
  if (natural + jokers > MJ_MAX_SEARCH_TILES) return 0;

  // Every counter below the lowest tile left is 0 and `natural` counts the
  // tiles of 1..63, so the search never looks past the last counter. It
  // restores what it takes on failure and leaves a success consumed.
  Search search(counts, joker1Count, joker2Count, joker1Index, joker2Index, flags, detail);
  if (!search.Run(1, pairTaken != 0, static_cast<int32_t>(natural))) return 0;
  return 8;
}
