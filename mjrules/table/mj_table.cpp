/*
 * Deals and tracks one round of tiles on a ring-shaped wall whose records carry id, shape, value,
 * state and owner. SetupRound shuffles, picks the banker and deals, and each dealt tile is entered
 * twice: in its wall record and in a per-chair counter indexed by shape and value. Queries by id
 * search the wall, while hand sizes come from the counters, so a change of holder has to reach
 * both. Bids collect in a separate list until AddBid reports the end and FinishBids hands the turn
 * to the banker.
 */
#include "mjrules/table/mj_table.h"

#include <algorithm>

#include "mjrules/mjrules.h"

// Several counts are clamped because they later serve as loop limits over fixed arrays. A
// reservedCount of 40, for example, becomes 32, the size of nReservedIds.
CMJTable::CMJTable(int32_t tableNo, int32_t baseValue, int32_t levelFactor, int32_t chairCount,
                   uint32_t ruleFlags, int32_t option, int32_t requestLimit, int32_t tileCount,
                   int32_t copiesPerTile, int32_t tileSetValue, int32_t reservedCount,
                   int32_t indexCount, int32_t indexBase, int32_t indexCount2,
                   const int32_t* optionBlock, int32_t throwSeconds, int32_t optionA,
                   int32_t optionB, int32_t bidLimit, int32_t bidFloor, int32_t bidStartAmount)
    : CGameTable(tableNo, baseValue, levelFactor, chairCount, ruleFlags, option, requestLimit),
      // Positions are taken modulo the tile count, and indexes divide by the base.
      nTileCount(std::max(tileCount, 1)),
      nCopiesPerTile(copiesPerTile),
      nTileSetValue(tileSetValue),
      nReservedCount(std::clamp(reservedCount, 0, kReservedIds)),
      nIndexCount(std::clamp(indexCount, 0, kTileCounters)),
      nIndexBase(std::max(indexBase, 1)),
      nIndexCount2(std::clamp(indexCount2, 0, kTileCounters)),
      nThrowSeconds(throwSeconds),
      nOptionB(optionB),
      nOptionA(optionA),
      nBidLimit(bidLimit),
      nBidFloor(bidFloor),
      nBidStartAmount(bidStartAmount) {
  // A null block leaves the options at zero; any other pointer must reach at least kOptionBlock
  // values.
  if (optionBlock) std::copy(optionBlock, optionBlock + kOptionBlock, nOptionBlock.begin());
  // Besides clearing, this moves nBidAmount from its initial 0 to nBidStartAmount, so it must come
  // after the members are set.
  CMJTable::Reset(1);
}

CMJTable::~CMJTable() { CMJTable::Reset(1); }

// Clears the round but keeps the settings given to the constructor. The two start chairs survive
// unless full is nonzero, and the bid amount goes back to its start value, not to zero.
void CMJTable::Reset(int32_t full) {
  CGameTable::Reset(full);
  if (full) nStartChair = nSecondStartChair = -1;
  wall_.clear();
  for (auto& c : nTileCounters) c.fill(0);
  nReservedIds.fill(0);
  nBidCount = 0;
  bids_.fill(MJBid{});
  nBidAmount = nBidStartAmount;
  nBreakPosition = 0;
  nJokerPosition = -1;
  nJokerId = -1;
  nScoreTotal = 0;
  for (auto& c : nCounters2) c.fill(0);
  nChairWords.fill(0);
  dwThrowStamp = 0;
  nLastWord = 0;
}

// A bad chair yields the counters of chair 0, not an empty set, so callers that care must check
// the chair first.
const CMJTable::Counters& CMJTable::GetCounters(int32_t chair) const {
  return nTileCounters[IsValidChair(chair) ? chair : 0];
}

// The second modulo is for negative positions, since % keeps the sign of its left side. With 136
// tiles, -1 gives -1, then 135, and stays 135; 140 gives 4.
int32_t CMJTable::WrapPosition(int32_t position) const {
  return ((position % nTileCount) + nTileCount) % nTileCount;
}

// Positions are not wrapped here; one outside the wall gives -1. With a base of 10, shape 1 and
// value 5 give index 15.
int32_t CMJTable::CounterIndexAt(int32_t position) const {
  if (position < 0 || position >= int32_t(wall_.size())) return -1;
  const MJWallTile& t = wall_[position];
  const int32_t index = t.nShape * nIndexBase + t.nValue;
  return index >= 0 && index < kTileCounters ? index : -1;
}

// The order matters: DealHands reads the wall, the break position and the start chair, and
// GetJokerTile reads nJokerPosition. The tile counters must already be zero, because dealing only
// adds to them.
int32_t CMJTable::SetupRound() {
  ShuffleWall();
  nBanker = ChooseBanker();
  nBreakPosition = CalcBreakPosition();
  // The deal starts with the banker, who therefore holds the extra tile.
  nStartChair = GetBanker();
  DealHands();
  nJokerPosition = CalcJokerPosition();
  nJokerId = GetJokerTile();
  nSecondStartChair = GetBankerOf({});
  return 1;
}

// GetBankerOf here returns the current nBanker, so the second start chair takes the banker as it
// stood before the base class call.
int32_t CMJTable::InitRoundState(PrevRecord prev) {
  nStartChair = GetStartChair(prev);
  nSecondStartChair = GetBankerOf(prev);
  return CGameTable::InitRoundState(prev);
}

// Adds to the stored mark on each call, so it should run once per record: a mark of 2 and a word
// of 3 give 5, and a second call gives 8. A record too short to hold the word changes nothing.
int32_t CMJTable::GetFirstRoundMark(PrevRecord prev) {
  if (int32_t(prev.size()) > EndWord::kFirstRoundAdd && prev[EndWord::kFirstRoundAdd])
    nFirstRoundMark += prev[EndWord::kFirstRoundAdd];
  return nFirstRoundMark;
}

int32_t CMJTable::GetEndInfoSize() const { return 580; }

int32_t CMJTable::MakeAutoThrow(MJThrowRequest&) { return 1; }

// If nBanker matches no chair, every chair lands in group 1.
int32_t CMJTable::AssignBankerGroups() {
  for (int32_t c = 0; c < Chairs(); ++c) nChairGroups[c] = c == nBanker ? 0 : 1;
  return 2;
}

int32_t CMJTable::CalcBreakPosition() { return 0; }
// Counts from the front of the wall, not from the break position. An odd count rounds down: 135
// tiles give position 67.
int32_t CMJTable::CalcJokerPosition() { return nTileCount / 2; }
int32_t CMJTable::GetJokerTile() { return GetWallTileId(nJokerPosition); }
int32_t CMJTable::GetBanker() { return nBanker; }
int32_t CMJTable::GetBankerOf(PrevRecord) { return nBanker; }
int32_t CMJTable::IsStatus200Clear() const { return !(dwStatus & kStatus200); }

// The chair itself is not considered, so -1 also comes back when it alone holds tiles. The check
// up front matters because the loop ends only on returning to the starting chair.
int32_t CMJTable::FindNextHolder(int32_t chair) const {
  if (!IsValidChair(chair)) return -1;
  for (int32_t c = GetNextChair(chair); c != chair; c = GetNextChair(c))
    if (CountHandTiles(c)) return c;
  return -1;
}

// The number passed to the generator comes from the user on chair 0, such as 73 for nWord9 3 and
// nValue 7, or 0 when that chair is empty. A preset deal, when one loads, replaces the drawn order
// completely.
int32_t CMJTable::ShuffleWall() {
  const TableUser* first = pChairUsers[0];
  const int32_t k = first ? first->nWord9 + 10 * first->nValue : 0;
  std::vector<int32_t> ids = Random().Permutation(nTileCount, k);
  std::vector<int32_t> preset;
  if (LoadPresetDeal(preset)) ids = std::move(preset);
  return BuildWall(ids);
}

// Surplus ids are dropped and a short list is padded with blank records, so the wall matches the
// modulus in WrapPosition. The result counts the ids used, not the records.
int32_t CMJTable::BuildWall(std::span<const int32_t> ids) {
  wall_.clear();
  // The wall is a ring of exactly tile-count positions.
  const size_t n = std::min(ids.size(), size_t(nTileCount));
  wall_.reserve(nTileCount);
  for (size_t i = 0; i < n; ++i) {
    MJWallTile t;
    t.nId = ids[i];
    // Shape and value are stored once here, while GetIndexOfId asks for them afresh, so overrides
    // must keep giving the same answers while this wall is in use.
    t.nShape = GetTileShape(ids[i]);
    t.nValue = GetTileValue(ids[i]);
    wall_.push_back(t);
  }
  while (int32_t(wall_.size()) < nTileCount) wall_.push_back(MJWallTile{});
  return int32_t(n);
}

// The division rounds down and the rest stays undealt: 108 tiles with 6 reserved and 4 chairs give
// 25 each, leaving 2.
int32_t CMJTable::GetDealCount() const { return (nTileCount - nReservedCount) / nChairCount; }

// Deals one tile per chair and round, starting each round at the same chair. With 4 chairs and
// break position 0, the start chair gets positions 0, 4, 8 and so on; p may run past the end
// because WrapPosition folds it back.
int32_t CMJTable::DealHands() {
  if (wall_.empty()) return 0;
  const int32_t n = GetDealCount();
  int32_t p = nBreakPosition;
  const int32_t start = IsValidChair(nStartChair) ? nStartChair : 0;
  for (int32_t round = 0; round < n; ++round) {
    int32_t c = start;
    for (int32_t i = 0; i < Chairs(); ++i, c = GetNextChair(c)) {
      const int32_t pos = WrapPosition(p++);
      wall_[pos].nState = kTileHeld;
      wall_[pos].nOwner = c;
      const int32_t index = CounterIndexAt(pos);
      if (index >= 0) ++nTileCounters[c][index];
    }
  }
  // The reserved tiles follow directly after the last dealt one. Only their ids are copied; their
  // wall records keep state and owner.
  for (int32_t i = 0; i < nReservedCount; ++i) nReservedIds[i] = wall_[WrapPosition(p++)].nId;
  return nReservedCount;
}

// Tells whether the checked indexes below nIndexCount each occur nCopiesPerTile times. Multiples
// of the base stand for value 0 and are skipped, so a base of 10 leaves out 0, 10, 20 and so on.
int32_t CMJTable::CheckWall() const {
  Counters counts{};
  for (int32_t pos = 0; pos < int32_t(wall_.size()); ++pos) {
    const int32_t index = CounterIndexAt(pos);
    if (index >= 0) ++counts[index];
  }
  for (int32_t i = 0; i < nIndexCount; ++i)
    if (i % nIndexBase != 0 && counts[i] != nCopiesPerTile) return 0;
  return 1;
}

// Negative ids are refused first, so an empty slot of -1 can never match a wall record.
int32_t CMJTable::FindWallIndex(int32_t id) const {
  if (id < 0) return -1;
  for (int32_t pos = 0; pos < int32_t(wall_.size()); ++pos)
    if (wall_[pos].nId == id) return pos;
  return -1;
}

// A negative position means no tile and is not wrapped, so an unset joker position gives -1 and
// not the last tile.
int32_t CMJTable::GetWallTileId(int32_t position) const {
  if (position < 0 || wall_.empty()) return -1;
  return wall_[WrapPosition(position)].nId;
}

// Adds up the counters and not the wall, so a state changed through SetTileState alone does not
// alter the result.
int32_t CMJTable::CountHandTiles(int32_t chair) const {
  if (!IsValidChair(chair)) return 0;
  int32_t sum = 0;
  for (int32_t v : nTileCounters[chair]) sum += v;
  return sum;
}

// Both state and owner are tested because a thrown tile keeps its last owner in the wall.
int32_t CMJTable::IsHeldBy(int32_t chair, int32_t id) const {
  const int32_t pos = FindWallIndex(id);
  return pos >= 0 && wall_[pos].nState == kTileHeld && wall_[pos].nOwner == chair;
}

int32_t CMJTable::HasTiles64(int32_t chair, std::span<const int32_t> ids) const {
  return HasTiles(chair, ids.first(std::min<size_t>(ids.size(), kThrowIds)));
}

// Entries of -1 are empty slots, but at least one real id is required and any other negative id
// fails. Duplicates are refused so that one held tile cannot stand for two.
int32_t CMJTable::HasTiles(int32_t chair, std::span<const int32_t> ids) const {
  const int32_t n = int32_t(ids.size());
  if (!IsValidChair(chair) || CountValid(ids.data(), n) < 1 || !HasNoDuplicates(ids.data(), n))
    return 0;
  for (int32_t id : ids)
    if (id != -1 && !IsHeldBy(chair, id)) return 0;
  return 1;
}

// Ids come out in wall order, not sorted by index, and unused room is filled with -1.
int32_t CMJTable::CollectHandIds(int32_t chair, std::span<int32_t> out) const {
  std::fill(out.begin(), out.end(), -1);
  size_t n = 0;
  for (const MJWallTile& t : wall_) {
    if (t.nOwner != chair || t.nState != kTileHeld) continue;
    if (n == out.size()) break;  // the caller's room is the limit
    out[n++] = t.nId;
  }
  return int32_t(n);
}

int32_t CMJTable::GetFirstHandTile(int32_t chair) const {
  for (const MJWallTile& t : wall_)
    if (t.nOwner == chair && t.nState == kTileHeld) return t.nId;
  return -1;
}

int32_t CMJTable::GetTileOwner(int32_t id) const {
  const int32_t pos = FindWallIndex(id);
  return pos >= 0 ? wall_[pos].nOwner : -1;
}

int32_t CMJTable::GetTileState(int32_t id) const {
  const int32_t pos = FindWallIndex(id);
  return pos >= 0 ? wall_[pos].nState : kTileNotInWall;
}

// Leaves the counters alone, so taking a tile out of a hand also needs a counter change, as in
// ThrowCards. An unknown id returns 0.
int32_t CMJTable::SetTileState(int32_t id, int32_t state) {
  int32_t old = 0;
  if (id < 0) return 0;
  for (MJWallTile& t : wall_)
    if (t.nId == id) {
      old = t.nState;
      t.nState = state;
    }
  return old;
}

// Changes the wall record only; MoveTileToChair is the call that keeps the counters in step.
int32_t CMJTable::SetTileOwner(int32_t id, int32_t chair) {
  int32_t old = 0;
  if (id < 0) return 0;
  for (MJWallTile& t : wall_)
    if (t.nId == id) {
      old = t.nOwner;
      t.nOwner = chair;
    }
  return old;
}

// Works only on a held tile and returns 0 without changes when the chair already owns it. The same
// position serves both counter updates, so the same index goes down for one chair and up for the
// other.
int32_t CMJTable::MoveTileToChair(int32_t id, int32_t chair) {
  const int32_t pos = FindWallIndex(id);
  if (pos < 0 || !IsValidChair(chair) || wall_[pos].nState != kTileHeld) return 0;
  const int32_t from = wall_[pos].nOwner;
  if (from == chair) return 0;
  RemoveTileCount(from, pos);
  wall_[pos].nOwner = chair;
  AddTileCount(chair, pos);
  return 1;
}

// Expects ids that the chair holds, as HasTiles tests, since neither owner nor state is looked at
// here. The owner stays in the wall record, so GetTileOwner still names the thrower.
int32_t CMJTable::ThrowCards(int32_t chair, std::span<const int32_t> ids) {
  for (int32_t id : ids.first(std::min<size_t>(ids.size(), kThrowIds))) {
    if (id == -1) continue;
    SetTileState(id, kTileThrown);
    RemoveTileCountById(chair, id);
  }
  dwThrowStamp = Now();
  return 1;
}

int32_t CMJTable::RemoveTileCountById(int32_t chair, int32_t id) {
  return RemoveTileCount(chair, FindWallIndex(id));
}

int32_t CMJTable::AddTileCountById(int32_t chair, int32_t id) {
  return AddTileCount(chair, FindWallIndex(id));
}

// Stops at zero, so a counter never goes negative through this call; 0 tells the caller that
// nothing was removed.
int32_t CMJTable::RemoveTileCount(int32_t chair, int32_t position) {
  const int32_t index = CounterIndexAt(position);
  if (!IsValidChair(chair) || index < 0 || nTileCounters[chair][index] <= 0) return 0;
  --nTileCounters[chair][index];
  return 1;
}

int32_t CMJTable::AddTileCount(int32_t chair, int32_t position) {
  const int32_t index = CounterIndexAt(position);
  if (!IsValidChair(chair) || index < 0) return 0;
  ++nTileCounters[chair][index];
  return 1;
}

// Compares shape and value instead of ids, so every copy of the joker's kind matches.
int32_t CMJTable::IsJokerTile(int32_t id) const {
  if (id < 0 || nJokerId < 0) return 0;
  return GetTileShape(id) == GetTileShape(nJokerId) && GetTileValue(id) == GetTileValue(nJokerId);
}

// Adds to what the counters already hold, so the caller must zero them for a fresh count. Ids
// whose index lies outside the span are skipped and left out of the result.
int32_t CMJTable::CountIds(std::span<const int32_t> ids, std::span<int32_t> counters) const {
  int32_t n = 0;
  for (int32_t id : ids) {
    if (id < 0) continue;
    const int32_t index = GetIndexOfId(id);
    if (index < 0 || index >= int32_t(counters.size())) continue;
    ++counters[index];
    ++n;
  }
  return n;
}

// Marks act as flags, not amounts: one nonzero mark brings out all ids of that index. With marks
// at 3 and 5, ids of indexes 5, 3, 5 come out as 3, 5, 5.
int32_t CMJTable::SortIdsByIndex(std::span<const int32_t> marks, std::span<const int32_t> ids,
                                 std::span<int32_t> out) const {
  std::fill(out.begin(), out.end(), -1);
  size_t n = 0;
  const int32_t limit = std::min<int32_t>(nIndexCount, int32_t(marks.size()));
  for (int32_t i = 0; i < limit; ++i) {
    if (!marks[i]) continue;
    for (int32_t id : ids)
      if (id >= 0 && GetIndexOfId(id) == i && n < out.size()) out[n++] = id;
  }
  return int32_t(n);
}

int32_t CMJTable::TakeIdsForCounts(std::span<const int32_t> counts, Ids64 out, int32_t chair) const {
  std::fill(out.begin(), out.end(), -1);
  // Tiles are ticked off in a copy, so asking for two of one index gives two different ids while
  // the real wall stays as it is.
  std::vector<MJWallTile> copy = wall_;
  size_t n = 0;
  const int32_t limit = std::min<int32_t>(nIndexCount, int32_t(counts.size()));
  for (int32_t i = 0; i < limit; ++i) {
    for (int32_t k = 0; k < counts[i] && n < out.size(); ++k) {
      const int32_t id = TakeIdOfIndex(copy, chair, i);
      // A shortage ends only this index, so the result can be less than the sum of the counts;
      // compare the two to see whether all were found.
      if (id == -1) break;
      out[n++] = id;
    }
  }
  return int32_t(n);
}

int32_t CMJTable::TakeIdOfIndex(std::vector<MJWallTile>& copy, int32_t chair, int32_t index) const {
  // Reverses GetIndexOfId: with base 10, index 15 gives shape 1 and value 5. This holds only while
  // tile values stay below the base.
  const int32_t shape = index / nIndexBase, value = index % nIndexBase;
  for (MJWallTile& t : copy) {
    if (t.nId != -1 && t.nOwner == chair && t.nShape == shape && t.nValue == value &&
        t.nState == kTileHeld) {
      t.nState = kTileTakenByLookup;
      return t.nId;
    }
  }
  return -1;
}

int32_t CMJTable::FindIdByIndex(int32_t index) const {
  for (const MJWallTile& t : wall_)
    if (t.nId != -1 && GetIndexOfId(t.nId) == index) return t.nId;
  return -1;
}

// Does no range check, so callers must test the index before using it on an array.
int32_t CMJTable::GetIndexOfId(int32_t id) const {
  return GetTileShape(id) * nIndexBase + GetTileValue(id);
}

namespace {
// These helpers stop at the shorter of n and the span. For {0, 3, 1} they give 2 nonzero entries,
// a sum of 4 and a first nonzero index of 1.
int32_t CountNonZeroOf(std::span<const int32_t> c, int32_t n) {
  int32_t k = 0;
  for (int32_t i = 0; i < std::min<int32_t>(n, int32_t(c.size())); ++i) k += c[i] != 0;
  return k;
}
int32_t SumOf(std::span<const int32_t> c, int32_t n) {
  int32_t s = 0;
  for (int32_t i = 0; i < std::min<int32_t>(n, int32_t(c.size())); ++i) s += c[i];
  return s;
}
int32_t FirstNonZeroOf(std::span<const int32_t> c, int32_t n) {
  for (int32_t i = 0; i < std::min<int32_t>(n, int32_t(c.size())); ++i)
    if (c[i]) return i;
  return -1;
}
}  // namespace

int32_t CMJTable::CountNonZero(std::span<const int32_t> c) const { return CountNonZeroOf(c, nIndexCount); }
int32_t CMJTable::CountNonZero2(std::span<const int32_t> c) const { return CountNonZeroOf(c, nIndexCount2); }
int32_t CMJTable::SumCounts(std::span<const int32_t> c) const { return SumOf(c, nIndexCount); }
int32_t CMJTable::SumCounts2(std::span<const int32_t> c) const { return SumOf(c, nIndexCount2); }
int32_t CMJTable::FirstNonZero(std::span<const int32_t> c) const { return FirstNonZeroOf(c, nIndexCount); }
int32_t CMJTable::FirstNonZero2(std::span<const int32_t> c) const {
  return FirstNonZeroOf(c, nIndexCount2);
}

int32_t CMJTable::GetTileShape(int32_t) const { return 0; }
// Values start at 1, so with shape 0 the first tile gets index 1 and index 0 stays free, which
// fits the skip in CheckWall.
int32_t CMJTable::GetTileValue(int32_t id) const { return id + 1; }
int32_t CMJTable::TileHookMinus1(int32_t, int32_t) { return -1; }
// Bits set in the mask are ignored: binary 1101 and 1001 count as equal under mask 0100.
int32_t CMJTable::SameMaskedBits(uint32_t a, uint32_t b, uint32_t mask) const {
  return (a & ~mask) == (b & ~mask);
}
int32_t CMJTable::TileHookA(int32_t, int32_t, int32_t) { return 1; }
uint32_t CMJTable::AfterThrowStatus() { return SetStatusBits(kStatusOwnTurn); }

// If the other chairs are all empty, the turn comes back to the chair that had it.
int32_t CMJTable::PassTurn() {
  int32_t next = GetNextChair(GetCurrentChair());
  // Skips chairs without tiles, but never walks round more than once.
  for (int32_t i = 0; i < Chairs() && !CountHandTiles(next); ++i) next = GetNextChair(next);
  SetCurrentChair(next);
  return GetCurrentChair();
}

int32_t CMJTable::TileHookB(int32_t, int32_t, int32_t) { return 1; }
int32_t CMJTable::TileHookC() { return 1; }

int32_t CMJTable::CountScore(int32_t, std::span<const int32_t> ids, int32_t) const {
  int32_t sum = 0;
  for (int32_t id : ids.first(std::min<size_t>(ids.size(), kThrowIds)))
    if (id >= 0) sum += TileScore(id);
  return sum;
}

int32_t CMJTable::ScoreHookA(int32_t, int32_t, int32_t) { return 0; }

// The sum goes into nScoreTotal, which grows until Reset; the return value is 0 and not the
// points.
int32_t CMJTable::AddScore(int32_t chair, std::span<const int32_t> ids, int32_t x) {
  nScoreTotal += CountScore(chair, ids, x);
  return 0;
}

int32_t CMJTable::ScoreHookB(int32_t, int32_t, int32_t) { return 0; }

// Points depend on the value alone: tiles of values 4, 9, 12 and 7 together give 5 + 10 + 10 + 0 =
// 25.
int32_t CMJTable::TileScore(int32_t id) const {
  switch (GetTileValue(id)) {
    case 4: return 5;
    case 9:
    case 12: return 10;
    default: return 0;
  }
}

int32_t CMJTable::ClearRoundFlags(int32_t, int32_t, int32_t) {
  nRoundEndFlags = 0;
  return 0;
}

// Stores a bid and tells through done whether bidding is over. Without the rule that ends it once
// all chairs have bid, only a bid reaching the limit or floor ends it.
int32_t CMJTable::AddBid(const MJClaimRequest& request, int32_t* done) {
  int32_t finished = 0;
  // The claim request is reused for bids: nSource marks a pass and nTile carries the amount.
  const int32_t chair = request.nChair, pass = request.nSource, amount = request.nTile;
  // The list holds one bid per slot; a bid past it or from a bad chair is refused.
  if (nBidCount >= kMaxBids || !IsValidChair(chair)) {
    if (done) *done = 0;
    return 0;
  }
  bids_[nBidCount++] = MJBid{chair, pass, amount, {}};
  const bool lowest = dwRuleFlags & MJ_RULE_LOWEST_BID_WINS;
  const bool endsAtOnce = !pass && (lowest ? amount <= nBidFloor : amount >= nBidLimit);
  if (endsAtOnce) {
    nBanker = chair;
    nBidAmount = amount;
    finished = 1;
  } else if ((dwRuleFlags & MJ_RULE_BIDS_END_WITH_ALL_CHAIRS) && nBidCount >= Chairs()) {
    finished = 1;
    int32_t winner = -1;
    // Starting from the current amount keeps out bids worse than it.
    int32_t best = nBidAmount;
    for (int32_t i = 0; i < Chairs(); ++i) {
      const MJBid& b = bids_[i];
      if (b.nPass) continue;
      // Equality counts, so the later of two equal bids wins: with a start of 1, highest winning,
      // and bids of 2, 3 and 3, the third bidder becomes banker.
      if (lowest ? b.nAmount <= best : b.nAmount >= best) {
        best = b.nAmount;
        winner = b.nChair;
      }
    }
    if (winner >= 0) {
      nBanker = winner;
      nBidAmount = best;
    } else {
      // With no winner the banker stays as it was before the bidding.
      nBidAmount = nBidStartAmount;
    }
  }
  if (!finished) SetCurrentChair(GetNextChair(GetCurrentChair()));
  if (done) *done = finished;
  return 1;
}

// Call once AddBid has reported the end, because both the turn and the groups are taken from
// nBanker.
int32_t CMJTable::FinishBids() {
  ClearStatusBits(kStatusBidding);
  SetCurrentChair(nBanker);
  AssignBankerGroups();
  return 1;
}

int32_t CMJTable::BidHook(int32_t) { return 1; }

// Allows two seconds beyond the throw time: with nThrowSeconds at 15, the time is up after more
// than 17000 milliseconds.
int32_t CMJTable::IsTurnTimeUp(int32_t) const {
  return (Now() - dwTurnStamp) > uint32_t(nThrowSeconds + 2) * 1000u;
}

// Accepts the request as it stands at this layer: the ids are copied, cut to the room in out, and
// the rest is filled with -1.
int32_t CMJTable::ValidateThrow(int32_t, std::span<const int32_t> requestIds, int32_t, int32_t,
                                Ids64 out) {
  std::fill(out.begin(), out.end(), -1);
  std::copy_n(requestIds.begin(), std::min<size_t>(requestIds.size(), out.size()), out.begin());
  return 1;
}
