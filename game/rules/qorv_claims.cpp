// Claims on a discard: which a chair is offered, how competing claims rank
// and wait for each other, who wins on a discard or by robbing a kong, and
// the game's bookkeeping after each meld.
#include <algorithm>

#include "game/rules/qorv_table_rule.h"

namespace {
constexpr uint32_t kOneWinnerRankedFlat = 0x40000;  // several hu claims tie
constexpr uint32_t kRobMnGangRule = 0x1000;
constexpr uint32_t kRobPnGangRule = 0x2000;
constexpr int32_t kWin = 8;
}  // namespace

// Each test runs only if its bit is in mask, and the answers are or-ed into one set. ThrowCards
// narrows the offer this way: it adds the chi bit for the next chair alone.
int32_t CQorvTableRule::GetClaimOptions(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mask) {
  if (!InChairs(chair) || !IsTileId(tile)) return 0;
  int32_t options = 0;
  // CanClaimHu comes first because CheckHu judges only the shape of the hand; a complete hand is
  // still not offered the win if CanClaimHu refuses it.
  if ((mask & kClaimHu) && !(dwRuleFlags & MJ_RULE_NO_DISCARD_HU) && CanClaimHu(chair, tile)) {
    MJHuDetail scratch{};
    options |= CheckHu(chair, tile, detail ? detail : &scratch, kHuOnDiscard);
  }
  // While a chair is in 飘 only that chair may meld a discard.
  if (nPiaoChair == -1 || nPiaoChair == chair) {
    const int32_t index = TileIndex(tile);
    // ThrowCards clears a chair's row when that chair throws, then counts the thrown kind for all
    // chairs. A kind that has gone by since the chair's own last throw therefore cannot be penged,
    // while a kong is still offered. The counting follows the offers, so a discard does not block
    // itself.
    const bool seen = index >= 0 && index < 49 && nSeenDiscards[chair][size_t(index)] != 0;
    if ((mask & kClaimPeng) && !seen) options |= CanPeng(chair, tile);
    if (mask & kClaimGang) options |= CanGang(chair, tile, 1);
    if ((mask & kClaimChi) && !(dwRuleFlags & MJ_RULE_NO_CHI)) options |= CanChi(chair, tile);
  }
  return options;
}

int32_t CQorvTableRule::CanPeng(int32_t chair, int32_t tile) const {
  if (!IsTileId(tile) || IsWildTile(tile)) return 0;
  return CMJTableEx::CanPeng(chair, tile);
}

int32_t CQorvTableRule::CanChi(int32_t chair, int32_t tile) const {
  if (!InChairs(chair) || !IsTileId(tile) || IsWildTile(tile)) return 0;
  // Chi never uses a wild tile.
  Counters counts = nTileCounters[chair];
  const int32_t wild = JokerIndex();
  // counts is a copy, so clearing the wild entry leaves the chair's real counters alone.
  if (MJ_IsCounterIndex(wild)) counts[size_t(wild)] = 0;
  return MJ_CanChi(counts.data(), tile, nJokerId, nJokerId2, dwRuleFlags);
}

int32_t CQorvTableRule::CanHua(int32_t, int32_t tile) const { return IsFlowerTile(tile) ? 1 : 0; }

// Decides whether a discard win may be considered at all. With one tile in hand it does not test
// that the tiles match; the callers run the win search afterwards for that.
int32_t CQorvTableRule::CanClaimHu(int32_t chair, int32_t tile) {
  if (!InChairs(chair) || !IsTileId(tile) || IsWildTile(tile)) return 0;
  if (CountHandTiles(chair) == 1) {
    const Counters& counts = nTileCounters[chair];
    // With a single tile in hand, the position of the count of 1 is that tile's index. Holding the
    // wild tile this way rules the claim out.
    const int32_t held = int32_t(std::find(counts.begin(), counts.end(), 1) - counts.begin());
    return held != JokerIndex();
  }
  // Otherwise only 地胡: a non-banker who has done nothing yet, on the
  // banker's first discard.
  if (chair == nBanker || !InChairs(nBanker) || HasActed(chair) || nDraws[chair] != 0) return 0;
  const IdList& bankerThrown = thrown_[nBanker];
  if (bankerThrown.size() != 1 || bankerThrown[0] != tile) return 0;
  MJHuDetail scratch{};
  // The self-drawn kind is passed on purpose: ScoreHuTypes fills the wild pair item only for that
  // kind, and a hand that would pair this tile with a wild has to be recognised here to be
  // refused.
  return CanWinOnTile(chair, tile, &scratch, kHuSelfDrawn) > 0 && scratch.nValues[kItemJokerPair] == 0;
}

// The kind of claim gives the hundreds and the seat takes off at most 3, so seats only break ties
// within a kind. For discarder 0, a peng ranks 199 from chair 3, 198 from chair 2 and 197 from
// chair 1. With several bits set the strongest one counts.
int32_t CQorvTableRule::ClaimPriority(int32_t claimer, int32_t discarder, int32_t options) const {
  int32_t d = 0;
  if (InChairs(claimer) && InChairs(discarder)) {
    if (claimer == (discarder + 3) % 4) d = -1;
    else if (claimer == (discarder + 2) % 4) d = -2;
    else if (claimer == (discarder + 1) % 4) d = -3;
  }
  if (options & kClaimHu) return (dwRuleFlags & kOneWinnerRankedFlat) ? 400 : 400 + d;
  if (options & kClaimGang) return 300 + d;
  if (options & kClaimPeng) return 200 + d;
  if (options & kClaimChi) return 100 + d;
  return 0;
}

// An offer without chi always qualifies; one that includes chi qualifies only for the chair next
// after the discarder.
int32_t CQorvTableRule::CanClaimAlone(int32_t chair, int32_t discarder) const {
  if (!InChairs(chair) || chair == discarder || nClaimOptions[chair] == 0) return 0;
  if (!(nClaimOptions[chair] & kClaimChi)) return 1;
  return chair == GetNextChair(discarder);
}

// Here chair is the player about to go on, and the discarder is taken to be the one before it. An
// open offer of another chair blocks only inside the time window, but a held claim blocks for as
// long as its pending priority is nonzero.
int32_t CQorvTableRule::CanProceedAfterThrow(int32_t chair) const {
  if (!IsRoundOpen()) return 0;
  // The product is nClaimSeconds * 1000, so 10 seconds give a window of 9500. The clamp to 0
  // matters because a negative value would become a huge unsigned window.
  const uint32_t window = uint32_t(std::max(nClaimSeconds * 5 * 5 * 40 - 500, 0));
  if (Now() - dwThrowStamp < window) {
    const int32_t discarder = GetPrevChair(chair);
    for (int32_t c = 0; c < MJChairs(); ++c)
      if (c != chair && c != discarder && nClaimOptions[c]) return 0;
  }
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (nPendingPriority[c]) return 0;
  return 1;
}

// True means the claim has to wait. The priority is recorded before the clock is read, so that the
// gate and CanProceedAfterThrow see the held claim.
bool CQorvTableRule::HoldClaim(int32_t claimer, int32_t priority, uint32_t since) const {
  nPendingPriority[claimer] = priority;
  nAnswered[claimer] = 1;
  // With 10 seconds the hold ends at 9000, which is 500 before the window in CanProceedAfterThrow
  // closes. Clearing the priority stops the claim from blocking others; the chair stays marked as
  // answered.
  if (Now() - since >= uint32_t(std::max(nClaimSeconds * 1000 - 1000, 0))) {
    nPendingPriority[claimer] = 0;
    return false;
  }
  return true;
}

// Compares against what the other chairs are offered, not what they have chosen. PassClaim empties
// a chair's offer, so a chair that passes no longer holds anyone up. If nobody ranks higher,
// nothing is recorded.
bool CQorvTableRule::WaitForHigher(int32_t claimer, int32_t discarder, uint32_t my, int32_t recorded,
                                   uint32_t since) const {
  if (!InChairs(claimer)) return false;
  bool higher = false;
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (c != claimer && c != discarder && uint32_t(ClaimPriority(c, discarder, nClaimOptions[c])) > my)
      higher = true;
  return higher && HoldClaim(claimer, recorded, since);
}

namespace {
// A discard claim names a seated claimer, a seated discarder and real tiles.
bool InRange(const MJClaimRequest& r, int32_t handIds) {
  if (r.nChair < 0 || r.nChair >= kMJChairs || r.nSource < 0 || r.nSource >= kMJChairs) return false;
  if (r.nTile < 0 || r.nTile >= kQorvTiles) return false;
  // handIds is the number of own tiles the request names: 2 for peng and chi, 3 for a kong. Win
  // requests pass 0 because their nIds carry the kind of win instead.
  for (int32_t i = 0; i < handIds; ++i)
    if (r.nIds[i] < 0 || r.nIds[i] >= kQorvTiles) return false;
  return true;
}
}  // namespace

bool CQorvTableRule::PassesPriorityGate(const MJClaimRequest& r, int32_t option, int32_t handIds) const {
  if (!InRange(r, handIds) || !InChairs(r.nChair)) return false;
  // A claim the chair was not offered on this discard is refused.
  if (!(nClaimOptions[r.nChair] & option)) return false;
  // The rank is that of the option being used, not of the best one offered. The comparison below
  // is strict, so a claimer gets past its own held claim of equal rank.
  const uint32_t my = uint32_t(ClaimPriority(r.nChair, r.nSource, option));
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (uint32_t(nPendingPriority[c]) > my) return false;
  return true;
}

int32_t CQorvTableRule::ValidatePeng(const MJClaimRequest& r) const {
  return PassesPriorityGate(r, kClaimPeng, 2) && CMJTableEx::ValidatePeng(r);
}

int32_t CQorvTableRule::ValidateChi(const MJClaimRequest& r) const {
  return PassesPriorityGate(r, kClaimChi, 2) && CMJTableEx::ValidateChi(r);
}

int32_t CQorvTableRule::ValidateMnGang(const MJClaimRequest& r) const {
  return PassesPriorityGate(r, kClaimGang, 3) && CMJTableEx::ValidateMnGang(r);
}

// This kong does not go through the offer check in PassesPriorityGate; only a higher held claim
// stops it before the base class rules.
int32_t CQorvTableRule::ValidatePnGang(const MJClaimRequest& r) const {
  if (!InRange(r, 3)) return 0;
  const uint32_t my = uint32_t(ClaimPriority(r.nChair, r.nSource, kClaimGang));
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (uint32_t(nPendingPriority[c]) > my) return 0;
  return CMJTableEx::ValidatePnGang(r);
}

int32_t CQorvTableRule::MustWaitPeng(const MJClaimRequest& r) const {
  const int32_t my = ClaimPriority(r.nChair, r.nSource, kClaimPeng);
  return WaitForHigher(r.nChair, r.nSource, uint32_t(my), my, dwThrowStamp);
}

int32_t CQorvTableRule::MustWaitChi(const MJClaimRequest& r) const {
  const int32_t my = ClaimPriority(r.nChair, r.nSource, kClaimChi);
  // A waiting chi is recorded as 1 rather than its real rank. That is nonzero, so
  // CanProceedAfterThrow still stops, yet too low to shut out any claim in the gate.
  return WaitForHigher(r.nChair, r.nSource, uint32_t(my), 1, dwThrowStamp);
}

int32_t CQorvTableRule::MustWaitMnGang(const MJClaimRequest& r) {
  const int32_t my = ClaimPriority(r.nChair, r.nSource, kClaimGang);
  return WaitForHigher(r.nChair, r.nSource, uint32_t(my), my, dwThrowStamp);
}

// Searches the other chairs' hands afresh instead of reading their offers. The wait is timed from
// dwSpecialStamp, not from the throw, and a chair that has answered no longer counts as a robber.
int32_t CQorvTableRule::MustWaitPnGang(const MJClaimRequest& r) {
  if (!(dwRuleFlags & kRobPnGangRule) || !InRange(r, 0)) return 0;
  bool robber = false;
  for (int32_t c = 0; c < MJChairs(); ++c) {
    if (c == r.nChair || c == r.nSource || nAnswered[c]) continue;
    MJHuDetail scratch{};
    if (CheckHuWithJokers(c, r.nTile, &scratch, kHuRobGang)) robber = true;
  }
  return robber && HoldClaim(r.nChair, ClaimPriority(r.nChair, r.nSource, kClaimGang), dwSpecialStamp);
}

// Waiting makes sense only when several wins may stand together. Each other chair that was offered
// hu and has not answered keeps this one waiting, until HoldClaim runs out of time.
int32_t CQorvTableRule::MustWaitHu(const MJClaimRequest& r) {
  if (!IsRoundOpen() || r.nIds[0] == kHuSelfDrawn || !(dwRuleFlags & kOneWinnerRankedFlat)) return 0;
  if (!InRange(r, 0)) return 0;
  bool other = false;
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (c != r.nChair && (nClaimOptions[c] & kClaimHu) && !nAnswered[c]) other = true;
  return other && HoldClaim(r.nChair, ClaimPriority(r.nChair, r.nSource, kClaimHu), dwThrowStamp);
}

// nIds[0] tells how the win came about and nIds[1] which kind of kong is robbed; any other
// combination is refused.
int32_t CQorvTableRule::ValidateHu(const MJClaimRequest& r) {
  if (!IsRoundOpen() || !InRange(r, 0)) return 0;
  const int32_t kind = r.nIds[0], gangKind = r.nIds[1];
  if (kind == kHuRobGang) {
    // For kong kind 1 the tile may also be won as an ordinary discard, so either test is enough.
    if (gangKind == 1)
      return CanRobMnGang(r.nChair, r.nSource, r.nTile) || CanHuOnThrow(r.nChair, r.nSource, r.nTile);
    if (gangKind == 2) return CanRobPnGang(r.nChair, r.nSource, r.nTile);
    return 0;
  }
  if (kind == kHuOnDiscard) return CanHuOnThrow(r.nChair, r.nSource, r.nTile);
  if (kind == kHuSelfDrawn) return CanHuSelfDrawn(r.nChair, r.nSource, r.nTile);
  return 0;
}

// Checks the table as it stands now rather than the earlier offer: once the tile has left the
// thrown state or belongs to someone else, the win is refused.
int32_t CQorvTableRule::CanHuOnThrow(int32_t chair, int32_t discarder, int32_t tile) {
  if (!(dwStatus & kStatusClaimsOpen) || !InChairs(chair) || !InChairs(discarder) || chair == discarder ||
      !IsTileId(tile) || GetTileOwner(tile) != discarder || GetTileState(tile) != kTileThrown)
    return 0;
  if (!CanClaimHu(chair, tile)) return 0;
  MJHuDetail scratch{};
  return CheckHu(chair, tile, &scratch, kHuOnDiscard) > 0;
}

// Answers 1 only for the pass that completes the answers of all chairs. A repeated pass gets 0 and
// changes nothing.
int32_t CQorvTableRule::PassClaim(const MJClaimRequest& r) {
  const int32_t chair = r.nChair;
  if (!InChairs(chair) || nAnswered[chair]) return 0;
  nClaimOptions[chair] = 0;
  nAnswered[chair] = 1;
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (!nAnswered[c]) return 0;
  return 1;
}

int32_t CQorvTableRule::CollectWinners(int32_t, int32_t discarder, int32_t tile) {
  if (!InChairs(discarder) || !IsTileId(tile)) return 0;
  for (int32_t c = 0; c < MJChairs(); ++c) {
    if (c == discarder || !CanClaimHu(c, tile)) continue;
    huDetails_[c] = MJHuDetail{};
    nHuValues[c] = GetHuResult(c, tile, &huDetails_[c], kHuOnDiscard);
  }
  // Counted by a lambda because the number is needed twice: before the surplus winners are dropped
  // and again after.
  auto winners = [&] {
    int32_t n = 0;
    for (int32_t c = 0; c < MJChairs(); ++c) n += nHuValues[c] > 0;
    return n;
  };
  if (winners() > 1 && !(dwRuleFlags & kOneWinnerRankedFlat)) {
    // Only the first winner in turn after the discarder keeps the win.
    bool kept = false;
    // i bounds the walk to one lap, which starts after the discarder. The first positive value met
    // survives and later ones are set to 0, so the second count gives 1.
    for (int32_t c = GetNextChair(discarder), i = 0; i < MJChairs(); c = GetNextChair(c), ++i) {
      if (nHuValues[c] <= 0) continue;
      if (kept) nHuValues[c] = 0;
      kept = true;
    }
  }
  const int32_t n = winners();
  if (n > 0) {
    nWinningTile = tile;
    nDiscarder = discarder;
    nWinnerCount = n;
    for (int32_t c = 0; c < MJChairs(); ++c)
      if (nHuValues[c] > 0) {
        // nWinner takes the lowest-numbered winning chair. With several winners, nWinnerCount and
        // nHuValues carry the rest.
        nWinner = c;
        break;
      }
  }
  return n;
}

// out receives four header values, then one slot per chair at 4 + c, holding 8 for a chair that
// can rob and 0 otherwise. The header is filled in even when the answer is 0.
int32_t CQorvTableRule::CollectRobGang(const MJClaimRequest& r, std::span<int32_t> out) {
  if (!Fits(out, 4 + kMJChairs)) return 0;
  std::fill(out.begin(), out.begin() + 4 + kMJChairs, 0);
  out[0] = r.nChair;
  out[1] = r.nSource;
  out[2] = r.nTile;
  out[3] = r.nOption;
  if (!InRange(r, 0)) return 0;
  // A kong whose claimer is also the source falls under the rule for kongs made from the chair's
  // own tile.
  const uint32_t rule = r.nChair == r.nSource ? kRobPnGangRule : kRobMnGangRule;
  if (!(dwRuleFlags & rule)) return 0;
  int32_t n = 0;
  for (int32_t c = 0; c < MJChairs(); ++c) {
    if (c == r.nChair || c == r.nSource) continue;
    MJHuDetail scratch{};
    if (CanWinOnTile(c, r.nTile, &scratch, kHuSelfDrawn) > 0 && scratch.nValues[kItemJokerPair] == 0) {
      out[4 + c] = kWin;
      // The chair gets a new offer and its answer is reopened; otherwise MustWaitPnGang would skip
      // it and PassClaim would ignore its pass.
      nClaimOptions[c] |= kClaimHu;
      nAnswered[c] = 0;
      ++n;
    }
  }
  return n;
}

// The base call's result is not used; a longer peng list is the sign that the meld was accepted.
// The other meld handlers work the same way.
int32_t CQorvTableRule::OnPeng(const MJClaimRequest& r) {
  const size_t before = InChairs(r.nChair) ? melds_[r.nChair][kPengs].size() : 0;
  CMJTableEx::OnPeng(r);
  if (!InChairs(r.nChair) || melds_[r.nChair][kPengs].size() == before) return 0;
  // ValidateThrow ties a locked chair to its last drawn tile. After a meld nothing was drawn, so
  // the lock has to go for the chair to choose its throw.
  if (r.nChair == nPiaoChair) nPiaoLock = 0;
  return 0;
}

int32_t CQorvTableRule::OnChi(const MJClaimRequest& r) {
  if (!InChairs(r.nChair) || !IsTileId(r.nTile)) return 0;
  const size_t before = melds_[r.nChair][kChis].size();
  // The claimed tile is recorded before the base call and put back if no meld was added.
  // ValidateThrow reads it to refuse throwing the same kind straight after the chi.
  const int32_t previous = nLastChowed[r.nChair];
  nLastChowed[r.nChair] = r.nTile;
  CMJTableEx::OnChi(r);
  if (melds_[r.nChair][kChis].size() == before) nLastChowed[r.nChair] = previous;
  return 0;
}

int32_t CQorvTableRule::OnMnGang(const MJClaimRequest& r) {
  const size_t before = InChairs(r.nChair) ? melds_[r.nChair][kMnGangs].size() : 0;
  CMJTableEx::OnMnGang(r);
  if (!InChairs(r.nChair) || melds_[r.nChair][kMnGangs].size() == before) return 0;
  if (r.nChair == nPiaoChair) nPiaoLock = 0;
  // The run grows with every accepted kong and goes back to 0 when the chair throws a tile that is
  // not a joker.
  ++nGangRun[r.nChair];
  return 0;
}

// Unlike the kong on a discard, this one leaves nPiaoLock as it is.
int32_t CQorvTableRule::OnAnGang(const MJClaimRequest& r) {
  const size_t before = InChairs(r.nChair) ? melds_[r.nChair][kAnGangs].size() : 0;
  CMJTableEx::OnAnGang(r);
  if (InChairs(r.nChair) && melds_[r.nChair][kAnGangs].size() != before) ++nGangRun[r.nChair];
  return 0;
}

int32_t CQorvTableRule::OnPnGang(const MJClaimRequest& r) {
  const size_t before = InChairs(r.nChair) ? melds_[r.nChair][kPnGangs].size() : 0;
  CMJTableEx::OnPnGang(r);
  if (InChairs(r.nChair) && melds_[r.nChair][kPnGangs].size() != before) ++nGangRun[r.nChair];
  return 0;
}

int32_t CQorvTableRule::ClearSpecialOptions() {
  CMJTableEx::ClearSpecialOptions();
  return 1;
}
