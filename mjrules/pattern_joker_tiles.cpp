// A joker the player drew may stand for any face: each function tries the
// faces its pattern allows, in a fixed order, and records the first that
// leaves a complete hand, the drawn joker standing as the missing face.
#include "mjrules/pattern_support.h"
#include "mjrules/pattern_wins.h"
#include "mjrules/rule_flags.h"

using mj_pattern::Args;
using mj_pattern::Hand;

namespace {

// Suit tiles sit at suit * 10 + value, so suits 0 to 2 cover values 1 to 9 at 1, 11 and 21
// onwards.
constexpr int32_t kSuits = 3;

// Takes the natural tiles, tests the rest, records on success, else puts
// them back.
template <typename Record>
bool TryTiles(const Args& a, Hand& h, int32_t tileIndex, std::initializer_list<int32_t> tiles,
              Record record) {
  int32_t taken = 0;
  bool ok = true;
  for (int32_t index : tiles) {
    if (!h.Has(index)) {
      ok = false;
      break;
    }
    // Taking each tile before asking for the next is what makes {i, i} demand two copies.
    h.Take(index);
    ++taken;
  }
  // On success the tiles stay out of the hand, which the callers drop by returning at once.
  if (ok && h.RestWins(a, tileIndex)) {
    record();
    return true;
  }
  // Puts back only what was taken. If {i, i} found a single copy, taken is 1: the first pass
  // returns it and the second stops.
  for (int32_t index : tiles) {
    if (taken-- == 0) break;
    h.Put(index);
  }
  return false;
}

void Push(const Args& a, int32_t kind, int32_t t1, int32_t t2, int32_t t3) {
  if (a.detail) MJHuDetail::PushMeld(a.detail, kind, t1, t2, t3, 0);
}

int64_t NaturalTiles(const Hand& h) {
  int64_t n = 0;
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) n += h.c[i] > 0 ? h.c[i] : 0;
  return n;
}

}  // namespace

#define MJ_PATTERN_PARAMS                                                                   \
  const int32_t *counts, int32_t tile, int32_t joker1, int32_t joker2, DWORD flags,       \
      DWORD specialFlags, MJHuDetail *detail, DWORD mode

int32_t MJ_JokerPairAny(MJ_PATTERN_PARAMS) {
  if (!counts) return 0;
  const Args a{counts, tile, joker1, joker2, flags, specialFlags, detail, mode};
  Hand h(a);
  // Negated, the index is the mark a joker carries in a meld entry; negating it again gives back
  // the joker's own face.
  const int32_t drawn = -a.TileIndex();
  // Faces are tried in rising order, so the lowest one that completes the hand is recorded.
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    if (TryTiles(a, h, i, {i}, [&] { Push(a, MJ_MELD_PAIR, i, drawn, 0); })) return 8;
  }
  // The drawn joker pairs with the hand's only tile, itself a joker.
  if (NaturalTiles(h) == 0 && h.Jokers() == 1) {
    int32_t from1 = 0, from2 = 0, saved1 = 0, saved2 = 0;
    h.DrawJokers(1, &from1, &from2, &saved1, &saved2);
    // With no natural tile to copy, the drawn joker is tested at its own face. Nothing needs
    // putting back, as the function ends either way.
    if (h.RestWins(a, -drawn)) {
      Push(a, MJ_MELD_PAIR, h.JokerEntry(from1, from2), drawn, 0);
      return 8;
    }
  }
  return 0;
}

int32_t MJ_JokerTripletAny(MJ_PATTERN_PARAMS) {
  if (!counts) return 0;
  const Args a{counts, tile, joker1, joker2, flags, specialFlags, detail, mode};
  Hand h(a);
  const int32_t drawn = -a.TileIndex();
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    if (TryTiles(a, h, i, {i, i}, [&] { Push(a, MJ_MELD_TRIPLET, i, i, drawn); })) return 8;
  }
  // Triplets with two natural tiles have been tried for every face before a held joker is spent.
  // Now one natural tile, one held joker and the drawn one make the set, recorded for face 5 as 5
  // and two negated joker indexes.
  if (h.Jokers() < 1) return 0;
  for (int32_t i = 1; i < MJ_COUNTER_COUNT; ++i) {
    if (!h.Has(i)) continue;
    int32_t from1 = 0, from2 = 0, saved1 = 0, saved2 = 0;
    h.Take(i);
    h.DrawJokers(1, &from1, &from2, &saved1, &saved2);
    if (h.RestWins(a, i)) {
      Push(a, MJ_MELD_TRIPLET, i, h.JokerEntry(from1, from2), drawn);
      return 8;
    }
    // Both the pools and the tile must be restored, or the next face would be tested on a smaller
    // hand.
    h.PutJokers(saved1, saved2);
    h.Put(i);
  }
  return 0;
}

int32_t MJ_JokerMiddleAny(MJ_PATTERN_PARAMS) {
  if (!counts) return 0;
  const Args a{counts, tile, joker1, joker2, flags, specialFlags, detail, mode};
  Hand h(a);
  const int32_t drawn = -a.TileIndex();
  for (int32_t suit = 0; suit < kSuits; ++suit) {
    // The low tile stops at 7 so that i + 2 stays within the suit. In suit 1, v = 3 takes 13 and
    // 15, tests the joker as 14 and records it between them.
    for (int32_t v = 1; v <= 7; ++v) {
      const int32_t i = suit * 10 + v;
      if (TryTiles(a, h, i + 1, {i, i + 2}, [&] { Push(a, MJ_MELD_SEQUENCE, i, drawn, i + 2); }))
        return 8;
    }
  }
  return 0;
}

int32_t MJ_JokerEdgeAny(MJ_PATTERN_PARAMS) {
  if (!counts) return 0;
  const Args a{counts, tile, joker1, joker2, flags, specialFlags, detail, mode};
  Hand h(a);
  const int32_t drawn = -a.TileIndex();
  for (int32_t suit = 0; suit < kSuits; ++suit) {
    // Only 1-2 waiting for 3 and 8-9 waiting for 7 are edge waits. In suit 1 these are 11 and 12
    // with the joker as 13, then 18 and 19 with it as 17.
    const int32_t one = suit * 10 + 1, eight = suit * 10 + 8;
    if (TryTiles(a, h, one + 2, {one, one + 1},
                 [&] { Push(a, MJ_MELD_SEQUENCE, one, one + 1, drawn); }))
      return 8;
    // 7-8-9 is tried too when 1-2 is there but does not complete the hand.
    if (TryTiles(a, h, eight - 1, {eight, eight + 1},
                 [&] { Push(a, MJ_MELD_SEQUENCE, drawn, eight, eight + 1); }))
      return 8;
  }
  return 0;
}

int32_t MJ_JokerOpenAny(MJ_PATTERN_PARAMS) {
  if (!counts) return 0;
  const Args a{counts, tile, joker1, joker2, flags, specialFlags, detail, mode};
  Hand h(a);
  const int32_t drawn = -a.TileIndex();
  for (int32_t suit = 0; suit < kSuits; ++suit) {
    // Starting at 2 and ending at 7 leaves out 1-2 and 8-9, which can be completed from one side
    // only. The joker is placed at the upper end: 12 and 13 are tested with 14.
    for (int32_t v = 2; v <= 7; ++v) {
      const int32_t i = suit * 10 + v;
      if (TryTiles(a, h, i + 2, {i, i + 1}, [&] { Push(a, MJ_MELD_SEQUENCE, i, i + 1, drawn); }))
        return 8;
    }
  }
  if (!(flags & MJ_RULE_HONOR_SEQUENCES)) return 0;
  // Pairs stay within 31 to 34 or within 35 to 37, so no honour sequence mixes the two groups. The
  // list order decides which pair is recorded when several would win.
  static constexpr int32_t kHonorPairs[][2] = {{31, 32}, {31, 33}, {31, 34}, {32, 33}, {32, 34},
                                               {33, 34}, {35, 36}, {35, 37}, {36, 37}};
  for (const auto& p : kHonorPairs) {
    if (TryTiles(a, h, p[0], {p[0], p[1]},
                 [&] { Push(a, MJ_MELD_SEQUENCE, p[0], p[1], drawn); }))
      return 8;
  }
  return 0;
}
