// The general win search: split the natural tiles into sets and at most one
// pair, spending jokers where tiles are missing. The lowest tile left is
// always placed first, so each level only tries the sets that contain it.
#include <bit>
#include <climits>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mjrules/hu_detail.h"
#include "mjrules/joker_pools.h"
#include "mjrules/rule_flags.h"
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

// Works on the caller's counters in place. A bit per counter 1..63 says
// which hold tiles, so the lowest tile left is one bit scan away.
class Search {
 public:
  Search(int32_t* counts, uint64_t occupied, int32_t pool1, int32_t pool2, int32_t joker1Index,
         int32_t joker2Index, DWORD flags, MJHuDetail* detail)
      : c_(counts), occ_(occupied), p1_(pool1), p2_(pool2), j1_(joker1Index), j2_(joker2Index),
        flags_(flags), detail_(detail) {}

  // A necessary condition, so it only cuts branches that cannot succeed.
  // Group the tiles left into clusters no meld crosses. Every meld takes 3
  // tiles (natural and joker), the one pair 2, a gang 4 naturals; so a
  // cluster of t tiles without a four needs (3 - t % 3) % 3 jokers, one
  // less if it holds the pair; and all tiles plus jokers leave 0 mod 3, or
  // 2 with the pair still free, unless a four may yet be a gang.
  bool MayWin(bool pairTaken) const {
    static constexpr int32_t kNeed[3] = {0, 2, 1};
    const int32_t jokers = Jokers();
    int32_t need = 0, total = 0, t = 0, prev = 0;
    bool four = false, anyFour = false;
    for (uint64_t rest = occ_; rest; rest &= rest - 1) {
      const int32_t i = std::countr_zero(rest);
      const int32_t n = c_[i];
      if (t && !Linked(prev, i)) {
        if (!four) need += kNeed[t % 3];
        t = 0, four = false;
      }
      t += n, total += n, prev = i;
      four |= n >= 4;
      anyFour |= n >= 4;
    }
    if (!four) need += kNeed[t % 3];
    if (need - (pairTaken ? 0 : 1) > jokers) return false;
    const int32_t left = (total + jokers) % 3;
    return anyFour || left == 0 || (left == 2 && !pairTaken);
  }

  int32_t Pool1() const { return p1_; }
  int32_t Pool2() const { return p2_; }

  bool Run(bool pairTaken) {
    if (occ_ == 0) return RunJokersOnly(pairTaken);
    const int32_t i = std::countr_zero(occ_);
    const int32_t n = c_[i];

    if (n == 4) {
      Take(i, 4);
      if (Run(pairTaken)) return Record(MJ_MELD_GANG, i, 0, 0);
      Put(i, 4);
    }
    if (n >= 3) {
      Take(i, 3);
      if (Run(pairTaken)) return Record(MJ_MELD_TRIPLET, i, 0, 0);
      Put(i, 3);
    }
    const int32_t jokers = Jokers();
    if (n >= 2 && jokers >= 1 && TryWithJokers(i, 2, 1, pairTaken, MJ_MELD_TRIPLET)) return true;
    if (jokers >= 2 && TryWithJokers(i, 1, 2, pairTaken, MJ_MELD_TRIPLET)) return true;
    if (!pairTaken) {
      if (n >= 2) {
        Take(i, 2);
        if (Run(true)) return Record(MJ_MELD_PAIR, i, 0, 0);
        Put(i, 2);
      }
      if (jokers >= 1 && TryWithJokers(i, 1, 1, true, MJ_MELD_PAIR)) return true;
    }
    return i >= 30 ? RunHonorSequences(i, pairTaken) : RunSuitSequences(i, pairTaken);
  }

 private:
  int32_t Jokers() const { return PoolJokers(p1_, p2_); }

  // Can a melds of tiles i and j (i < j) hold both? Suit runs span at most
  // two steps within one ten; honour runs, when allowed, stay among the
  // winds or among the dragons.
  bool Linked(int32_t i, int32_t j) const {
    if (i < 30) return j - i <= 2 && i / 10 == j / 10;
    if (!(flags_ & MJ_RULE_HONOR_SEQUENCES)) return false;
    return (i >= 31 && j <= 34) || (i >= 35 && j <= 37);
  }


  void Take(int32_t i, int32_t n) {
    c_[i] -= n;
    occ_ &= ~(uint64_t{c_[i] == 0} << i);
  }
  void Put(int32_t i, int32_t n) {
    c_[i] += n;
    occ_ |= uint64_t{1} << i;
  }

  bool Record(int32_t kind, int32_t index, int32_t from1, int32_t from2,
              int32_t place = MJ_JOKER_FIRST, int32_t shape = MJ_RUN_PLAIN) {
    if (detail_) MJHuDetail::AddMeld(detail_, kind, index, from1, from2, j1_, j2_, place, shape);
    return true;
  }

  // Takes `tiles` of index i plus `jokers` jokers as a set of `kind`.
  bool TryWithJokers(int32_t i, int32_t tiles, int32_t jokers, bool pairAfter, int32_t kind) {
    Take(i, tiles);
    const int32_t saved1 = p1_, saved2 = p2_;
    DrawJokers(&p1_, &p2_, jokers);
    const int32_t from1 = saved1 - p1_, from2 = saved2 - p2_;  // before deeper draws
    if (Run(pairAfter)) return Record(kind, i, from1, from2);
    p1_ = saved1, p2_ = saved2;
    Put(i, tiles);
    return false;
  }

  bool RunJokersOnly(bool pairTaken) {
    const int32_t jokers = Jokers();
    if (jokers == 0) return true;  // sets only is complete too
    if (jokers >= 3) {
      const int32_t saved1 = p1_, saved2 = p2_;
      DrawJokers(&p1_, &p2_, 3);
      const int32_t from1 = saved1 - p1_, from2 = saved2 - p2_;
      if (Run(pairTaken)) return RecordJokers(MJ_MELD_TRIPLET, from1, from2);
      p1_ = saved1, p2_ = saved2;
    }
    if (pairTaken || jokers < 2) return false;
    const int32_t saved1 = p1_, saved2 = p2_;
    DrawJokers(&p1_, &p2_, 2);
    const int32_t from1 = saved1 - p1_, from2 = saved2 - p2_;
    if (Run(true)) return RecordJokers(MJ_MELD_PAIR, from1, from2);
    p1_ = saved1, p2_ = saved2;
    return false;
  }

  bool RecordJokers(int32_t kind, int32_t from1, int32_t from2) {
    if (detail_) MJHuDetail::AddJokerMeld(detail_, kind, from1, from2, j1_, j2_);
    return true;
  }

  bool TakeRun(int32_t a, int32_t b, int32_t c, bool pairTaken, int32_t record, int32_t shape) {
    if (c_[a] <= 0 || c_[b] <= 0 || c_[c] <= 0) return false;
    Take(a, 1), Take(b, 1), Take(c, 1);
    if (Run(pairTaken)) return Record(MJ_MELD_SEQUENCE, record, 0, 0, MJ_JOKER_FIRST, shape);
    Put(a, 1), Put(b, 1), Put(c, 1);
    return false;
  }

  bool TakeRunWithJoker(int32_t a, int32_t b, bool pairTaken, int32_t record, int32_t place,
                        int32_t shape) {
    if (c_[a] <= 0 || c_[b] <= 0 || Jokers() < 1) return false;
    Take(a, 1), Take(b, 1);
    const int32_t saved1 = p1_, saved2 = p2_;
    DrawJokers(&p1_, &p2_, 1);
    const int32_t from1 = saved1 - p1_, from2 = saved2 - p2_;
    if (Run(pairTaken)) return Record(MJ_MELD_SEQUENCE, record, from1, from2, place, shape);
    p1_ = saved1, p2_ = saved2;
    Put(a, 1), Put(b, 1);
    return false;
  }

  bool RunHonorSequences(int32_t i, bool pairTaken) {
    (void)i;
    if (!(flags_ & MJ_RULE_HONOR_SEQUENCES)) return false;
    for (const HonorRun& r : kHonorRuns) {
      if (TakeRun(r.a, r.b, r.c, pairTaken, r.a, r.shape)) return true;
    }
    for (const HonorPair& p : kHonorPairs) {
      if (TakeRunWithJoker(p.a, p.b, pairTaken, p.a, p.place, p.shape)) return true;
    }
    return false;
  }

  bool RunSuitSequences(int32_t i, bool pairTaken) {
    const int32_t v = i % 10;
    if (v <= 7 && TakeRun(i, i + 1, i + 2, pairTaken, i, MJ_RUN_PLAIN)) return true;
    if (v <= 8 && TakeRunWithJoker(i, i + 1, pairTaken, i, MJ_JOKER_LAST, MJ_RUN_PLAIN))
      return true;
    if (v <= 7 && TakeRunWithJoker(i, i + 2, pairTaken, i, MJ_JOKER_MIDDLE, MJ_RUN_PLAIN))
      return true;
    return false;
  }

  int32_t* c_;
  uint64_t occ_;  // bit i set while counter i (1..63) holds tiles
  int32_t p1_, p2_;
  int32_t j1_, j2_;
  DWORD flags_;
  MJHuDetail* detail_;
};

// Checks counters 1..63 are within 0..MJ_MAX_SEARCH_TILES; gives their sum
// and a bit per counter that holds tiles.
bool ScanCounters(const int32_t* counts, uint64_t* occupied, int32_t* natural) {
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi32(MJ_MAX_SEARCH_TILES);
  __m128i bad = _mm_setzero_si128(), sum = _mm_setzero_si128();
  uint64_t occ = 0;
  for (int32_t g = 0; g < MJ_COUNTER_COUNT / 4; ++g) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + 4 * g));
    if (g == 0) v = _mm_and_si128(v, _mm_set_epi32(-1, -1, -1, 0));  // counter 0 is never counted
    bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpgt_epi32(v, limit),
                                         _mm_cmplt_epi32(v, _mm_setzero_si128())));
    sum = _mm_add_epi32(sum, v);
    const int empty = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, _mm_setzero_si128())));
    occ |= static_cast<uint64_t>(~empty & 0xF) << (4 * g);
  }
  if (_mm_movemask_epi8(bad)) return false;
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
  *occupied = occ;
  *natural = _mm_cvtsi128_si32(sum);
  return true;
#else
  uint64_t occ = 0;
  int32_t total = 0;
  bool bad = false;
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    bad |= counts[i] < 0 || counts[i] > MJ_MAX_SEARCH_TILES;
    total += bad ? 0 : counts[i];
    occ |= uint64_t{counts[i] != 0} << i;
  }
  *occupied = occ;
  *natural = total;
  return !bad;
#endif
}

}  // namespace

int32_t MJ_CanHuGeneral(int32_t* counts, int32_t* joker1Count, int32_t* joker2Count,
                        int32_t joker1Index, int32_t joker2Index, int32_t /*tileIndex*/,
                        DWORD flags, DWORD /*specialFlags*/, MJHuDetail* detail,
                        int32_t pairTaken) {
  if (!counts || !joker1Count || !joker2Count) return 0;
  // Bad counters would make the search run away: refuse them. A counter
  // above MJ_MAX_SEARCH_TILES (or below 0) alone makes the hand too large.
  uint64_t occupied = 0;
  int32_t natural = 0;
  if (!ScanCounters(counts, &occupied, &natural)) return 0;
  const int64_t jokers = int64_t{*joker1Count > 0 ? *joker1Count : 0} +
                         int64_t{*joker2Count > 0 ? *joker2Count : 0};
  if (natural + jokers > MJ_MAX_SEARCH_TILES) return 0;

  // The search restores what it takes on failure and leaves a success
  // consumed, pools included.
  Search search(counts, occupied, *joker1Count, *joker2Count, joker1Index, joker2Index, flags,
                detail);
  const bool won = search.MayWin(pairTaken != 0) && search.Run(pairTaken != 0);
  *joker1Count = search.Pool1();
  *joker2Count = search.Pool2();
  return won ? 8 : 0;
}
