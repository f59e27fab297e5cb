// Win evaluation: the pattern tests on a chair's hand, the win-type checks
// chosen by the hu-check flags, and the best decomposition kept.
#include <algorithm>
#include <cstring>

#include "mjrules/table/mj_table_ex.h"

namespace {
// A decomposition whose first entry has one of these kinds is not a plain list of sets. The suit
// and honour checks refuse it, and CheckNaturalJokerHu sends it to a separate test.
bool IsMarker(int32_t kind) { return kind == 32 || kind == 64 || kind == 128 || kind == 256; }
}  // namespace

// The pattern tests receive the winning tile separately, but a drawn tile is already counted in
// the hand. One copy is therefore taken out for a self-drawn win: a count of 3 becomes 2, and
// without this the tile would count twice. An invalid chair yields the counters of chair 0, so
// callers check the chair first.
CMJTable::Counters CMJTableEx::HandCopy(int32_t chair, int32_t tile, int32_t mode) const {
  Counters counts = nTileCounters[InChairs(chair) ? chair : 0];
  if (mode == kHuSelfDrawn) {
    const int32_t index = MJ_CalcIndex(tile, dwRuleFlags);
    if (index >= 0 && index < kTileCounters && counts[index] > 0) --counts[index];
  }
  return counts;
}

int32_t CMJTableEx::CheckHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode) {
  if (!InChairs(chair) || !detail) return 0;
  Counters counts = HandCopy(chair, tile, mode);
  return MJ_TestHuBase(counts.data(), tile, nJokerId, nJokerId2, dwRuleFlags, dwHuCheckFlags,
                       detail, DWORD(mode));
}

// Differs from CheckHu in running the any-pattern test, which also takes a mask describing the
// chair's exposed melds. The gang-robbing waits use this one.
int32_t CMJTableEx::CheckHuWithJokers(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode) {
  if (!InChairs(chair) || !detail) return 0;
  Counters counts = HandCopy(chair, tile, mode);
  return MJ_TestHuAnyPattern(counts.data(), tile, nJokerId, nJokerId2, dwRuleFlags, dwHuCheckFlags,
                             detail, DWORD(mode), MeldMask(chair));
}

// Tests in self-drawn mode, so the tile should already be counted in the chair's hand. The details
// are thrown away.
int32_t CMJTableEx::CanHuQuick(int32_t chair, int32_t tile) {
  if (tile == -1) return 0;
  MJHuDetail scratch{};
  return CheckHu(chair, tile, &scratch, kHuSelfDrawn);
}

// Runs each pattern test on the same hand copy and keeps the decomposition with the highest score.
// The caller's detail is replaced only if some score is above 0; otherwise no decomposition is
// copied into it.
int32_t CMJTableEx::EvaluateHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode) {
  if (!InChairs(chair) || !detail) return 0;
  const DWORD mask = MeldMask(chair);
  Counters counts = HandCopy(chair, tile, mode);
  detail->dwFlags[0] |= DWORD(mode) & MJ_MODE_ANY;

  using PatternTest = int32_t (*)(const int32_t*, int32_t, int32_t, int32_t, DWORD, DWORD,
                                  MJHuDetail*, DWORD);
  using MaskedTest = int32_t (*)(const int32_t*, int32_t, int32_t, int32_t, DWORD, DWORD,
                                 MJHuDetail*, DWORD, DWORD);
  static constexpr PatternTest kTests[] = {
      MJ_TestHuJokerPair,      MJ_TestHuSingleWait,       MJ_TestHuTripletWait,
      MJ_TestHuClosedWait,     MJ_TestHuEdgeWait,         MJ_TestHuOpenWait,
      MJ_TestHuSevenPairsMark, MJ_TestHuAllSeparatedMark, MJ_TestHuSevenHonorsMark};
  static constexpr MaskedTest kMaskedTests[] = {MJ_TestHuAllHonorsMark, MJ_TestHuAll258Mark};

  int32_t best = 0;
  MJHuDetail bestDetail{};
  // The comparison is strict, so on equal scores the earlier test in the tables wins and
  // reordering them can change the detail that is kept.
  auto consider = [&](MJHuDetail& scratch) {
    MergeTileCounts(&scratch, detail);
    const int32_t score = ScoreHuTypes(chair, tile, &scratch, mode);
    if (score > best) {
      best = score;
      bestDetail = scratch;
    }
  };
  for (PatternTest test : kTests) {
    // Each test starts from an empty detail, so marks from one decomposition cannot leak into the
    // next.
    MJHuDetail scratch{};
    if (test(counts.data(), tile, nJokerId, nJokerId2, dwRuleFlags, dwHuCheckFlags, &scratch,
             DWORD(mode)))
      consider(scratch);
  }
  // These two patterns also depend on the exposed melds, so they take the mask from MeldMask as an
  // extra argument.
  for (MaskedTest test : kMaskedTests) {
    MJHuDetail scratch{};
    if (test(counts.data(), tile, nJokerId, nJokerId2, dwRuleFlags, dwHuCheckFlags, &scratch,
             DWORD(mode), mask))
      consider(scratch);
  }
  if (best > 0) *detail = bestDetail;
  return best;
}

int32_t CMJTableEx::GetHuResult(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode) {
  return EvaluateHu(chair, tile, detail, mode);
}

// Runs the win-type checks that dwHuCheckFlags switches on. Their findings are collected as bits
// in the detail and their return values are ignored; the result of this method is 0 whatever was
// marked.
int32_t CMJTableEx::ScoreHuTypes(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode) {
  using Check = int32_t (CMJTableEx::*)(int32_t, int32_t, MJHuDetail*, int32_t);
  // Ties each enabling bit to its check. A new win type needs an entry here, or its check will not
  // run from this loop.
  static constexpr struct {
    DWORD bit;
    Check check;
  } kChecks[] = {
      {kHuHeavenly, &CMJTableEx::CheckHeavenlyHu},
      {kHuEarthly, &CMJTableEx::CheckEarthlyHu},
      {kHuBanker, &CMJTableEx::CheckBankerHu},
      {kHuAllTriplets, &CMJTableEx::CheckAllTripletsHu},
      {kHuOneSuit, &CMJTableEx::CheckOneSuitHu},
      {kHuSuitAndHonours, &CMJTableEx::CheckSuitAndHonoursHu},
      {kHuHonoursOnly, &CMJTableEx::CheckHonoursOnlyHu},
      {kHuNoJoker, &CMJTableEx::CheckNoJokerHu},
      {kHuNaturalJoker, &CMJTableEx::CheckNaturalJokerHu},
      {kHuThreeJokers, &CMJTableEx::CheckThreeJokersHu},
      {kHuFourJokers, &CMJTableEx::CheckFourJokersHu},
      {kHuAfterGang, &CMJTableEx::CheckAfterGangHu},
      {kHuSingleWait, &CMJTableEx::CheckSingleWaitHu},
      {kHuLastTile, &CMJTableEx::CheckLastTileHu},
      {kHuConcealed, &CMJTableEx::CheckConcealedHu},
      {kHuSingleTile, &CMJTableEx::CheckSingleTileHu},
  };
  if (!detail) return 0;
  for (const auto& c : kChecks)
    if (dwHuCheckFlags & c.bit) (this->*c.check)(chair, tile, detail, mode);
  constexpr DWORD kJokerThrowCheck = 0x1 | 0x2;  // both bits of hu-check flags 2
  // Both bits are required: a flags value of 1 gives 1 after masking, not 3, and skips the check.
  // The decomposition must also carry the joker-pair mark.
  if ((dwHuCheckFlags2 & kJokerThrowCheck) == kJokerThrowCheck &&
      (detail->dwFlags[1] & MJ_PATTERN_JOKER_PAIR))
    CheckJokerThrowHu(chair, tile, detail, mode);
  return 0;
}

namespace {
int32_t Mark(MJHuDetail* detail, DWORD bit) {
  detail->dwFlags[0] |= bit;
  return int32_t(bit);
}
}  // namespace

int32_t CMJTableEx::CheckHeavenlyHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t) {
  // Any meld or discard at the table rules this out. Both are tested because a claimed discard
  // leaves the thrown list but shows up as a meld.
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (HasMelds(c) || !thrown_[c].empty()) return 0;
  if (chair != nBanker || !flowers_[chair].empty()) return 0;
  return Mark(detail, kHuHeavenly);
}

int32_t CMJTableEx::CheckEarthlyHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t mode) {
  if (chair == nBanker) return 0;
  const auto& m = melds_[chair];
  if (!m[kPengs].empty() || !m[kChis].empty() || !m[kMnGangs].empty() || !m[kAnGangs].empty() ||
      !thrown_[chair].empty() || !flowers_[chair].empty())
    return 0;
  // The chair must win before its first draw on a discard, or with exactly its first drawn tile.
  // Other modes, such as robbing a gang, do not qualify.
  const bool first = (mode == kHuOnDiscard && nDraws[chair] == 0) ||
                     (mode == kHuSelfDrawn && nDraws[chair] == 1);
  return first ? Mark(detail, kHuEarthly) : 0;
}

int32_t CMJTableEx::CheckBankerHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t) {
  return chair == nBanker ? Mark(detail, kHuBanker) : 0;
}

int32_t CMJTableEx::CheckAllTripletsHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t) {
  if (!melds_[chair][kChis].empty()) return 0;
  int32_t pairs = 0;
  // The count is clamped to the array's capacity so that a bad value cannot run the loop past the
  // end.
  const int32_t n = std::clamp(detail->nMeldCount, 0, MJ_HU_MELD_CAPACITY);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t kind = detail->melds[i].nKind;
    // At most one entry of kind 4 is allowed beside kinds 2 and 8: 2, 2, 8, 4 passes, while 2, 4,
    // 4 fails. Other kinds, including the markers, end the check at once.
    if (kind == 4)
      ++pairs;
    else if (kind != 2 && kind != 8)
      return 0;
  }
  return pairs <= 1 ? Mark(detail, kHuAllTriplets) : 0;
}

bool CMJTableEx::DetailFirstIsMarker(const MJHuDetail* detail) const {
  return detail->nMeldCount > 0 && IsMarker(detail->melds[0].nKind);
}

int32_t CMJTableEx::CheckOneSuitHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode) {
  if (DetailFirstIsMarker(detail)) return 0;
  std::array<int32_t, 5> counts{};
  // Hand entries are counted per tile and exposed melds once each. The mixed units do no harm,
  // because only zero or non-zero matters in the tests that follow.
  CountDetailMeldShapes(chair, tile, detail, mode, 1, counts);
  CountMeldShapes(chair, 1, counts);
  if (CountNonEmpty5(counts) != 1) return 0;
  // One shape alone is not enough, it must be one of the first three: {0, 11, 0, 0, 0} passes and
  // {0, 0, 0, 14, 0} does not.
  return (counts[0] || counts[1] || counts[2]) ? Mark(detail, kHuOneSuit) : 0;
}

int32_t CMJTableEx::CheckSuitAndHonoursHu(int32_t chair, int32_t tile, MJHuDetail* detail,
                                          int32_t mode) {
  if (DetailFirstIsMarker(detail)) return 0;
  std::array<int32_t, 5> counts{};
  CountDetailMeldShapes(chair, tile, detail, mode, 0, counts);
  CountMeldShapes(chair, 0, counts);
  // Exactly two shapes, one of them at slot 3 and none at slot 4, leaves one of the first three as
  // the other: {9, 0, 0, 5, 0} passes.
  if (CountNonEmpty5(counts) != 2 || !counts[3] || counts[4]) return 0;
  return Mark(detail, kHuSuitAndHonours);
}

int32_t CMJTableEx::CheckHonoursOnlyHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode) {
  if (DetailFirstIsMarker(detail)) return 0;
  std::array<int32_t, 5> counts{};
  CountDetailMeldShapes(chair, tile, detail, mode, 0, counts);
  CountMeldShapes(chair, 0, counts);
  if (CountNonEmpty5(counts) != 1 || !counts[3]) return 0;
  return Mark(detail, kHuHonoursOnly);
}

// The joker count comes in two parts, one returned and one through the out parameter, and both are
// added. In self-drawn mode HandCopy has removed the drawn tile, so a joker just drawn is not
// included.
int32_t CMJTableEx::HandJokers(int32_t chair, int32_t tile, int32_t mode) const {
  const Counters counts = HandCopy(chair, tile, mode);
  int32_t second = 0;
  const int32_t first = MJ_CountJokers(counts.data(), nJokerId, nJokerId2, dwRuleFlags, &second);
  return first + second;
}

int32_t CMJTableEx::CheckNoJokerHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode) {
  if (!(dwRuleFlags & MJ_RULE_JOKERS) || HandJokers(chair, tile, mode) != 0) return 0;
  return Mark(detail, kHuNoJoker);
}

int32_t CMJTableEx::CheckNaturalJokerHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode) {
  if (!(dwRuleFlags & MJ_RULE_JOKERS) || HandJokers(chair, tile, mode) == 0) return 0;
  // A marker has no list of sets to inspect, so the hand is tested again with the jokers as
  // natural tiles. Kind 256 is first replaced by the constant which that test expects.
  if (DetailFirstIsMarker(detail)) {
    int32_t marker = detail->melds[0].nKind;
    if (marker == 256) marker = MJ_SPECIAL_ALL_258;
    Counters counts = HandCopy(chair, tile, mode);
    int32_t pool1 = 0, pool2 = 0, index = 0;
    MJHuDetail scratch{};
    if (!MJ_TestHuJokersNatural(counts.data(), tile, nJokerId, nJokerId2, &pool1, &pool2, &index,
                                dwRuleFlags, dwHuCheckFlags, &scratch, DWORD(marker)))
      return 0;
  } else if (MJHuDetail::CountJokerEntries(detail) != 0 &&
             MJHuDetail::CountCheckedMelds(detail, nJokerId, nJokerId2, dwRuleFlags) == 0) {
    return 0;
  }
  return Mark(detail, kHuNaturalJoker);
}

int32_t CMJTableEx::CheckThreeJokersHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t) {
  // The count must be exactly 3, so four jokers do not earn this mark as well. Unlike HandJokers,
  // it does not take a drawn tile out first.
  if (!(dwRuleFlags & MJ_RULE_JOKERS) || CountJokersInHand(chair) != 3) return 0;
  return Mark(detail, kHuThreeJokers);
}

int32_t CMJTableEx::CheckFourJokersHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t) {
  if (!(dwRuleFlags & MJ_RULE_JOKERS) || CountJokersInHand(chair) != 4) return 0;
  return Mark(detail, kHuFourJokers);
}

int32_t CMJTableEx::CheckAfterGangHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t) {
  const auto& m = melds_[chair];
  // nAfterGangCount is a single counter for the table, so the winner must also have a gang or
  // flower of its own; another chair's gang does not earn the mark.
  const bool declared = !m[kMnGangs].empty() || !m[kAnGangs].empty() || !m[kPnGangs].empty() ||
                        !flowers_[chair].empty();
  return declared && nAfterGangCount ? Mark(detail, kHuAfterGang) : 0;
}

int32_t CMJTableEx::CheckSingleWaitHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t mode) {
  // A drawn tile is already in the hand and is subtracted: two tiles after a draw and one tile
  // before a discard both mean a single tile was waiting.
  const int32_t held = CountHandTiles(chair) - (mode == kHuSelfDrawn ? 1 : 0);
  return held == 1 ? Mark(detail, kHuSingleWait) : 0;
}

int32_t CMJTableEx::CheckLastTileHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t mode) {
  return mode == kHuSelfDrawn && IsWallExhausted(chair) ? Mark(detail, kHuLastTile) : 0;
}

int32_t CMJTableEx::CheckConcealedHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t) {
  const auto& m = melds_[chair];
  // Concealed gangs are not tested here, so they do not spoil a concealed hand.
  if (!m[kPengs].empty() || !m[kChis].empty() || !m[kMnGangs].empty()) return 0;
  return Mark(detail, kHuConcealed);
}

int32_t CMJTableEx::CheckSingleTileHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t mode) {
  // Narrower than CheckSingleWaitHu: only a win on a discard counts, and a concealed gang rules it
  // out.
  if (mode != kHuOnDiscard || CountHandTiles(chair) != 1 || !melds_[chair][kAnGangs].empty()) return 0;
  return Mark(detail, kHuSingleTile);
}

int32_t CMJTableEx::CheckJokerThrowHu(int32_t chair, int32_t, MJHuDetail* detail, int32_t) {
  if (!(dwRuleFlags & MJ_RULE_JOKER_THROW_LOCK) || chair != nTrackedChair || nTrackedCount <= 0) return 0;
  // This mark goes into the second flag word, so the Mark helper, which writes the first, cannot
  // be used.
  detail->dwFlags[1] |= MJ_PATTERN_JOKER_THROW;
  return MJ_PATTERN_JOKER_THROW;
}

// With face set, the index of the joker's substitute tile is turned back into the joker's own
// index before the shape is taken, unless the substitute rule is on. Callers must filter out
// negative indexes: division rounds toward zero, so with a base of 10 an index of -1 would count
// as shape 0.
int32_t CMJTableEx::ShapeOfIndex(int32_t index, int32_t face) const {
  if (face && !(dwRuleFlags & MJ_RULE_SUBSTITUTE) && nJokerId >= 0 &&
      index == MJ_GetSubstituteIndex(nJokerId, nJokerId2, dwRuleFlags))
    index = MJ_CalcIndex(nJokerId, dwRuleFlags);
  return index / nIndexBase;
}

int32_t CMJTableEx::CountDetailTiles(const MJHuDetail* detail, int32_t face,
                                     std::span<int32_t, 5> counts) const {
  int32_t n = 0;
  const int32_t melds = std::clamp(detail->nMeldCount, 0, MJ_HU_MELD_CAPACITY);
  for (int32_t i = 0; i < melds; ++i)
    for (int32_t entry : detail->melds[i].nTiles) {
      // Entries of 0 or below are not counted as tiles.
      if (entry <= 0) continue;
      const int32_t shape = ShapeOfIndex(entry, face);
      if (shape >= 0 && shape < 5) {
        ++counts[shape];
        ++n;
      }
    }
  return n;
}

int32_t CMJTableEx::CountDetailMeldShapes(int32_t, int32_t, const MJHuDetail* detail, int32_t,
                                          int32_t face, std::span<int32_t, 5> counts) const {
  return detail ? CountDetailTiles(detail, face, counts) : 0;
}

// Adds one per meld, judged by its first id alone, and adds to the counts already there, so it can
// follow CountDetailMeldShapes on the same array.
int32_t CMJTableEx::CountMeldShapes(int32_t chair, int32_t face, std::span<int32_t, 5> counts) const {
  if (!InChairs(chair)) return 0;
  int32_t n = 0;
  for (const auto& list : melds_[chair])
    for (const MJMeld& m : list) {
      if (m.nIds[0] < 0) continue;
      const int32_t shape = ShapeOfIndex(GetIndexOfId(m.nIds[0]), face);
      if (shape >= 0 && shape < 5) {
        ++counts[shape];
        ++n;
      }
    }
  return n;
}

int32_t CMJTableEx::CountNonEmpty5(std::span<const int32_t, 5> counts) const {
  return int32_t(std::count_if(counts.begin(), counts.end(), [](int32_t v) { return v != 0; }));
}

int32_t CMJTableEx::AllMelds258(int32_t chair) const {
  // A chair without melds gives 0, not a match by default.
  if (!HasMelds(chair)) return 0;
  for (const auto& list : melds_[chair])
    for (const MJMeld& m : list)
      for (int32_t id : m.nIds)
        if (id >= 0 && !MJ_IsJiang258(GetIndexOfId(id))) return 0;
  return 1;
}

// Sums up the exposed melds for the pattern tests. A result of 0 means there are no melds at all,
// while melds with neither property give MJ_MELDS_NEITHER, so the tests can tell the two cases
// apart.
uint32_t CMJTableEx::MeldMask(int32_t chair) const {
  if (!HasMelds(chair)) return 0;
  int32_t shape = -1;
  bool oneShape = true;
  for (const auto& list : melds_[chair])
    for (const MJMeld& m : list)
      for (int32_t id : m.nIds) {
        // Negative ids mark unused slots, such as the fourth of a pong, and must not affect the
        // shape.
        if (id < 0) continue;
        const int32_t s = GetTileShape(id);
        if (shape == -1) shape = s;
        if (s != shape) oneShape = false;
      }
  uint32_t mask = 0;
  if (oneShape) mask |= MJ_MELDS_ONE_SHAPE;
  if (AllMelds258(chair)) mask |= MJ_MELDS_ALL_258;
  return mask ? mask : MJ_MELDS_NEITHER;
}
