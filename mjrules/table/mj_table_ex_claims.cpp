// Which claims a thrown tile offers, the checks of a chair's claim request,
// and how an accepted claim becomes a meld.
#include <algorithm>

#include "mjrules/table/mj_table_ex.h"

// Works out which claims a chair may make on a tile, checks a concrete request against table
// state, and turns an accepted one into a meld. The Can methods look at counters and melds, the
// Validate methods add turn, ownership and tile ids, and the On methods change the table without
// repeating those rule checks, so validation has to come first. Claims on a thrown tile go through
// MeldThrownTile and gangs made on the chair's own turn through MeldOwnGang. Both must keep tile
// states, hand counters and meld lists in step.
bool CMJTableEx::OnDiscard(int32_t claimer, int32_t source, int32_t tile) const {
  return (dwStatus & kStatusClaimsOpen) && InChairs(claimer) && InChairs(source) &&
         claimer != source && GetTileOwner(tile) == source && GetTileState(tile) == kTileThrown;
}

bool CMJTableEx::OnOwnTurn(int32_t claimer, int32_t source, int32_t tile) const {
  return InChairs(claimer) && claimer == GetCurrentChair() && (dwStatus & kStatusOwnTurn) &&
         source == claimer && GetTileOwner(tile) == claimer && GetTileState(tile) == kTileHeld;
}

// Takes no chair, so while it holds it blocks peng, chi and exposed gang for every claimer.
// Concealed and added gangs do not consult it.
bool CMJTableEx::JokerThrowLocked() const {
  return (dwRuleFlags & MJ_RULE_JOKER_THROW_LOCK) && nTrackedChair != -1 && nTrackedCount != 0;
}

bool CMJTableEx::ValidClaimIds(std::span<const int32_t> ids) const {
  for (int32_t id : ids)
    if (id < 0 || id >= nTileCount) return false;
  return true;
}

int32_t CMJTableEx::CanPeng(int32_t chair, int32_t tile) const {
  if (!InChairs(chair)) return 0;
  return MJ_CanPeng(nTileCounters[chair].data(), tile, nJokerId, nJokerId2, dwRuleFlags);
}

// Bit 1 asks for an exposed gang and excludes the others: mode 7 tests only that. Otherwise bit 4,
// concealed, is tried first and bit 2, added, only if that fails, so mode 6 can yield either.
int32_t CMJTableEx::CanGang(int32_t chair, int32_t tile, int32_t mode) const {
  if (!InChairs(chair)) return 0;
  const int32_t* counts = nTileCounters[chair].data();
  if (mode & 1) return MJ_CanMnGang(counts, tile, nJokerId, nJokerId2, dwRuleFlags);
  int32_t result = 0;
  if (mode & 4) {
    int32_t index = 0;
    result = MJ_CanAnGang(counts, tile, nJokerId, nJokerId2, dwRuleFlags, &index);
  }
  if (!result && (mode & 2)) result = CanPnGang(chair, tile);
  return result;
}

// Looks at the exposed pongs, not the hand counters, and compares the tile with the first id of
// each.
int32_t CMJTableEx::CanPnGang(int32_t chair, int32_t tile) const {
  if (!InChairs(chair)) return 0;
  for (const MJMeld& m : melds_[chair][kPengs])
    if (MJ_IsSameIndex(m.nIds[0], tile, dwRuleFlags)) return kClaimGang;
  return 0;
}

int32_t CMJTableEx::CanChi(int32_t chair, int32_t tile) const {
  if (!InChairs(chair)) return 0;
  return MJ_CanChi(nTileCounters[chair].data(), tile, nJokerId, nJokerId2, dwRuleFlags);
}

int32_t CMJTableEx::CanHua(int32_t chair, int32_t tile) const {
  if (!InChairs(chair)) return 0;
  return MJ_CanHua(nTileCounters[chair].data(), tile, nJokerId, nJokerId2, dwRuleFlags);
}

// The mode bits here differ from those of CanGang: 1 is peng, 2 exposed gang, 4 chi and 8 a win.
// The table rules can still drop chi or the win when the mode asks for them. The combined bits are
// returned and not stored in nClaimOptions.
int32_t CMJTableEx::GetClaimOptions(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode) {
  if (!InChairs(chair) || tile < 0) return 0;
  int32_t options = 0;
  if (mode & 1) options |= CanPeng(chair, tile);
  if (mode & 2) options |= CanGang(chair, tile, 1);
  if ((mode & 4) && !(dwRuleFlags & MJ_RULE_NO_CHI)) options |= CanChi(chair, tile);
  if ((mode & 8) && !(dwRuleFlags & MJ_RULE_NO_DISCARD_HU)) options |= CheckHu(chair, tile, detail, 1);
  return options;
}

int32_t CMJTableEx::IsRoundOpen() const { return !(dwStatus & kStatusRoundOver); }
int32_t CMJTableEx::IsRoundOpen2() const { return IsRoundOpen(); }

// Bit 1 stands for a gang on a thrown tile, with three ids from the hand; bit 2 for an added gang,
// where the ids name an existing pong. These are the same bits that SetSpecialOption reads. A
// request with neither bit passes once the round is open.
int32_t CMJTableEx::ValidateClaim(const MJClaimRequest& r) const {
  if (!IsRoundOpen()) return 0;
  if (r.nOption & 1)
    return (dwStatus & kStatusClaimsOpen) && HasTiles(r.nChair, r.nIds) &&
           GetTileOwner(r.nTile) == r.nSource && GetTileState(r.nTile) == kTileThrown;
  if (r.nOption & 2)
    return (dwStatus & kStatusOwnTurn) && FindPengMeld(r.nChair, r.nIds) &&
           GetTileOwner(r.nTile) == r.nSource && GetTileState(r.nTile) == kTileHeld;
  return 1;
}

int32_t CMJTableEx::ValidatePeng(const MJClaimRequest& r) const {
  const std::span<const int32_t> ids(r.nIds, 2);
  if (!IsRoundOpen() || !OnDiscard(r.nChair, r.nSource, r.nTile) || !HasTiles(r.nChair, ids) ||
      !ValidClaimIds(ids) || JokerThrowLocked() || !CanPeng(r.nChair, r.nTile))
    return 0;
  // CanPeng has only shown that the hand counters allow a pong. This call checks that the two ids
  // named in the request really form it with the tile.
  int32_t out[2];
  return MJ_CanPengCards(r.nIds, 2, r.nTile, nJokerId, nJokerId2, dwRuleFlags, out) != 0;
}

int32_t CMJTableEx::ValidateChi(const MJClaimRequest& r) const {
  const std::span<const int32_t> ids(r.nIds, 2);
  // The claimer must be next after the thrower and also already the current chair, so the turn has
  // to have moved on before a chi can pass.
  if (!IsRoundOpen() || !InChairs(r.nSource) || r.nChair != GetCurrentChair() ||
      r.nChair != GetNextChair(r.nSource) || !OnDiscard(r.nChair, r.nSource, r.nTile) ||
      !HasTiles(r.nChair, ids) || !ValidClaimIds(ids) || JokerThrowLocked() ||
      !CanChi(r.nChair, r.nTile))
    return 0;
  int32_t out[2];
  return MJ_CanChiCards(r.nIds, 2, r.nTile, nJokerId, nJokerId2, dwRuleFlags, out, 2) > 0;
}

int32_t CMJTableEx::ValidateMnGang(const MJClaimRequest& r) const {
  const std::span<const int32_t> ids(r.nIds, 3);
  if (!IsRoundOpen() || !OnDiscard(r.nChair, r.nSource, r.nTile) || !HasTiles(r.nChair, ids) ||
      !ValidClaimIds(ids) || JokerThrowLocked() || !CanGang(r.nChair, r.nTile, 1))
    return 0;
  int32_t out[3];
  return MJ_CanMnGangCards(r.nIds, 3, r.nTile, nJokerId, nJokerId2, dwRuleFlags, out) != 0;
}

int32_t CMJTableEx::ValidateAnGang(const MJClaimRequest& r) const {
  const std::span<const int32_t> ids(r.nIds, 3);
  if (!IsRoundOpen() || !OnOwnTurn(r.nChair, r.nSource, r.nTile) || !HasTiles(r.nChair, ids) ||
      !ValidClaimIds(ids) || !CanGang(r.nChair, r.nTile, 4))
    return 0;
  const int32_t four[4] = {r.nIds[0], r.nIds[1], r.nIds[2], r.nTile};
  // The held tile is the fourth of the set, so it must not repeat one of the three ids: ids 5, 6,
  // 7 with tile 7 would name only three real tiles.
  if (!HasNoDuplicates(four, 4)) return 0;
  int32_t out[4];
  return MJ_CanAnGangCards(four, 4, r.nTile, nJokerId, nJokerId2, dwRuleFlags, out) != 0;
}

int32_t CMJTableEx::ValidatePnGang(const MJClaimRequest& r) const {
  if (!IsRoundOpen() || !InChairs(r.nChair) || r.nChair != GetCurrentChair() ||
      !(dwStatus & kStatusOwnTurn) || r.nSource != r.nChair)
    return 0;
  // The ids belong to a pong already on the table, so they are looked up among the melds instead
  // of being checked with HasTiles. Only nTile must still be in hand.
  if (!FindPengMeld(r.nChair, r.nIds)) return 0;
  if (GetTileOwner(r.nTile) != r.nSource || GetTileState(r.nTile) != kTileHeld) return 0;
  return CanGang(r.nChair, r.nTile, 2) > 0;
}

int32_t CMJTableEx::ValidateHua(const MJClaimRequest& r) const {
  // For a flower request nSource carries the tile id, not a chair. OnHua reads it the same way.
  const int32_t flower = r.nSource;
  if (!IsRoundOpen() || !InChairs(r.nChair) || r.nChair != GetCurrentChair() ||
      !(dwStatus & kStatusOwnTurn))
    return 0;
  if (GetTileOwner(flower) != r.nChair || GetTileState(flower) != kTileHeld) return 0;
  return CanHua(r.nChair, flower) > 0;
}

int32_t CMJTableEx::FindPengMeld(int32_t chair, std::span<const int32_t> ids) const {
  if (!InChairs(chair) || !HasNoDuplicates(ids.data(), int32_t(ids.size()))) return 0;
  for (const MJMeld& m : melds_[chair][kPengs])
    if (IsSameSet(m.nIds, 3, ids.data(), int32_t(ids.size()))) return 1;
  return 0;
}

int32_t CMJTableEx::RemovePengMeld(int32_t chair, std::span<const int32_t> ids) {
  if (!InChairs(chair) || !HasNoDuplicates(ids.data(), int32_t(ids.size()))) return 0;
  auto& list = melds_[chair][kPengs];
  for (auto it = list.begin(); it != list.end(); ++it)
    if (IsSameSet(it->nIds, 3, ids.data(), int32_t(ids.size()))) {
      // Erasing invalidates the iterator, so the loop must end here; one call removes at most one
      // meld.
      list.erase(it);
      return 1;
    }
  return 0;
}

int32_t CMJTableEx::FindAddedGangMeld(int32_t chair, std::span<const int32_t> ids) const {
  if (!InChairs(chair)) return 0;
  for (const MJMeld& m : melds_[chair][kPnGangs])
    if (IsSubsetOf(m.nIds, 4, ids.data(), int32_t(ids.size()))) return 1;
  return 0;
}

// Counts melds of every kind, but not flowers, which are kept in a separate list.
int32_t CMJTableEx::HasMelds(int32_t chair) const {
  if (!InChairs(chair)) return 0;
  for (const auto& list : melds_[chair])
    if (!list.empty()) return 1;
  return 0;
}

int32_t CMJTableEx::IsSameIndex(int32_t id1, int32_t id2) const {
  return MJ_IsSameIndex(id1, id2, dwRuleFlags);
}

int32_t CMJTableEx::FindValueIndex(const IdList& list, int32_t value) const {
  auto it = std::find(list.begin(), list.end(), value);
  return it == list.end() ? -1 : int32_t(it - list.begin());
}

int32_t CMJTableEx::ClearClaimOptions() {
  nClaimOptions.fill(0);
  nClaimFlags.fill(0);
  return 1;
}

// Forgets a gang that was open to robbing. The On methods that execute claims call it before
// changing the meld, so no later rob request can match the old gang.
int32_t CMJTableEx::ClearSpecialOptions() {
  for (uint32_t bit : {kStatusRobMnGang, kStatusRobPnGang, kStatusSpecial3})
    if (dwStatus & bit) ClearStatusBits(bit);
  dwSpecialStamp = 0;
  nSpecialTile = nSpecialChair = nSpecialSource = -1;
  return 1;
}

// Opens a gang to robbing: records its tile, source and owner, and starts the clock that
// MustWaitPnGang measures. Bit 1 wins if both are set, and the result is 0 even when something was
// recorded.
int32_t CMJTableEx::SetSpecialOption(const MJClaimRequest& r) {
  if (r.nOption & 1) {
    SetStatusBits(kStatusRobMnGang);
    nSpecialTile = r.nTile;
    nSpecialSource = r.nSource;
    nSpecialChair = r.nChair;
    dwSpecialStamp = Now();
  } else if (r.nOption & 2) {
    SetStatusBits(kStatusRobPnGang);
    nSpecialTile = r.nTile;
    // An added gang uses the chair's own tile, so source and owner are the same; r.nSource is not
    // read.
    nSpecialSource = nSpecialChair = r.nChair;
    dwSpecialStamp = Now();
  }
  return 0;
}

int32_t CMJTableEx::PassClaim(const MJClaimRequest&) { return 0; }
int32_t CMJTableEx::ClaimHookA(const MJClaimRequest&) { return 0; }
int32_t CMJTableEx::ClaimHookB(const MJClaimRequest&) { return 0; }

void CMJTableEx::RemoveFromThrown(int32_t source, int32_t tile) {
  if (!InChairs(source)) return;
  auto& list = thrown_[source];
  auto it = std::find(list.begin(), list.end(), tile);
  if (it != list.end()) list.erase(it);
}

// Lowers only the per-chair counters. Tile states have to be set separately by the caller.
void CMJTableEx::LoseIds(int32_t chair, std::span<const int32_t> ids) {
  for (int32_t id : ids) RemoveTileCountById(chair, id);
}

namespace {
// An executed claim needs a seated claimer, a seated source and real tiles.
bool SaneClaim(const CMJTableEx& table, const MJClaimRequest& r, int32_t handIds) {
  // The fixed bounds are tested before IsValidChair is asked, and both chairs later index arrays.
  // handIds is the number of nIds entries the claim uses, so a pong or chi may leave the third
  // unset.
  if (r.nChair < 0 || r.nChair >= kMJChairs || r.nSource < 0 || r.nSource >= kMJChairs) return false;
  if (!table.IsValidChair(r.nChair) || !table.IsValidChair(r.nSource)) return false;
  if (r.nTile < 0) return false;
  for (int32_t i = 0; i < handIds; ++i)
    if (r.nIds[i] < 0) return false;
  return true;
}
}  // namespace

void CMJTableEx::PushMeld(const MJClaimRequest& r, MeldKind kind, int32_t held) {
  MJMeld meld;
  std::copy(r.nIds, r.nIds + held, meld.nIds);
  // The claimed tile follows the hand tiles: slot 2 for a pong or chi, slot 3 for a gang.
  // FindPengMeld relies on this by comparing the first three slots. held must not exceed 3, since
  // a meld has four slots.
  meld.nIds[held] = r.nTile;
  meld.nSource = r.nSource;
  melds_[r.nChair][kind].push_back(meld);
}

// Shared path for peng, chi and exposed gang. The hand tiles and the thrown tile get different
// states, so it stays visible which tile came from a discard. Afterwards the claimer has the turn.
void CMJTableEx::MeldThrownTile(const MJClaimRequest& r, MeldKind kind, int32_t held,
                                int32_t held_state, int32_t thrown_state) {
  ClearSpecialOptions();
  ClearClaimOptions();
  for (int32_t i = 0; i < held; ++i) SetTileState(r.nIds[i], held_state);
  SetTileState(r.nTile, thrown_state);
  PushMeld(r, kind, held);
  RemoveFromThrown(r.nSource, r.nTile);
  // Only the hand tiles leave the counters. The thrown tile was never counted in the claimer's
  // hand.
  LoseIds(r.nChair, std::span<const int32_t>(r.nIds, held));
  OpenOwnTurn(r.nChair);
  GiveTurn(r.nChair);
  // Counts claims by kind, by the chair that threw and by the chair that claimed.
  ++nClaimCounts[kind][r.nSource][r.nChair];
}

// The meld takes all three ids in any case, while held says how many of them still count as hand
// tiles: 3 for a concealed gang, 0 for an added one, whose pong left the counters when it was
// claimed. Tile states must already be set by the caller.
void CMJTableEx::MeldOwnGang(const MJClaimRequest& r, MeldKind kind, int32_t held) {
  PushMeld(r, kind, 3);
  LoseIds(r.nChair, std::span<const int32_t>(r.nIds, held));
  RemoveTileCountById(r.nChair, r.nTile);
  GiveTurnChecked(r.nChair);
  ReturnTurn(r.nChair);
}

int32_t CMJTableEx::OnPeng(const MJClaimRequest& r) {
  if (!SaneClaim(*this, r, 2)) return 0;
  // A pong or chi ends the run of gangs and flowers, so CheckAfterGangHu stops marking. The sanity
  // check comes first, so a bad request leaves the counter alone.
  nAfterGangCount = 0;
  MeldThrownTile(r, kPengs, 2, kTilePeng, kTileClaimedPeng);
  AfterPeng(r);
  return 0;
}

int32_t CMJTableEx::OnChi(const MJClaimRequest& r) {
  if (!SaneClaim(*this, r, 2)) return 0;
  nAfterGangCount = 0;
  MeldThrownTile(r, kChis, 2, kTileChi, kTileClaimedChi);
  AfterChi(r);
  return 0;
}

int32_t CMJTableEx::OnMnGang(const MJClaimRequest& r) {
  if (!SaneClaim(*this, r, 3)) return 0;
  ++nAfterGangCount;
  MeldThrownTile(r, kMnGangs, 3, kTileGang, kTileClaimedGang);
  AfterMnGang(r);
  return 0;
}

int32_t CMJTableEx::OnAnGang(const MJClaimRequest& r) {
  if (!SaneClaim(*this, r, 3)) return 0;
  ++nAfterGangCount;
  ClearSpecialOptions();
  for (int32_t id : r.nIds) SetTileState(id, kTileGang);
  SetTileState(r.nTile, kTileGang);
  MeldOwnGang(r, kAnGangs, 3);
  AfterAnGang(r);
  return 0;
}

// The three ids are the pong being completed: only the tile leaves the hand.
int32_t CMJTableEx::OnPnGang(const MJClaimRequest& r) {
  if (!SaneClaim(*this, r, 3)) return 0;
  ++nAfterGangCount;
  ClearSpecialOptions();
  for (int32_t id : r.nIds) {
    // The pong holds two tiles from the hand and one claimed from a discard. Each moves to the
    // matching gang state, which keeps that origin; tiles in other states are left alone.
    const int32_t state = GetTileState(id);
    if (state == kTilePeng) SetTileState(id, kTileGang);
    if (state == kTileClaimedPeng) SetTileState(id, kTileClaimedGang);
  }
  SetTileState(r.nTile, kTileGang);
  MeldOwnGang(r, kPnGangs, 0);
  AfterPnGang(r);
  return 0;
}

int32_t CMJTableEx::OnHua(const MJClaimRequest& r) {
  const int32_t flower = r.nSource;
  if (!InChairs(r.nChair) || flower < 0) return 0;
  // A flower counts like a gang here, so a win that follows it can be marked by CheckAfterGangHu.
  ++nAfterGangCount;
  ClearSpecialOptions();
  SetTileState(flower, kTileFlower);
  flowers_[r.nChair].push_back(flower);
  RemoveTileCountById(r.nChair, flower);
  ReturnTurn(r.nChair);
  AfterHua(r);
  return 0;
}

// These six hooks run last in their On methods, once states, counters and melds are settled, and
// their results are ignored.
int32_t CMJTableEx::AfterPeng(const MJClaimRequest&) { return 0; }
int32_t CMJTableEx::AfterChi(const MJClaimRequest&) { return 0; }
int32_t CMJTableEx::AfterMnGang(const MJClaimRequest&) { return 0; }
int32_t CMJTableEx::AfterAnGang(const MJClaimRequest&) { return 0; }
int32_t CMJTableEx::AfterPnGang(const MJClaimRequest&) { return 0; }
int32_t CMJTableEx::AfterHua(const MJClaimRequest&) { return 0; }

// Writes melds, discards and flowers into one flat record with fixed offsets. Empty chairs and
// unused slots still take their full space, so a reader can find an entry without knowing the
// others. Returns 0 and writes nothing if the record is too small.
int32_t CMJTableEx::FillChairMelds(Record record) const {
  if (!Fits(record, kChairMeldsWords)) return 0;
  std::fill(record.begin(), record.begin() + kChairMeldsWords, -1);
  int32_t w = 0;
  for (int32_t kind = 0; kind < kMeldKinds; ++kind) {
    for (int32_t c = 0; c < kMJChairs; ++c) {
      const MeldList* list = InChairs(c) ? &melds_[c][kind] : nullptr;
      // The step of w sits in the loop header so that the continue for an empty entry still moves
      // past it.
      for (int32_t i = 0; i < kMeldsPerKind; ++i, w += kMeldWords) {
        if (!list || i >= int32_t(list->size())) {
          // An empty entry: four ids and the source -1, the spare words 0.
          record[w + 5] = record[w + 6] = 0;
          continue;
        }
        const MJMeld& m = (*list)[i];
        std::copy(m.nIds, m.nIds + 4, record.begin() + w);
        record[w + 4] = m.nSource;
        record[w + 5] = m.nSpare1;
        record[w + 6] = m.nSpare2;
      }
    }
    for (int32_t c = 0; c < kMJChairs; ++c)
      record[w++] = InChairs(c) ? std::min<int32_t>(int32_t(melds_[c][kind].size()), kMeldsPerKind) : 0;
  }
  // Discards and flowers share one layout, each with kThrownPerChair slots per chair. Unused slots
  // keep the -1 from the initial fill.
  for (const auto* lists : {&thrown_, &flowers_}) {
    for (int32_t c = 0; c < kMJChairs; ++c) {
      const IdList* list = InChairs(c) ? &(*lists)[c] : nullptr;
      for (int32_t i = 0; i < kThrownPerChair; ++i, ++w)
        if (list && i < int32_t(list->size())) record[w] = (*list)[i];
    }
    for (int32_t c = 0; c < kMJChairs; ++c)
      record[w++] = InChairs(c) ? std::min<int32_t>(int32_t((*lists)[c].size()), kThrownPerChair) : 0;
  }
  return 1;
}
