// Dealing, drawing and throwing: the break from the dice, the banker's
// rotation, draws from the front of the wall and kong replacements from its
// back (never the wild indicator), the throw rules of 飘 and chi, and
// everything that follows an accepted discard.
#include <algorithm>
#include <cstdio>

#include "game/rules/qorv_table_rule.h"

namespace {
constexpr int32_t kSideStart[4] = {102, 0, 34, 68};
}  // namespace

int32_t CQorvTableRule::CalcBreakPosition() {
  const int32_t s = nDice[0] + nDice[1];
  const int32_t b = InChairs(nBanker) ? nBanker : 0;
  int32_t side = 0;
  switch (((s % 4) + 4) % 4) {
    case 1: side = b; break;
    case 2: side = (b + 3) % 4; break;
    case 3: side = (b + 2) % 4; break;
    default: side = (b + 1) % 4; break;
  }
  return WrapPosition(kSideStart[side] + 2 * s);
}

int32_t CQorvTableRule::CheckWall() const {
  Counters counts{};
  for (const MJWallTile& t : wall_) {
    const int32_t index = TileIndex(t.nId);
    if (t.nId < 0 || !MJ_IsCounterIndex(index)) return 0;
    ++counts[size_t(index)];
  }
  for (int32_t i = 1; i < 38; ++i)
    if (i % 10 != 0 && counts[size_t(i)] != 4) return 0;
  return 1;
}

int32_t CQorvTableRule::CalcNextBanker(PrevRecord) {
  if (nRoundEndFlags & kEndDraw) return nBanker;
  if (!InChairs(nWinner)) return 0;
  return nWinner != nBanker ? GetNextChair(nBanker) : nBanker;
}

int32_t CQorvTableRule::IsBankerStay(Record, int32_t, int32_t) {
  if (nRoundEndFlags & kEndDraw) return 1;
  if (!InChairs(nWinner)) return 0;
  return InChairs(nBanker) && nHuValues[nBanker] > 0;
}

int32_t CQorvTableRule::DrawTile(int32_t chair) {
  nAfterGangCount = 0;
  ClearSpecialOptions();
  ClearClaimOptions();
  if (!InChairs(chair) || wall_.empty() || IsWallExhausted(chair)) return -1;
  // The wild indicator stays in the wall: reaching it ends the drawing.
  if (nDrawPosition == nJokerPosition) return -1;
  if (wall_[size_t(nDrawPosition)].nState != kTileInWall) {
    nDrawPosition = WrapPosition(nDrawPosition + 1);
    if (nDrawPosition == nJokerPosition) return -1;
  }
  MJWallTile& t = wall_[size_t(nDrawPosition)];
  if (t.nId < 0 || t.nState != kTileInWall) return -1;
  t.nState = kTileHeld;
  t.nOwner = chair;
  AddTileCount(chair, nDrawPosition);
  nLastDrawnTile = t.nId;
  ++nDrawnCount;
  ++nDraws[chair];
  const int32_t taken = nDrawPosition;
  nDrawPosition = WrapPosition(nDrawPosition + 1);
  return taken;
}

int32_t CQorvTableRule::DrawGangTile(int32_t chair) {
  if (!InChairs(chair) || wall_.empty() || IsWallExhausted(chair)) return -1;
  auto live = [&](int32_t p) {
    return p != nJokerPosition && wall_[size_t(p)].nState == kTileInWall && wall_[size_t(p)].nId >= 0;
  };
  // Replacements come from the far end, the upper tile of each stack first,
  // and the ring step passes over the wild indicator, which stays in the
  // wall. Only a live wall tile is ever handed out, so no tile leaves the
  // wall unseen.
  for (int32_t tries = 0; tries < nTileCount; ++tries) {
    int32_t skipped = 0;
    int32_t pos = StepRingIndex(nBreakPosition, nJokerPosition, nTileCount, &nReplacementCount, &skipped);
    if (pos < 0) return -1;
    pos = WrapPosition(pos);
    if (!live(pos)) {
      const int32_t next = WrapPosition(pos + 1);
      if (live(next))
        pos = next;
      else if (skipped)
        continue;  // the step over the indicator landed on a stack already taken
      else
        return -1;  // the two ends of the wall have met
    }
    MJWallTile& t = wall_[size_t(pos)];
    nLastDrawnTile = t.nId;
    AddTileCount(chair, pos);
    t.nState = kTileHeld;
    t.nOwner = chair;
    ++nDraws[chair];
    return t.nId;
  }
  return -1;
}

void CQorvTableRule::LogRefusedThrow(const char* what, int32_t chair) const {
  char line[160];
  std::snprintf(line, sizeof line, "ValidateThrow() %s. chair %ld throw failed. ", what, long(chair));
  Log(line);
}

int32_t CQorvTableRule::ValidateThrow(int32_t chair, std::span<const int32_t> requestIds, int32_t a,
                                      int32_t b, Ids64 out) {
  std::fill(out.begin(), out.end(), -1);
  const int32_t tile = requestIds.empty() ? -1 : requestIds[0];
  // The request must name a tile the chair holds, once; nothing else is thrown.
  if (!InChairs(chair) || !IsTileId(tile) || !HasTiles64(chair, requestIds)) {
    LogRefusedThrow("bad tile", chair);
    return 0;
  }
  if (nPiaoLock && tile != nLastDrawnTile) {
    LogRefusedThrow("财顠抓张打张", chair);
    return 0;
  }
  if (CountHandTiles(chair) != 2 && IsTileId(nLastChowed[chair]) &&
      TileIndex(nLastChowed[chair]) == TileIndex(tile)) {
    LogRefusedThrow("不能吃张打张", chair);
    return 0;
  }
  return CMJTableEx::ValidateThrow(chair, requestIds.first(1), a, b, out);
}

int32_t CQorvTableRule::MakeAutoThrow(MJThrowRequest& request) {
  std::fill(std::begin(request.nIds), std::end(request.nIds), -1);
  request.nAuto = 1;
  request.nCount = 1;
  const int32_t chair = request.nChair;
  if (!InChairs(chair)) return 1;
  if (nPiaoLock && IsHeldBy(chair, nLastDrawnTile)) {
    request.nIds[0] = nLastDrawnTile;
    return 1;
  }
  const int32_t chowed = nLastChowed[chair];
  const bool anyTile = !IsTileId(chowed) || CountHandTiles(chair) == 2;
  int32_t last = -1;
  for (const MJWallTile& t : wall_) {
    if (t.nOwner != chair || t.nState != kTileHeld) continue;
    last = t.nId;
    if (anyTile || TileIndex(t.nId) != TileIndex(chowed)) {
      request.nIds[0] = t.nId;
      return 1;
    }
  }
  request.nIds[0] = last >= 0 ? last : GetFirstHandTile(chair);
  return 1;
}

int32_t CQorvTableRule::ThrowCards(int32_t chair, std::span<const int32_t> ids) {
  if (!InChairs(chair) || ids.empty() || !IsTileId(ids[0]) || !HasTiles64(chair, ids)) return 0;
  const int32_t tile = ids[0];
  nLastChowed[chair] = -1;
  if (nPiaoChair == GetNextChair(chair)) nPiaoLock = 0;
  nAfterGangCount = 0;
  ClearSpecialOptions();
  // One tile is thrown, whatever else the request lists.
  const int32_t one[1] = {tile};
  CMJTable::ThrowCards(chair, one);
  thrown_[chair].push_back(tile);
  if (IsJokerTile(tile))
    OnThrowJoker(chair, tile);
  else
    OnThrowOther(chair, tile);
  nAnswered.fill(0);
  ClearClaimOptions();
  for (int32_t c = 0; c < MJChairs(); ++c) {
    // The discarder cannot claim its own tile.
    if (c == chair) continue;
    int32_t mask = kClaimPeng | kClaimGang | kClaimHu;
    if (c == GetNextChair(chair)) mask |= kClaimChi;
    MJHuDetail scratch{};
    nClaimOptions[c] = GetClaimOptions(c, tile, &scratch, mask);
    if (nClaimOptions[c] == 0) nAnswered[c] = 1;
  }
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (CanClaimAlone(c, chair)) nClaimFlags[c] |= kClaimAlone;
  nAnswered[chair] = 1;
  nSeenDiscards[chair].fill(0);
  const int32_t index = MJ_CalcIndex(tile, 0);
  if (index >= 0 && index < 49)
    for (auto& seen : nSeenDiscards) ++seen[size_t(index)];
  nPendingPriority.fill(0);
  return 1;
}

int32_t CQorvTableRule::OnThrowJoker(int32_t chair, int32_t tile) {
  if (!InChairs(chair)) return 0;
  nPiaoLock = 1;
  nPiaoChair = chair;
  ++nPiaoRun[chair];
  CMJTableEx::OnThrowJoker(chair, tile);
  return 0;
}

int32_t CQorvTableRule::OnThrowOther(int32_t chair, int32_t tile) {
  if (!InChairs(chair)) return 0;
  nPiaoRun[chair] = 0;
  nGangRun[chair] = 0;
  if (nPiaoChair == chair) nPiaoChair = -1;
  CMJTableEx::OnThrowOther(chair, tile);
  return 0;
}
