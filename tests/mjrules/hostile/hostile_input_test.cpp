// Random and hostile input through every tile function: counts above 4 and
// below 0, ids far out of range (the client's unknown face 200), pools of
// any size, every flag bit, and callbacks that answer impossible shapes.
// Counters and lists live in heap blocks of exactly their size, so the
// sanitizer build reports any read or write outside them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "mjrules/hand_fixture.h"

using namespace mjtest;

namespace {

// Three of the tests give one seeded Rng to Exercise for 20000 passes, and each pass draws a new
// hand, ids, flags and pools and sends them through the tile functions. Exercise drops the return
// values, so such a test passes as long as the calls come back and the sanitizer stays quiet.
// Within a pass the detail record, the pools and the output list go from call to call, so later
// calls also see what earlier ones left. The last test works the other way round: a few fixed bad
// hands, each with an exact answer.
class Rng {
 public:
  // The seed must not be 0: shifts and xors of 0 give 0, so the generator would return 0 for good.
  explicit Rng(uint32_t seed) : state_(seed) {}
  // A 32-bit xorshift step whose result is also the next state, so one more or one fewer draw
  // changes all the input after it. From state 1 it goes to 8193, stays there on the right shift,
  // and returns 270369.
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Both ends are included, and lo must not exceed hi. Between(-3, 9) takes the remainder by 13,
  // which is 0..12, and so gives -3..9.
  int32_t Between(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1));
  }

 private:
  uint32_t state_;
};

// The remainder keeps the sign of the id, which is how shapes below -2 arise: -20 % 13 is -7,
// giving -9, while the unknown face 200 gives 3.
int32_t WildShape(int32_t id, DWORD) { return id % 13 - 2; }         // -14..10
int32_t WildValue(int32_t id, DWORD) { return (id * 7) % 29 - 5; }   // -33..23
int32_t WildSubstitute(int32_t a, int32_t b, DWORD) { return a * 3 - b; }
// Zero and negative multiples match as well, and index 33 is an honour here and a flower in
// WildFlower, two answers that a real tile set would keep apart.
int32_t WildHonour(int32_t index, int32_t, int32_t, DWORD) { return index % 3 == 0; }
int32_t WildFlower(int32_t index, int32_t, int32_t, DWORD) { return index % 11 == 0; }

// The callbacks are shared by the whole process, so the destructor puts the defaults back however
// the test ends; otherwise later tests would run on the wild ones.
struct RestoreDefaults {
  ~RestoreDefaults() { MJ_InstallTileCallbacks(MJ_DefaultTileCallbacks()); }
};

// Remainders 3 and 4 both reach the default, so two ids in five are in range and the other three
// are split between 200, negative and large.
int32_t AnyId(Rng& rng) {
  switch (rng.Next() % 5) {
    case 0: return 200;
    case 1: return rng.Between(-20, -1);
    case 2: return rng.Between(152, 100000);
    default: return rng.Between(0, 151);
  }
}

// A hand of a few tiles with hostile counters mixed in.
std::unique_ptr<int32_t[]> AnyCounts(Rng& rng) {
  auto c = std::make_unique<int32_t[]>(MJ_COUNTER_COUNT);
  for (int i = 0; i < MJ_COUNTER_COUNT; ++i) c[i] = 0;
  const int tiles = rng.Between(0, 16);
  for (int k = 0; k < tiles; ++k) ++c[rng.Between(0, 63)];
  const int odd = rng.Between(0, 3);
  // This overwrites a counter instead of adding to it, so it can erase drawn tiles as well as
  // leave a negative count or one above 4.
  for (int k = 0; k < odd; ++k) c[rng.Between(0, 63)] = rng.Between(-3, 9);
  if (rng.Next() % 50 == 0) c[rng.Between(0, 63)] = rng.Next() % 2 ? INT32_MAX : INT32_MIN;
  return c;
}

DWORD AnyFlags(Rng& rng) {
  DWORD f = rng.Next();
  // The mask only clears bits, so half of the calls get a subset of it and the other half keep all
  // 32 random bits.
  if (rng.Next() % 2) f &= 0x0700672D;  // the bits the tests read, more often alone
  return f;
}

void Exercise(Rng& rng) {
  auto c = AnyCounts(rng);
  // The read-only view keeps one hand the same for the whole pass; the two functions that take
  // writable counters get a copy further down.
  const int32_t* counts = c.get();
  const int32_t tile = AnyId(rng);
  const int32_t j1 = rng.Next() % 4 ? AnyId(rng) : -1;
  const int32_t j2 = rng.Next() % 3 ? -1 : AnyId(rng);
  const DWORD flags = AnyFlags(rng);
  const DWORD special = rng.Next() % 2 ? MJ_SPECIAL_ANY : rng.Next();
  // Three times in four the mode is a single bit, 1, 2 or 4; otherwise it is any word, including
  // several modes at once.
  const DWORD mode = rng.Next() % 4 ? (1u << rng.Between(0, 2)) : rng.Next();
  auto detail = std::make_unique<MJHuDetail>();
  MJHuDetail* d = detail.get();

  // MJ_CanHuGeneral takes both pools by address, so the special-hand checks further down start
  // from whatever it left in them.
  int32_t index = 0, extra = 0, pool1 = rng.Between(-3, 25), pool2 = rng.Between(-3, 25);
  MJ_CanPeng(counts, tile, j1, j2, flags);
  MJ_CanMnGang(counts, tile, j1, j2, flags);
  MJ_CanAnGang(counts, tile, j1, j2, flags, &index);
  MJ_CanHua(counts, tile, j1, j2, flags);
  MJ_CanChi(counts, tile, j1, j2, flags);
  // This one takes a counter index, not a tile id, so the range runs past both ends of the
  // counters.
  MJ_CanChiIndex(counts, rng.Between(-100, 200), j1, j2, flags);
  MJ_CountJokers(counts, j1, j2, flags, &extra);
  MJ_CountFlowers(counts, j1, j2, flags);
  {
    auto copy = std::make_unique<int32_t[]>(MJ_COUNTER_COUNT);
    std::memcpy(copy.get(), counts, sizeof(int32_t) * MJ_COUNTER_COUNT);
    // The joker removal runs first on the copy, so the general search below starts from counters
    // it may already have changed.
    MJ_TakeJokers(copy.get(), tile, j1, j2, &index, flags, static_cast<int32_t>(rng.Next() % 2),
                  &extra);
    MJ_CanHuGeneral(copy.get(), &pool1, &pool2, rng.Between(-5, 70), rng.Between(-5, 70), 0,
                    flags, special, d, static_cast<int32_t>(rng.Next() % 2));
  }
  // The record is not cleared between win tests, so each must cope with the melds and count left
  // by the one before.
  MJ_TestHuBase(counts, tile, j1, j2, flags, special, d, mode);
  MJ_CanHu(counts, rng.Between(-3, 25), rng.Between(-3, 25), j1, j2, 0, flags, special, d, mode);
  MJ_TestHuAnyPattern(counts, tile, j1, j2, flags, special, d, mode, rng.Next() % 4);
  using Pattern = int32_t (*)(const int32_t*, int32_t, int32_t, int32_t, DWORD, DWORD,
                              MJHuDetail*, DWORD);
  const Pattern patterns[] = {&MJ_JokerPairAny, &MJ_JokerTripletAny, &MJ_JokerMiddleAny,
                              &MJ_JokerEdgeAny, &MJ_JokerOpenAny};
  for (Pattern p : patterns) p(counts, tile, j1, j2, flags, special, d, mode);
  const int32_t j1Index = rng.Between(-5, 70), j2Index = rng.Between(-5, 70);
  MJ_CheckSevenPairs(counts, pool1, pool2, j1Index, j2Index, 0, flags, special, d);
  MJ_CheckAllSeparatedEx(counts, pool1, pool2, j1Index, j2Index, 0, flags, special, d);
  MJ_CheckSevenHonorsEx(counts, pool1, pool2, j1Index, j2Index, 0, flags, special, d);
  MJ_CheckAllHonorsEx(counts, pool1, pool2, j1Index, j2Index, 0, flags, special, d);
  MJ_CheckAll258(counts, pool1, pool2, j1Index, j2Index, 0, flags, special, d);
  int32_t marks[MJ_COUNTER_COUNT];
  int32_t first = 0, last = 0;
  MJ_CollectHonorGroup(counts, rng.Between(-100, 200), 1, flags, marks, &first, &last);

  // Stored records may hold anything.
  for (int m = 0; m < MJ_HU_MELD_CAPACITY; ++m) {
    d->melds[m].nKind = 1 << rng.Between(0, 8);
    for (int32_t& t : d->melds[m].nTiles) t = static_cast<int32_t>(rng.Next());
  }
  // The count can be negative or far above MJ_HU_MELD_CAPACITY, so the calls below have to bound
  // their own walk over the melds and their own append.
  d->nMeldCount = static_cast<int32_t>(rng.Next());
  MJHuDetail::CountCheckedMelds(d, j1, j2, flags);
  MJHuDetail::CountJokerEntries(d);
  MJHuDetail::CountGangs(d);
  MJHuDetail::PushMeld(d, 1, 1, 2, 3, 0);
  MJHuDetail::AddMeld(d, 1, 4, 1, 0, 15, 0, 0, 0);
  // The copy carries the same wild count and melds, so the merge meets bad data on both sides.
  auto other = std::make_unique<MJHuDetail>(*d);
  MergeTileCounts(d, other.get());

  // Id lists of exact size, outputs of exact capacity.
  const int32_t n = rng.Between(0, 32);
  // With n + 1 slots even an empty list has a block with one element, and the calls are still told
  // n.
  auto ids = std::make_unique<int32_t[]>(static_cast<size_t>(n) + 1);
  for (int32_t k = 0; k < n; ++k) ids[k] = rng.Next() % 3 ? rng.Between(0, 151) : AnyId(rng);
  auto out = std::make_unique<int32_t[]>(static_cast<size_t>(n) + 1);
  MJ_CanPengCards(ids.get(), n, tile, j1, j2, flags, out.get());
  MJ_CanMnGangCards(ids.get(), n, tile, j1, j2, flags, out.get());
  MJ_CanAnGangAny(ids.get(), n, j1, j2, flags, out.get());
  MJ_CanChiCards(ids.get(), n, tile, j1, j2, flags, out.get());
  const int32_t capacity = rng.Between(0, 8);
  auto small = std::make_unique<int32_t[]>(static_cast<size_t>(capacity) + 1);
  // Here the output may be shorter than the id list, so the function has to stop at the capacity
  // it is given, which can be 0.
  MJ_CanChiCards(ids.get(), n, tile, j1, j2, flags, small.get(), capacity);
  auto counted = std::make_unique<int32_t[]>(MJ_COUNTER_COUNT);
  std::memset(counted.get(), 0, sizeof(int32_t) * MJ_COUNTER_COUNT);
  MJ_CountTileIds(ids.get(), n, counted.get(), flags);
  MJ_CollectSameIndex(ids.get(), n, tile, out.get(), n, flags);
}

}  // namespace

TEST(HostileInput, DefaultCallbacks) {
  Rng rng(7);
  for (int k = 0; k < 20000; ++k) Exercise(rng);
}

TEST(HostileInput, GameCallbacks) {
  GameCallbacks game;
  Rng rng(11);
  for (int k = 0; k < 20000; ++k) Exercise(rng);
}

TEST(HostileInput, CallbacksThatAnswerImpossibleShapes) {
  RestoreDefaults restore;
  // MJ_IsJoker stays the library's own, so jokers are still recognised while shapes, values and
  // substitutes make no sense.
  MJ_InstallTileCallbacks(&WildShape, &WildValue, &WildFlower, &WildHonour, &MJ_IsJoker,
                          &WildSubstitute);
  Rng rng(13);
  for (int k = 0; k < 20000; ++k) Exercise(rng);
}

TEST(HostileInput, BadCountersNeverWin) {
  Counts h = Hand("123m 456m 789m 111p 5z");
  h[2] = -1;  // would make the split run away
  MJHuDetail d;
  // By shape the hand has four sets and 5z would complete the pair, so the answer 0 is down to the
  // damaged counter.
  EXPECT_EQ(MJ_TestHuBase(h.data(), Tile("5z"), -1, -1, 0, 0, &d, 2), 0);
  Counts big{};
  big[1] = 100;
  EXPECT_EQ(MJ_TestHuBase(big.data(), -1, -1, -1, 0, 0, &d, 2), 0);
  int32_t pool1 = 1000000, pool2 = 0;
  Counts none{};
  EXPECT_EQ(MJ_CanHuGeneral(none.data(), &pool1, &pool2, 1, 0, 0, 0, 0, &d, 0), 0);
  // A refused search must leave the caller's pool as it was, not partly spent.
  EXPECT_EQ(pool1, 1000000);
  // The unknown face is never counted, so it cannot complete a pair.
  const Counts pair = Hand("123m 456m 789m 111p 5z");
  EXPECT_EQ(MJ_TestHuBase(pair.data(), 200, -1, -1, 0, 0, &d, 2), 0);
}
