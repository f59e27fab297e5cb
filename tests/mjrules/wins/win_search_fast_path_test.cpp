// The general search's fast paths (occupancy bits, the up-front cluster and
// mod-3 check, the vector scan of the counters) and the win test's skipped
// special-hand calls must never change an answer, the counters and pools
// left behind, or the recorded split. A plain search that walks every
// counter and tries every branch, kept here, is the yardstick.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

#include "mjrules/deal_generator.h"
#include "mjrules/hand_fixture.h"

using namespace mjtest;
using namespace mjdeal;

namespace {

// Indexes of the three tiles of an honour run. The record is given just the lowest index, so shape
// has to tell it where a gap lies.
struct Honor3 {
  int32_t a, b, c, shape;
};
// Any three of the four winds 31 to 34 form a run, as do the three dragons 35 to 37. The order of
// the rows matters: the first one that leads to a win is the split recorded, and the tests compare
// records byte for byte.
constexpr Honor3 kRuns[] = {{31, 32, 33, MJ_RUN_PLAIN},
                            {31, 32, 34, MJ_RUN_SKIP_HIGH},
                            {32, 33, 34, MJ_RUN_PLAIN},
                            {31, 33, 34, MJ_RUN_SKIP_LOW},
                            {35, 36, 37, MJ_RUN_PLAIN}};
struct Honor2 {
  int32_t a, b, place, shape;
};
// Two honours that a joker completes. 31 and 34 are recorded as 31, joker, 34 with the gap after
// the joker. 33-34 and 36-37 put the joker last although the faces that complete them lie below.
constexpr Honor2 kPairs[] = {
    {31, 32, MJ_JOKER_LAST, MJ_RUN_PLAIN},       {31, 33, MJ_JOKER_MIDDLE, MJ_RUN_PLAIN},
    {31, 34, MJ_JOKER_MIDDLE, MJ_RUN_SKIP_HIGH}, {32, 33, MJ_JOKER_LAST, MJ_RUN_PLAIN},
    {32, 34, MJ_JOKER_MIDDLE, MJ_RUN_PLAIN},     {33, 34, MJ_JOKER_LAST, MJ_RUN_PLAIN},
    {35, 36, MJ_JOKER_LAST, MJ_RUN_PLAIN},       {35, 37, MJ_JOKER_MIDDLE, MJ_RUN_PLAIN},
    {36, 37, MJ_JOKER_LAST, MJ_RUN_PLAIN}};

// The plain search: lowest tile first, gang, triplet, triplet with one then
// two jokers, pair, pair with a joker, then runs; nothing cut.
class PlainSearch {
 public:
  // The counters and pools are the caller's own and are edited in place, so they must outlive the
  // search and show what it consumed.
  PlainSearch(int32_t* c, int32_t* p1, int32_t* p2, int32_t j1, int32_t j2, DWORD flags,
              MJHuDetail* d)
      : c_(c), p1_(p1), p2_(p2), j1_(j1), j2_(j2), flags_(flags), d_(d) {}

  // True if the remaining tiles and jokers split into sets with at most one pair; pair says that
  // one is already taken. Each branch takes tiles, recurses, and either records its set on the way
  // back, which puts the innermost set first, or restores what it took. natural must equal the sum
  // of the counters, since the scan for the lowest tile stops at nothing else.
  bool Run(bool pair, int32_t natural) {
    if (natural == 0) return JokersOnly(pair);
    int32_t i = 1;
    while (c_[i] == 0) ++i;
    const int32_t n = c_[i];
    // Exactly four: scattered counters can go higher, and from five up the tile starts with a
    // triplet.
    if (n == 4) {
      c_[i] = 0;
      if (Run(pair, natural - 4)) return Rec(MJ_MELD_GANG, i, 0, 0);
      c_[i] = 4;
    }
    if (n >= 3) {
      c_[i] -= 3;
      if (Run(pair, natural - 3)) return Rec(MJ_MELD_TRIPLET, i, 0, 0);
      c_[i] += 3;
    }
    // Joker triplets come before pairs, which decides the recorded split: 77z with three jokers
    // becomes 77z plus a joker, then a pair of jokers.
    if (n >= 2 && Jokers() >= 1 && WithJokers(i, 2, 1, pair, natural, MJ_MELD_TRIPLET)) return true;
    if (Jokers() >= 2 && WithJokers(i, 1, 2, pair, natural, MJ_MELD_TRIPLET)) return true;
    if (!pair) {
      if (n >= 2) {
        c_[i] -= 2;
        if (Run(true, natural - 2)) return Rec(MJ_MELD_PAIR, i, 0, 0);
        c_[i] += 2;
      }
      if (Jokers() >= 1 && WithJokers(i, 1, 1, true, natural, MJ_MELD_PAIR)) return true;
    }
    if (i >= 30) {
      if (!(flags_ & 0x20)) return false;
      // These runs are not tied to the lowest tile i. With 31 lowest, 35-36-37 may be taken first,
      // and 31 is then dealt with deeper down.
      for (const Honor3& r : kRuns)
        if (Seq(r.a, r.b, r.c, pair, natural, r.a, r.shape)) return true;
      for (const Honor2& p : kPairs)
        if (SeqJoker(p.a, p.b, pair, natural, p.a, p.place, p.shape)) return true;
      return false;
    }
    // A 9 can start no run, and an 8 can do so just with 9 and a joker. An index ending in 0 gives
    // v = 0 and passes these limits, so 10-11-12 counts as a run.
    const int32_t v = i % 10;
    if (v <= 7 && Seq(i, i + 1, i + 2, pair, natural, i, MJ_RUN_PLAIN)) return true;
    if (v <= 8 && SeqJoker(i, i + 1, pair, natural, i, MJ_JOKER_LAST, MJ_RUN_PLAIN)) return true;
    return v <= 7 && SeqJoker(i, i + 2, pair, natural, i, MJ_JOKER_MIDDLE, MJ_RUN_PLAIN);
  }

 private:
  // One negative pool disables both: pools of -1 and 3 give 0 jokers, not 2.
  int32_t Jokers() const { return *p1_ < 0 || *p2_ < 0 ? 0 : *p1_ + *p2_; }
  // Draws from the smaller non-empty pool, pool 1 on a tie. From pools 2 and 1, two draws take one
  // from pool 2, then one from pool 1. Callers check Jokers() first, so the pools do not run
  // short.
  void Draw(int32_t n) {
    for (; n > 0; --n) {
      if (*p1_ > 0 && (*p2_ <= 0 || *p1_ <= *p2_)) --*p1_;
      else if (*p2_ > 0) --*p2_;
    }
  }
  bool Rec(int32_t kind, int32_t i, int32_t f1, int32_t f2, int32_t place = MJ_JOKER_FIRST,
           int32_t shape = MJ_RUN_PLAIN) {
    MJHuDetail::AddMeld(d_, kind, i, f1, f2, j1_, j2_, place, shape);
    return true;
  }
  // pair is the state after this set, so a caller forming the pair passes true. The pools are
  // restored from saved values because Draw chooses between them by their sizes.
  bool WithJokers(int32_t i, int32_t tiles, int32_t jokers, bool pair, int32_t natural,
                  int32_t kind) {
    c_[i] -= tiles;
    const int32_t s1 = *p1_, s2 = *p2_;
    Draw(jokers);
    const int32_t f1 = s1 - *p1_, f2 = s2 - *p2_;
    if (Run(pair, natural - tiles)) return Rec(kind, i, f1, f2);
    *p1_ = s1, *p2_ = s2;
    c_[i] += tiles;
    return false;
  }
  // Jokers left alone form triplets and at most one pair: 2, 3 and 5 work if no pair is taken yet,
  // while 1 and 4 leave a remainder in every order.
  bool JokersOnly(bool pair) {
    const int32_t j = Jokers();
    if (j == 0) return true;
    if (j >= 3) {
      const int32_t s1 = *p1_, s2 = *p2_;
      Draw(3);
      const int32_t f1 = s1 - *p1_, f2 = s2 - *p2_;
      if (Run(pair, 0)) {
        MJHuDetail::AddJokerMeld(d_, MJ_MELD_TRIPLET, f1, f2, j1_, j2_);
        return true;
      }
      *p1_ = s1, *p2_ = s2;
    }
    if (pair || j < 2) return false;
    const int32_t s1 = *p1_, s2 = *p2_;
    Draw(2);
    const int32_t f1 = s1 - *p1_, f2 = s2 - *p2_;
    if (Run(true, 0)) {
      MJHuDetail::AddJokerMeld(d_, MJ_MELD_PAIR, f1, f2, j1_, j2_);
      return true;
    }
    *p1_ = s1, *p2_ = s2;
    return false;
  }
  bool Seq(int32_t a, int32_t b, int32_t c, bool pair, int32_t natural, int32_t rec,
           int32_t shape) {
    // All three need checking because the honour runs are tried whether or not their tiles are
    // present.
    if (c_[a] <= 0 || c_[b] <= 0 || c_[c] <= 0) return false;
    --c_[a], --c_[b], --c_[c];
    if (Run(pair, natural - 3)) return Rec(MJ_MELD_SEQUENCE, rec, 0, 0, MJ_JOKER_FIRST, shape);
    ++c_[a], ++c_[b], ++c_[c];
    return false;
  }
  bool SeqJoker(int32_t a, int32_t b, bool pair, int32_t natural, int32_t rec, int32_t place,
                int32_t shape) {
    if (c_[a] <= 0 || c_[b] <= 0 || Jokers() < 1) return false;
    --c_[a], --c_[b];
    const int32_t s1 = *p1_, s2 = *p2_;
    Draw(1);
    const int32_t f1 = s1 - *p1_, f2 = s2 - *p2_;
    if (Run(pair, natural - 2)) return Rec(MJ_MELD_SEQUENCE, rec, f1, f2, place, shape);
    *p1_ = s1, *p2_ = s2;
    ++c_[a], ++c_[b];
    return false;
  }

  int32_t* c_;
  int32_t *p1_, *p2_;
  int32_t j1_, j2_;
  DWORD flags_;
  MJHuDetail* d_;
};

// Refuses a negative counter or too many tiles before the search touches anything. The sums are
// 64-bit so that large counters cannot overflow past the limit.
int32_t PlainGeneral(int32_t* c, int32_t* p1, int32_t* p2, int32_t j1, int32_t j2, DWORD flags,
                     MJHuDetail* d, int32_t pair) {
  int64_t natural = 0;
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    if (c[i] < 0) return 0;
    natural += c[i];
  }
  const int64_t jokers = int64_t{*p1 > 0 ? *p1 : 0} + int64_t{*p2 > 0 ? *p2 : 0};
  if (natural + jokers > MJ_MAX_SEARCH_TILES) return 0;
  PlainSearch s(c, p1, p2, j1, j2, flags, d);
  return s.Run(pair != 0, static_cast<int32_t>(natural)) ? 8 : 0;
}

// MJ_CanHu as the public pieces spell it: every special test called.
int32_t PlainCanHu(const int32_t* counts, int32_t pool1, int32_t pool2, int32_t joker1,
                   int32_t joker2, DWORD flags, DWORD special, MJHuDetail* d, DWORD mode) {
  // The search consumes counters, so it works on a copy; the pools are by-value parameters and can
  // be passed by address.
  Counts copy;
  std::memcpy(copy.data(), counts, sizeof copy);
  if (MJ_CountFlowers(copy.data(), joker1, joker2, flags) > 0) return 0;
  int32_t j1 = 0, j2 = 0;
  MJ_GetIndexPair(joker1, joker2, flags, &j1, &j2);
  std::memset(d, 0, sizeof *d);
  using Test = int32_t (*)(const int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t, DWORD,
                           DWORD, MJHuDetail*);
  // The order counts: when the mode names no hand, the first test that passes fills the record.
  const std::pair<DWORD, Test> hands[] = {{0x10, &MJ_CheckSevenPairs},
                                          {0x20, &MJ_CheckAllSeparatedEx},
                                          {0x40, &MJ_CheckSevenHonorsEx},
                                          {0x80, &MJ_CheckAllHonorsEx},
                                          {0x1000000, &MJ_CheckAll258}};
  const DWORD asked = mode & MJ_SPECIAL_ANY;
  for (const auto& [bit, test] : hands) {
    if (asked && !(asked & bit)) continue;
    if (test(copy.data(), pool1, pool2, j1, j2, 0, flags, special, d)) return 8;
    // A hand named by the mode settles the answer alone, without falling back to the general
    // search.
    if (asked) return 0;
  }
  return PlainGeneral(copy.data(), &pool1, &pool2, j1, j2, flags, d, 0);
}

// Counters of a generated deal, or scattered tiles anywhere in 1..63.
Counts MakeCounts(Rng& rng, int* wilds) {
  Counts c{};
  const int kind = static_cast<int>(rng.Below(5));
  if (kind < 3) {
    *wilds = static_cast<int>(rng.Below(5));
    const Deal d = kind == 0 ? ConstructedWin(rng, *wilds)
                   : kind == 1 ? NearMiss(rng, *wilds)
                               : RandomDeal(rng, *wilds);
    // Just the natural tiles go into the counters; the wild ones are handed back through wilds.
    for (int f = 0; f < kFaces; ++f) c[static_cast<size_t>(FaceIndex(f))] = d.natural[f];
    *wilds = d.wilds;
    return c;
  }
  *wilds = static_cast<int>(rng.Below(6));
  const int tiles = static_cast<int>(rng.Below(16));
  const uint32_t span = kind == 3 ? 38 : 64;  // 38: the faces in play and the value-0 ones
  // Nothing limits a face to four copies, so the search also meets counters above four and faces
  // outside the suits and honours.
  for (int t = 0; t < tiles; ++t) ++c[1 + rng.Below(span - 1)];
  return c;
}

// Compares raw bytes, unused melds included, so both records must start zeroed.
testing::AssertionResult SameDetail(const MJHuDetail& a, const MJHuDetail& b) {
  if (std::memcmp(&a, &b, sizeof a) == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "details differ";
}

}  // namespace

TEST(WinSearchFastPath, GeneralSearchMatchesThePlainOne) {
  Rng rng(7741);
  int wins = 0;
  for (int n = 0; n < 200000; ++n) {
    int wilds = 0;
    Counts fast = MakeCounts(rng, &wilds);
    Counts plain = fast;
    int32_t f1 = static_cast<int32_t>(rng.Below(static_cast<uint32_t>(wilds) + 1));
    int32_t f2 = wilds - f1;
    if (rng.Below(20) == 0) f1 = -static_cast<int32_t>(rng.Below(3));  // a bad pool
    // Copied after the bad pool may have been set, so both searches start from the same values.
    int32_t q1 = f1, q2 = f2;
    const DWORD flags = rng.Below(3) == 0 ? 0x21u : 0x1u;
    const int32_t pair = rng.Below(4) == 0 ? 1 : 0;
    MJHuDetail a{}, b{};
    const int32_t got = MJ_CanHuGeneral(fast.data(), &f1, &f2, 5, 37, 0, flags, 0, &a, pair);
    const int32_t want = PlainGeneral(plain.data(), &q1, &q2, 5, 37, flags, &b, pair);
    ASSERT_EQ(got, want) << "case " << n;
    // Counters and pools must agree after a loss, when they are restored, and after a win, when
    // they are consumed.
    ASSERT_EQ(fast, plain) << "case " << n;
    ASSERT_EQ(f1, q1) << "case " << n;
    ASSERT_EQ(f2, q2) << "case " << n;
    ASSERT_TRUE(SameDetail(a, b)) << "case " << n;
    wins += got != 0;
  }
  // Guards the generator: if nearly every case won or lost, the comparison above would prove
  // little.
  EXPECT_GT(wins, 20000);  // both answers in quantity
  EXPECT_LT(wins, 180000);
}

TEST(WinSearchFastPath, CanHuMatchesEverySpecialTestCalled) {
  GameCallbacks game;
  Rng rng(9120);
  // 0x3007 and 0 contain none of the five bits tested in PlainCanHu, so these words cover no hand,
  // one, two and the full mask.
  const DWORD specials[] = {0x3007, MJ_SPECIAL_ANY, 0x10, 0x80 | 0x20, 0};
  const DWORD modes[] = {MJ_MODE_SELF_DRAWN, MJ_MODE_SELF_DRAWN | 0x10, MJ_MODE_DISCARD | 0x40,
                         MJ_MODE_SELF_DRAWN | 0x1000000};
  for (int n = 0; n < 60000; ++n) {
    int wilds = 0;
    const Counts c = MakeCounts(rng, &wilds);
    const int32_t p1 = static_cast<int32_t>(rng.Below(static_cast<uint32_t>(wilds) + 1));
    const DWORD special = specials[rng.Below(5)];
    const DWORD mode = modes[rng.Below(4)];
    // The second value adds 0x20, the honour runs, and 0x4, the second reading of a substitute
    // tile.
    const DWORD flags = rng.Below(2) ? 0x80003001 : 0x80003025;
    const int32_t joker1 = IdOf(FaceIndex(static_cast<int>(rng.Below(kFaces))), 0);
    MJHuDetail a{}, b{};
    const int32_t got =
        MJ_CanHu(c.data(), p1, wilds - p1, joker1, -1, 0, flags, special, &a, mode);
    const int32_t want = PlainCanHu(c.data(), p1, wilds - p1, joker1, -1, flags, special, &b, mode);
    ASSERT_EQ(got, want) << "case " << n;
    ASSERT_TRUE(SameDetail(a, b)) << "case " << n;
  }
}
