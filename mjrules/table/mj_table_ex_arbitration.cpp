// Claim arbitration: a weaker claim waits while a stronger one is still
// possible and the claim window is open; win claims and the choice of
// winners when several chairs can win on one tile.
#include <algorithm>

#include "mjrules/table/mj_table_ex.h"

// Decides whether a claim on a tile may go ahead now and, for a win, who gets it. The MustWait
// checks hold a weaker claim back while a stronger one is possible and the window is open.
// ValidateHu tests a win request; ResolveHuClaim evaluates the hands and records the winners. Both
// read the kind of win from nIds[0] and test its bits in the same order, so they take the same
// branch. The robbing paths rely on the nSpecial fields, which must stay set until the winners are
// collected.
bool CMJTableEx::ClaimWindowOpen(uint32_t since) const {
  // The window ends one second before the full claim time: 10 seconds give 9000 ms, while 1 or 0
  // give a limit of 0 and a window that is never open. The clamp must come before the unsigned
  // cast, or a negative limit would become a huge one.
  return Now() - since < uint32_t(std::max(nClaimSeconds * 1000 - 1000, 0));
}

int32_t CMJTableEx::CanClaimAlone(int32_t chair, int32_t thrower) const {
  if (!InChairs(chair) || chair == thrower || !nClaimOptions[chair]) return 0;
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (c != chair && c != thrower && nClaimOptions[c]) return 0;
  // A chair whose options include a chi is refused outright unless it sits next after the thrower,
  // even if it holds other options too.
  if ((nClaimOptions[chair] & kClaimChi) && chair != GetNextChair(thrower)) return 0;
  return 1;
}

int32_t CMJTableEx::CanProceedAfterThrow(int32_t chair) const {
  if (!IsRoundOpen()) return 0;
  // This limit is half a second later than the one in ClaimWindowOpen: with 10 seconds, waiting
  // claims are released at 9000 ms and play moves on at 9500 ms.
  const uint32_t proceed = uint32_t(std::max(nClaimSeconds * 1000 - 500, 0));
  if (Now() - dwThrowStamp >= proceed) return 1;
  // Before the time limit, play moves on early if no chair other than this one and the one before
  // it has an open option. The chair's own options do not hold it back.
  const int32_t before = GetPrevChair(chair);
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (c != chair && c != before && nClaimOptions[c]) return 0;
  return 1;
}

int32_t CMJTableEx::MustWaitPeng(const MJClaimRequest& r) const {
  bool stronger = false;
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (c != r.nChair && (nClaimOptions[c] & kClaimHu)) stronger = true;
  return stronger && ClaimWindowOpen(dwThrowStamp);
}

int32_t CMJTableEx::MustWaitChi(const MJClaimRequest& r) const {
  bool stronger = false;
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (c != r.nChair && (nClaimOptions[c] & (kClaimPeng | kClaimGang | kClaimHu))) stronger = true;
  return stronger && ClaimWindowOpen(dwThrowStamp);
}

// Unlike the peng and chi checks, this one does not read nClaimOptions: it tests each other hand
// for a win by robbing the gang. The time test comes first, so a closed window skips the pattern
// tests.
int32_t CMJTableEx::MustWaitMnGang(const MJClaimRequest& r) {
  if (!ClaimWindowOpen(dwThrowStamp)) return 0;
  for (int32_t c = 0; c < MJChairs(); ++c) {
    if (c == r.nChair || c == r.nSource) continue;
    MJHuDetail scratch{};
    if (CheckHuWithJokers(c, r.nTile, &scratch, kHuRobGang) & kClaimHu) return 1;
  }
  return 0;
}

int32_t CMJTableEx::MustWaitPnGang(const MJClaimRequest& r) {
  // The window runs from dwSpecialStamp, set when the gang was announced, because an added gang
  // has no throw to measure from.
  if (!ClaimWindowOpen(dwSpecialStamp)) return 0;
  for (int32_t c = 0; c < MJChairs(); ++c) {
    if (c == r.nChair || c == r.nSource) continue;
    MJHuDetail scratch{};
    if (CheckHuWithJokers(c, r.nTile, &scratch, kHuRobGang) & kClaimHu) return 1;
  }
  return 0;
}

int32_t CMJTableEx::ValidateHu(const MJClaimRequest& r) {
  if (!IsRoundOpen()) return 0;
  const int32_t kind = r.nIds[0], gangKind = r.nIds[1];
  // If several kind bits are set, the first one tested decides. A rob request must also carry bit
  // 1 or 2 in nIds[1] to name the gang type, otherwise it is refused.
  if (kind & kHuRobGang) {
    if (gangKind & 1) return CanRobMnGang(r.nChair, r.nSource, r.nTile);
    if (gangKind & 2) return CanRobPnGang(r.nChair, r.nSource, r.nTile);
    return 0;
  }
  if (kind & kHuOnDiscard) return CanHuOnThrow(r.nChair, r.nSource, r.nTile);
  if (kind & kHuSelfDrawn) return CanHuSelfDrawn(r.nChair, r.nSource, r.nTile);
  return 0;
}

int32_t CMJTableEx::CanHuOnThrow(int32_t chair, int32_t source, int32_t tile) {
  if (!(dwStatus & kStatusClaimsOpen) || !InChairs(chair) || source == chair ||
      GetTileOwner(tile) != source || GetTileState(tile) != kTileThrown)
    return 0;
  MJHuDetail detail{};
  return CheckHu(chair, tile, &detail, kHuOnDiscard) > 0;
}

int32_t CMJTableEx::CanHuSelfDrawn(int32_t chair, int32_t source, int32_t tile) {
  if (!InChairs(chair) || chair != GetCurrentChair() || !(dwStatus & kStatusOwnTurn) ||
      GetTileOwner(tile) != source || GetTileState(tile) != kTileHeld || source != chair)
    return 0;
  MJHuDetail detail{};
  return CheckHu(chair, tile, &detail, kHuSelfDrawn) > 0;
}

int32_t CMJTableEx::CanRobMnGang(int32_t chair, int32_t source, int32_t tile) {
  if (!(dwRuleFlags & MJ_RULE_ROB_EXPOSED_GANG) || !(dwStatus & kStatusClaimsOpen) || !InChairs(chair) ||
      GetTileOwner(tile) != source || GetTileState(tile) != kTileThrown)
    return 0;
  // The request must match the gang recorded by SetSpecialOption, and the chair making that gang
  // cannot rob it. Here the recorded source is the thrower, not the gang's owner.
  if (!(dwStatus & kStatusRobMnGang) || nSpecialTile != tile || nSpecialSource != source ||
      chair == nSpecialChair)
    return 0;
  MJHuDetail detail{};
  return CheckHu(chair, tile, &detail, kHuRobGang) > 0;
}

int32_t CMJTableEx::CanRobPnGang(int32_t chair, int32_t source, int32_t tile) {
  if (!(dwRuleFlags & MJ_RULE_ROB_ADDED_GANG) || !(dwStatus & kStatusOwnTurn) || !InChairs(chair) ||
      GetTileOwner(tile) != source || GetTileState(tile) != kTileHeld)
    return 0;
  // For an added gang SetSpecialOption stores the same chair as source and owner, and the tile is
  // still held in that chair's hand.
  if (!(dwStatus & kStatusRobPnGang) || nSpecialTile != tile || nSpecialSource != source ||
      chair == nSpecialChair)
    return 0;
  MJHuDetail detail{};
  return CheckHu(chair, tile, &detail, kHuRobGang) > 0;
}

int32_t CMJTableEx::ResolveHuClaim(const MJClaimRequest& r) {
  nHuValues.fill(0);
  // The collectors overwrite huDetails_ as they evaluate, so a copy is kept and put back if nobody
  // wins. nHuValues is not put back.
  const auto kept = huDetails_;
  const int32_t kind = r.nIds[0];
  int32_t result = 0;
  if (kind & kHuRobGang)
    result = CollectRobWinners(r.nChair, r.nSource, r.nTile);
  else if (kind & kHuOnDiscard)
    result = CollectWinners(r.nChair, r.nSource, r.nTile);
  else if (kind & kHuSelfDrawn)
    result = SelfDrawnWinner(r.nChair, r.nSource, r.nTile);
  if (result > 0) {
    // This must follow the collection, because CollectRobWinners reads nSpecialChair and clearing
    // resets it to -1.
    ClearSpecialOptions();
    ClearClaimOptions();
  } else {
    huDetails_ = kept;
  }
  return result;
}

// Evaluates every chair except the discarder and skip. Those two keep their old nHuValues entries,
// which the count below still reads, so the caller must zero the array first.
int32_t CMJTableEx::CollectWinnersFor(int32_t discarder, int32_t tile, int32_t mode, int32_t skip) {
  if (!InChairs(discarder) || tile < 0) return 0;
  for (int32_t c = 0; c < MJChairs(); ++c) {
    if (c == discarder || c == skip) continue;
    huDetails_[c] = MJHuDetail{};
    nHuValues[c] = GetHuResult(c, tile, &huDetails_[c], mode);
  }
  auto countWinners = [&] {
    int32_t n = 0;
    for (int32_t c = 0; c < MJChairs(); ++c) n += nHuValues[c] > 0;
    return n;
  };
  if (countWinners() > 1 && !(dwRuleFlags & MJ_RULE_SEVERAL_WINNERS)) {
    bool kept = false;
    // Without the several-winners rule only the first winner in turn order after the discarder
    // stays. If the order after chair 1 is 2, 3, 0 and chairs 0 and 3 can win, 3 is met first and
    // 0 has its value set to 0.
    for (int32_t c = GetNextChair(discarder), i = 0; i < MJChairs(); c = GetNextChair(c), ++i) {
      if (!InChairs(c) || nHuValues[c] <= 0) continue;
      if (kept) nHuValues[c] = 0;
      kept = true;
    }
  }
  const int32_t winners = countWinners();
  if (winners > 0) {
    nWinningTile = tile;
    nDiscarder = discarder;
    nWinnerCount = winners;
    // With several winners, nWinner is just the lowest-numbered one; the full set is in nHuValues.
    for (int32_t c = 0; c < MJChairs(); ++c)
      if (nHuValues[c] > 0) {
        nWinner = c;
        break;
      }
  }
  return winners;
}

// The requesting chair is ignored: one win request makes all possible winners on the tile count.
int32_t CMJTableEx::CollectWinners(int32_t, int32_t discarder, int32_t tile) {
  return CollectWinnersFor(discarder, tile, kHuOnDiscard, -1);
}

int32_t CMJTableEx::CollectRobWinners(int32_t, int32_t source, int32_t tile) {
  return CollectWinnersFor(source, tile, kHuRobGang, nSpecialChair);
}

int32_t CMJTableEx::CollectRobWinners2(int32_t chair, int32_t source, int32_t tile) {
  return CollectRobWinners(chair, source, tile);
}

int32_t CMJTableEx::SelfDrawnWinner(int32_t chair, int32_t, int32_t tile) {
  if (!InChairs(chair)) return 0;
  huDetails_[chair] = MJHuDetail{};
  nHuValues[chair] = GetHuResult(chair, tile, &huDetails_[chair], kHuSelfDrawn);
  if (nHuValues[chair] <= 0) return 0;
  nWinner = chair;
  nWinnerCount = 1;
  nWinningTile = tile;
  return 1;
}

// Only winning chairs' slots are written, chair 2's at out[6] for example, so the caller must
// clear the buffer beforehand. A result of 0 means either no robber or a buffer that is too small.
int32_t CMJTableEx::CollectRobGang(const MJClaimRequest& r, std::span<int32_t> out) {
  if (!Fits(out, 4 + kMJChairs)) return 0;
  out[0] = r.nChair;
  out[1] = r.nSource;
  out[2] = r.nTile;
  out[3] = r.nOption;
  int32_t n = 0;
  for (int32_t c = 0; c < MJChairs(); ++c) {
    if (c == r.nChair || c == r.nSource) continue;
    MJHuDetail scratch{};
    const int32_t result = CheckHuWithJokers(c, r.nTile, &scratch, kHuRobGang);
    if (result & kClaimHu) {
      out[4 + c] = result;
      ++n;
    }
  }
  return n;
}
