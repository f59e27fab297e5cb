// The six wait tests. Each first requires the hand plus the tile to win,
// then looks for the reading it names: natural partners first, then (where
// the rules allow) a joker for a missing partner. A joker tile is read at
// its own face (MJ_RULE_JOKER_CLAIMABLE) or, drawn by the player, as any face.
#include "mjrules/pattern_support.h"
#include "mjrules/pattern_wins.h"
#include "mjrules/rule_flags.h"

using mj_pattern::Args;
using mj_pattern::Hand;

namespace {

// Partners taken from the hand as dealt; the rest through the full test.
bool PartnersAsDealt(const Args& a, std::initializer_list<int32_t> partners) {
  // The partners come off a copy, so a failed reading needs no undoing. Each is taken before the
  // next is looked up, which lets the triplet wait pass the same index twice: with one copy of t
  // the second lookup finds 0.
  int32_t rest[MJ_COUNTER_COUNT];
  std::memcpy(rest, a.counts, sizeof rest);
  for (int32_t index : partners) {
    if (MJ_CounterAt(rest, index) < 1) return false;
    --rest[index];
  }
  // The tile and its partners form a finished set, so the rest must win with no extra tile, its
  // jokers still lying in the counts.
  return a.RestWinsAsDealt(rest);
}

// Partners taken from the hand without its jokers; the rest with the pools.
bool PartnersWithoutJokers(const Args& a, Hand& hand, int32_t tileIndex,
                           std::initializer_list<int32_t> partners) {
  // Counts the partners that really left the hand. With partners {14, 16} and no 16 the loop stops
  // at 1, and only 14 goes back; returning both would invent a 16. After success the partners stay
  // out.
  int32_t taken = 0;
  bool ok = true;
  for (int32_t index : partners) {
    if (!hand.Has(index)) {
      ok = false;
      break;
    }
    hand.Take(index);
    ++taken;
  }
  if (ok && hand.RestWins(a, tileIndex)) return true;
  for (int32_t index : partners) {
    if (taken-- == 0) break;
    hand.Put(index);
  }
  return false;
}

// Joker tile: the reading at its own face, then any face when self-drawn.
template <typename NaturalReading>
int32_t JokerTile(const Args& a, NaturalReading natural,
                  int32_t (*any)(const int32_t*, int32_t, int32_t, int32_t, DWORD, DWORD,
                                 MJHuDetail*, DWORD),
                  DWORD mark) {
  // The natural reading records and marks by itself, while the any-face search is marked here. A
  // joker that the player did not draw has no other face to fall back on.
  if ((a.flags & MJ_RULE_JOKER_CLAIMABLE) && natural()) return 8;
  if (!a.SelfDrawn()) return 0;
  if (!any(a.counts, a.tile, a.joker1, a.joker2, a.flags, a.specialFlags, a.detail, a.mode))
    return 0;
  a.Mark(1, mark);
  return 8;
}

// The index a tile is read at: the substitute plays joker 1's face.
int32_t ReadIndex(const Args& a, int32_t t) {
  // The substitute's neighbours must be looked up beside joker 1's face, not beside its own index.
  // A face without a valid counter index leaves t as it was.
  if (a.JokersOn() && (a.flags & MJ_RULE_SUBSTITUTE) && MJ_IsSubstituteID(a.tile, a.joker1, a.joker2, a.flags)) {
    const int32_t face = MJ_MakeIndex(MJTileCallbacks.pfnGetShape(a.joker1, a.flags),
                                      MJTileCallbacks.pfnGetValue(a.joker1, a.flags));
    if (MJ_IsCounterIndex(face)) return face;
  }
  return t;
}

int32_t RecordRun(const Args& a, int32_t first, DWORD mark) {
  if (a.detail) MJHuDetail::AddMeld(a.detail, MJ_MELD_SEQUENCE, first, 0, 0, 0, 0, 0, 0);
  a.Mark(1, mark);
  return 8;
}

// The index passed as first is the lowest natural tile, not always the lowest place of the run.
// For tile 15 with 16 in hand and a joker as 14, callers pass 15 with MJ_JOKER_FIRST.
int32_t RecordRunWithJoker(const Args& a, const Hand& h, int32_t first, int32_t from1,
                           int32_t from2, int32_t place, DWORD mark) {
  if (a.detail)
    MJHuDetail::AddMeld(a.detail, MJ_MELD_SEQUENCE, first, from1, from2, h.joker1Index,
                        h.joker2Index, place, MJ_RUN_PLAIN);
  a.Mark(1, mark);
  return 8;
}

// One joker for `missing`, the natural `present` partner beside it.
bool RunWithOneJoker(const Args& a, Hand& h, int32_t t, int32_t present, int32_t* from1,
                     int32_t* from2) {
  // After success the partner and the joker stay out, and from1 and from2 tell which pool paid.
  // After failure both are back, so the caller can try another partner with the same hand.
  if (h.Jokers() < 1 || !h.Has(present)) return false;
  int32_t saved1 = 0, saved2 = 0;
  h.Take(present);
  h.DrawJokers(1, from1, from2, &saved1, &saved2);
  if (h.RestWins(a, t)) return true;
  h.PutJokers(saved1, saved2);
  h.Put(present);
  return false;
}

// A copy of the tile in hand decides alone: if that reading fails, no joker is tried. Only without
// a copy may a joker be the other half, subject to the self-drawn and robbed-gang rules.
int32_t SingleWait(const Args& a) {
  if (!a.Wins()) return 0;
  const int32_t t = a.TileIndex();
  if (!MJ_IsCounterIndex(t)) return 0;
  auto natural = [&] {
    if (!PartnersAsDealt(a, {t})) return false;
    if (a.detail) MJHuDetail::AddMeld(a.detail, MJ_MELD_PAIR, t, 0, 0, 0, 0, 0, 0);
    a.Mark(1, MJ_PATTERN_SINGLE_WAIT);
    return true;
  };
  if (a.TileIsJoker()) return JokerTile(a, natural, &MJ_JokerPairAny, MJ_PATTERN_SINGLE_WAIT);
  if (MJ_CounterAt(a.counts, t) >= 1) return natural() ? 8 : 0;
  if (!a.JokersOn()) return 0;
  if ((a.flags & MJ_RULE_JOKER_SINGLE_SELF_DRAWN) && !a.SelfDrawn()) return 0;
  if ((a.flags & MJ_RULE_NO_JOKER_SINGLE_ON_ROB) && (a.mode & MJ_MODE_ROBBED_GANG)) return 0;
  Hand h(a);
  if (h.Jokers() < 1) return 0;
  int32_t from1 = 0, from2 = 0, saved1 = 0, saved2 = 0;
  h.DrawJokers(1, &from1, &from2, &saved1, &saved2);
  if (!h.RestWins(a, t)) return 0;
  if (a.detail)
    MJHuDetail::AddMeld(a.detail, MJ_MELD_PAIR, t, from1, from2, h.joker1Index, h.joker2Index, 0,
                        0);
  a.Mark(1, MJ_PATTERN_SINGLE_WAIT);
  return 8;
}

int32_t TripletWait(const Args& a) {
  if (!a.Wins()) return 0;
  const int32_t t = a.TileIndex();
  if (!MJ_IsCounterIndex(t)) return 0;
  auto natural = [&] {
    if (!PartnersAsDealt(a, {t, t})) return false;
    if (a.detail) MJHuDetail::AddMeld(a.detail, MJ_MELD_TRIPLET, t, 0, 0, 0, 0, 0, 0);
    a.Mark(1, MJ_PATTERN_TRIPLET_WAIT);
    return true;
  };
  if (a.TileIsJoker()) return JokerTile(a, natural, &MJ_JokerTripletAny, MJ_PATTERN_TRIPLET_WAIT);
  const int32_t have = MJ_CounterAt(a.counts, t);
  if (have >= 2) return natural() ? 8 : 0;
  if (!a.JokersOn()) return 0;
  // One copy of the tile leaves one joker to find, none leaves two. A negative count is read as 0,
  // so need stays at most 2.
  const int32_t need = 2 - (have > 0 ? have : 0);
  // This rule concerns only a triplet with two jokers; one natural copy plus one joker may also
  // complete on a discard.
  if (need == 2 && (a.flags & MJ_RULE_JOKER_TRIPLET_SELF_DRAWN) && !a.SelfDrawn()) return 0;
  Hand h(a);
  if (h.Jokers() < need) return 0;
  if (need == 1) {
    if (!h.Has(t)) return 0;
    h.Take(t);
  }
  int32_t from1 = 0, from2 = 0, saved1 = 0, saved2 = 0;
  h.DrawJokers(need, &from1, &from2, &saved1, &saved2);
  if (!h.RestWins(a, t)) return 0;
  if (a.detail)
    MJHuDetail::AddMeld(a.detail, MJ_MELD_TRIPLET, t, from1, from2, h.joker1Index,
                        h.joker2Index, 0, 0);
  a.Mark(1, MJ_PATTERN_TRIPLET_WAIT);
  return 8;
}

// The index modulo 10 is the value within the suit. A 1 or a 9 cannot be the middle of a run: at
// 19 the upper partner would be 20, outside the suit.
bool RefusedForClosed(const Args& a, int32_t t) {
  const int32_t v = t % 10;
  return v == 1 || v == 9 || a.IsHonor(t) || a.IsFlower(t);
}

int32_t ClosedWait(const Args& a) {
  if (!a.Wins()) return 0;
  const int32_t tile = a.TileIndex();
  if (!MJ_IsCounterIndex(tile)) return 0;
  auto natural = [&] {
    if (RefusedForClosed(a, tile) || !PartnersAsDealt(a, {tile - 1, tile + 1})) return false;
    RecordRun(a, tile - 1, MJ_PATTERN_CLOSED_WAIT);
    return true;
  };
  if (a.TileIsJoker()) return JokerTile(a, natural, &MJ_JokerMiddleAny, MJ_PATTERN_CLOSED_WAIT);
  const int32_t t = ReadIndex(a, tile);
  if (RefusedForClosed(a, t)) return 0;
  Hand h(a);
  const bool low = h.Has(t - 1), high = h.Has(t + 1);
  if (low && high) {
    if (!PartnersWithoutJokers(a, h, t, {t - 1, t + 1})) return 0;
    return RecordRun(a, t - 1, MJ_PATTERN_CLOSED_WAIT);
  }
  // At least one partner must be natural; two jokers around the tile make no closed wait.
  if (!low && !high) return 0;
  if (!a.JokersOn()) return 0;
  if ((a.flags & MJ_RULE_JOKER_CLOSED_SELF_DRAWN) && !a.SelfDrawn()) return 0;
  int32_t from1 = 0, from2 = 0;
  if (!RunWithOneJoker(a, h, t, low ? t - 1 : t + 1, &from1, &from2)) return 0;
  if (low) return RecordRunWithJoker(a, h, t - 1, from1, from2, MJ_JOKER_LAST, MJ_PATTERN_CLOSED_WAIT);
  return RecordRunWithJoker(a, h, t, from1, from2, MJ_JOKER_FIRST, MJ_PATTERN_CLOSED_WAIT);
}

// Both directions can hold at once, as for a 7 with a joker at 4 of the same suit.
struct EdgeRuns {
  bool low;   // needs t-2, t-1
  bool high;  // needs t+1, t+2
};

// A 3 completes 1-2 and a 7 completes 8-9, pairs with one open end. A joker three away closes an
// end in the same way: for tile 16 and a joker at 13, the pair 14-15 is left with 16 alone.
EdgeRuns EdgeRunsOf(const Args& a, int32_t t) {
  const int32_t shape = t / 10, v = t % 10;
  return EdgeRuns{v == 3 || MJ_IsJokerThreeBelow(shape, v, a.joker1, a.joker2, a.flags) != 0,
                  v == 7 || MJ_IsJokerThreeAbove(shape, v, a.joker1, a.joker2, a.flags) != 0};
}

// For a tile that is no joker, both partners must be natural, with no joker filling a gap. The low
// run is tried first and is the one recorded when both would hold.
int32_t EdgeWait(const Args& a) {
  if (!a.Wins()) return 0;
  const int32_t tile = a.TileIndex();
  if (!MJ_IsCounterIndex(tile)) return 0;
  auto natural = [&] {
    if (a.IsHonor(tile) || a.IsFlower(tile)) return false;
    const EdgeRuns runs = EdgeRunsOf(a, tile);
    if (runs.low && PartnersAsDealt(a, {tile - 2, tile - 1})) {
      RecordRun(a, tile - 2, MJ_PATTERN_EDGE_WAIT);
      return true;
    }
    if (runs.high && PartnersAsDealt(a, {tile + 1, tile + 2})) {
      RecordRun(a, tile, MJ_PATTERN_EDGE_WAIT);
      return true;
    }
    return false;
  };
  if (a.TileIsJoker()) return JokerTile(a, natural, &MJ_JokerEdgeAny, MJ_PATTERN_EDGE_WAIT);
  const int32_t t = ReadIndex(a, tile);
  if (a.IsHonor(t) || a.IsFlower(t)) return 0;
  const EdgeRuns runs = EdgeRunsOf(a, t);
  Hand h(a);
  if (runs.low && PartnersWithoutJokers(a, h, t, {t - 2, t - 1}))
    return RecordRun(a, t - 2, MJ_PATTERN_EDGE_WAIT);
  if (runs.high && PartnersWithoutJokers(a, h, t, {t + 1, t + 2}))
    return RecordRun(a, t, MJ_PATTERN_EDGE_WAIT);
  return 0;
}

// The limits on v keep both ends of the pair inside the suit. Tile 14 can complete 12-13 or 15-16,
// tile 13 only 14-15, tile 18 only 16-17. Both natural pairs are tried before a joker is spent.
int32_t OpenSuit(const Args& a, Hand& h, int32_t t) {
  const int32_t v = t % 10;
  if (v > 3 && PartnersWithoutJokers(a, h, t, {t - 2, t - 1}))
    return RecordRun(a, t - 2, MJ_PATTERN_OPEN_WAIT);
  if (v < 7 && PartnersWithoutJokers(a, h, t, {t + 1, t + 2}))
    return RecordRun(a, t, MJ_PATTERN_OPEN_WAIT);
  if (!a.JokersOn() || h.Jokers() < 1) return 0;
  int32_t from1 = 0, from2 = 0;
  if (v > 3) {
    const bool outer = h.Has(t - 2), inner = h.Has(t - 1);
    // A joker is tried only where exactly one partner is absent; with both present, the natural
    // reading has already failed above.
    if (inner && !outer && RunWithOneJoker(a, h, t, t - 1, &from1, &from2))
      return RecordRunWithJoker(a, h, t - 1, from1, from2, MJ_JOKER_FIRST, MJ_PATTERN_OPEN_WAIT);
    if (outer && !inner && RunWithOneJoker(a, h, t, t - 2, &from1, &from2))
      return RecordRunWithJoker(a, h, t - 2, from1, from2, MJ_JOKER_MIDDLE, MJ_PATTERN_OPEN_WAIT);
  }
  if (v < 7) {
    const bool inner = h.Has(t + 1), outer = h.Has(t + 2);
    if (outer && !inner && RunWithOneJoker(a, h, t, t + 2, &from1, &from2))
      return RecordRunWithJoker(a, h, t, from1, from2, MJ_JOKER_MIDDLE, MJ_PATTERN_OPEN_WAIT);
    if (inner && !outer && RunWithOneJoker(a, h, t, t + 1, &from1, &from2))
      return RecordRunWithJoker(a, h, t, from1, from2, MJ_JOKER_LAST, MJ_PATTERN_OPEN_WAIT);
  }
  return 0;
}

// Tries each pair of other honours in the tile's group, putting a failed pair back before the
// next. For tile 32 with 31, 33 and 34 in hand these are 31-33, 31-34 and 33-34. Then one honour
// with one joker is tried.
int32_t OpenHonor(const Args& a, Hand& h, int32_t t) {
  int32_t marks[MJ_COUNTER_COUNT] = {};
  int32_t first = 0, last = 0;
  const int32_t jokers = a.JokersOn() ? h.Jokers() : 0;
  if (!MJ_CollectHonorGroup(h.c, t, jokers, a.flags, marks, &first, &last)) return 0;
  for (int32_t x = first; x <= last; ++x) {
    if (!marks[x]) continue;
    for (int32_t y = x + 1; y <= last; ++y) {
      if (!marks[y]) continue;
      h.Take(x);
      h.Take(y);
      if (h.RestWins(a, t)) {
        mj_pattern::RecordHonorRun(a.detail, x, y, t);
        a.Mark(1, MJ_PATTERN_OPEN_WAIT);
        return 8;
      }
      h.Put(x);
      h.Put(y);
    }
  }
  if (jokers < 1) return 0;
  for (int32_t x = first; x <= last; ++x) {
    if (!marks[x]) continue;
    int32_t from1 = 0, from2 = 0;
    if (!RunWithOneJoker(a, h, t, x, &from1, &from2)) continue;
    mj_pattern::RecordHonorPairWithJoker(a.detail, x, t, from1, from2, h.joker1Index,
                                         h.joker2Index);
    a.Mark(1, MJ_PATTERN_OPEN_WAIT);
    return 8;
  }
  return 0;
}

int32_t OpenWait(const Args& a) {
  if (!a.Wins()) return 0;
  const int32_t t = a.TileIndex();
  if (!MJ_IsCounterIndex(t)) return 0;
  auto natural = [&] {
    // A joker with an honour face has no natural reading here; JokerTile then goes on to the
    // any-face search if the tile was self-drawn.
    if (a.IsFlower(t) || a.IsHonor(t)) return false;
    const int32_t v = t % 10;
    if (v > 3 && PartnersAsDealt(a, {t - 2, t - 1})) {
      RecordRun(a, t - 2, MJ_PATTERN_OPEN_WAIT);
      return true;
    }
    if (v < 7 && PartnersAsDealt(a, {t + 1, t + 2})) {
      RecordRun(a, t, MJ_PATTERN_OPEN_WAIT);
      return true;
    }
    return false;
  };
  if (a.TileIsJoker()) return JokerTile(a, natural, &MJ_JokerOpenAny, MJ_PATTERN_OPEN_WAIT);
  if (a.IsFlower(t)) return 0;
  Hand h(a);
  return a.IsHonor(t) ? OpenHonor(a, h, t) : OpenSuit(a, h, t);
}

}  // namespace

#define MJ_PATTERN_PARAMS                                                                   \
  const int32_t *counts, int32_t tile, int32_t joker1, int32_t joker2, DWORD flags,       \
      DWORD specialFlags, MJHuDetail *detail, DWORD mode
// Args is filled by position, so this list must keep the order of its fields. Null counts answer 0
// before a test can copy them.
#define MJ_PATTERN_CALL(fn)                                                                 \
  (counts ? fn(Args{counts, tile, joker1, joker2, flags, specialFlags, detail, mode}) : 0)

int32_t MJ_TestHuSingleWait(MJ_PATTERN_PARAMS) { return MJ_PATTERN_CALL(SingleWait); }
int32_t MJ_TestHuTripletWait(MJ_PATTERN_PARAMS) { return MJ_PATTERN_CALL(TripletWait); }
int32_t MJ_TestHuClosedWait(MJ_PATTERN_PARAMS) { return MJ_PATTERN_CALL(ClosedWait); }
int32_t MJ_TestHuEdgeWait(MJ_PATTERN_PARAMS) { return MJ_PATTERN_CALL(EdgeWait); }
int32_t MJ_TestHuOpenWait(MJ_PATTERN_PARAMS) { return MJ_PATTERN_CALL(OpenWait); }

// The single wait comes first and also refuses null counts and a tile without a counter index, so
// neither is checked again. The hand is then tested anew with a joker as partner, even if a
// natural copy met the single wait.
int32_t MJ_TestHuJokerPair(MJ_PATTERN_PARAMS) {
  if (!MJ_TestHuSingleWait(counts, tile, joker1, joker2, flags, specialFlags, detail, mode))
    return 0;
  const Args a{counts, tile, joker1, joker2, flags, specialFlags, detail, mode};
  if (a.FromOther() || !a.JokersOn()) return 0;
  Hand h(a);
  if (h.Jokers() < 1) return 0;
  const int32_t t = a.TileIndex();
  int32_t from1 = 0, from2 = 0, saved1 = 0, saved2 = 0;
  h.DrawJokers(1, &from1, &from2, &saved1, &saved2);
  if (!h.RestWins(a, t)) return 0;
  if (detail)
    MJHuDetail::AddMeld(detail, MJ_MELD_PAIR, t, from1, from2, h.joker1Index, h.joker2Index, 0, 0);
  // The single wait held first: both marks stand.
  a.Mark(1, MJ_PATTERN_SINGLE_WAIT | MJ_PATTERN_JOKER_PAIR);
  return 8;
}

// Looks for a joker at the far end of the pair below the tile: value 6 has the pair 4-5, so a
// joker at 3 answers 1. Negative joker ids are skipped.
int32_t MJ_IsJokerThreeBelow(int32_t shape, int32_t value, int32_t joker1, int32_t joker2,
                             DWORD flags) {
  if (!(flags & MJ_RULE_JOKERS) || (flags & MJ_RULE_SUBSTITUTE)) return 0;
  for (int32_t joker : {joker1, joker2}) {
    if (joker < 0) continue;
    if (MJTileCallbacks.pfnGetShape(joker, flags) == shape &&
        MJTileCallbacks.pfnGetValue(joker, flags) == value - 3)
      return 1;
  }
  return 0;
}

// The mirror case: value 4 has the pair 5-6 above it, so a joker at 7 answers 1.
int32_t MJ_IsJokerThreeAbove(int32_t shape, int32_t value, int32_t joker1, int32_t joker2,
                             DWORD flags) {
  if (!(flags & MJ_RULE_JOKERS) || (flags & MJ_RULE_SUBSTITUTE)) return 0;
  for (int32_t joker : {joker1, joker2}) {
    if (joker < 0) continue;
    if (MJTileCallbacks.pfnGetShape(joker, flags) == shape &&
        MJTileCallbacks.pfnGetValue(joker, flags) == value + 3)
      return 1;
  }
  return 0;
}

// An index outside 31 to 34 is treated as one of 35 to 37, so the caller must pass an honour.
// Within the group the bounds and marks are written even when the answer is 0.
int32_t MJ_CollectHonorGroup(const int32_t* counts, int32_t index, int32_t extra, DWORD flags,
                             int32_t* marks, int32_t* firstOut, int32_t* lastOut) {
  if (!counts || !(flags & MJ_RULE_HONOR_SEQUENCES)) return 0;
  const bool wind = index >= 31 && index <= 34;
  const int32_t first = wind ? 31 : 35, last = wind ? 34 : 37;
  if (firstOut) *firstOut = first;
  if (lastOut) *lastOut = last;
  int32_t marked = 0;
  for (int32_t k = first; k <= last; ++k) {
    const bool present = k != index && counts[k] > 0;
    if (marks) marks[k] = present ? 1 : 0;
    if (present) ++marked;
  }
  // The tile needs two partners: one honour and one joker give 2 and pass, one honour alone fails.
  // The 64-bit sum cannot overflow on a large extra.
  return int64_t{marked} + extra > 1 ? 1 : 0;
}
