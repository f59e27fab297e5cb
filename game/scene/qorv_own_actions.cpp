// The own seat's actions on the game's table: every step of the mahjong
// layer's, plus the two throw locks the game's rules put on the own hand,
// chows tested without wild tiles and the operation buttons shown as one set.
#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/control.h"
#include "game/qorv_game_info.h"
#include "game/scene/qorv_table_scene.h"
#include "mjrules/claim_tests.h"
#include "mjrules/tile_codes.h"

namespace {
constexpr int kClockOwn = 6;
constexpr uint32_t kFlowerCheckMs = 1000;
constexpr int kLockedClockSeconds = 1;
constexpr int32_t kChiFound = 4;
// The operation buttons sit this far left of the mahjong layer's place,
// and this far right of the own wind badge when that place is over it.
constexpr int32_t kButtonShift = 60;
constexpr int32_t kBadgeGap = 4;

bool IsLive(const MJTileRecord& r) { return r.bStanding && r.bVisible; }
}  // namespace

int CQorvTableScene::IsSameKindAsInfoTile(int32_t tile) {
  CQorvGameInfo* info = GetQorvInfo();
  const int32_t lock = info ? info->GetChowLockTile() : kMJNoTile;
  if (lock == kMJNoTile) return 0;
  // A lock tile from a snapshot may be anything: one outside the set locks nothing.
  if (lock < 0 || lock >= GetTileCount() || tile < 0 || tile >= GetTileCount()) return 0;
  return MJ_CalcIndex(tile, kQorvRuleFlags) == MJ_CalcIndex(lock, kQorvRuleFlags);
}

int CQorvTableScene::ApplyChowLock() {
  CQorvGameInfo* info = GetQorvInfo();
  if (!info || info->GetChowLockTile() == kMJNoTile) return 1;
  const int size = std::min(GetHandSize(), kHandRecords);
  int loose = 0;
  for (int i = 0; i < size; ++i) {
    MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (!IsLive(r)) continue;
    if (r.nMeldKind == kMeldNone) {
      r.bLocked = IsSameKindAsInfoTile(r.nCode);
      ++loose;
    } else {
      r.bLocked = 0;
    }
    r.bSelected = 0;
  }
  // Two loose tiles left: whichever is thrown, the other must stay free.
  if (loose == 2)
    for (int i = 0; i < size; ++i) {
      MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
      if (IsLive(r) && r.nMeldKind == kMeldNone) r.bLocked = 0;
    }
  return 0;
}

void CQorvTableScene::ApplyDrawnTileLock() {
  CQorvGameInfo* info = GetQorvInfo();
  if (!info || info->GetThrowLockFlag() == 0 || !HasDrawnTile(kMJViewOwn)) return;
  const int32_t arrived = info->GetArrivedTile();
  const int size = std::min(GetHandSize(), kHandRecords);
  bool held = false;
  for (int i = 0; i < size && !held; ++i) {
    const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    held = IsLive(r) && r.nCode == arrived;
  }
  if (!held) {
    // Locking every tile would leave nothing to throw.
    LogLine("抓张打张：手中没有刚到的牌，不加锁");
    return;
  }
  for (int i = 0; i < size; ++i) {
    MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (IsLive(r)) r.bLocked = r.nCode != arrived;
  }
  if (!Offer(kOfferGang).bEnabled && !Offer(kOfferHu).bEnabled) SetClockSeconds(kLockedClockSeconds);
}

int CQorvTableScene::FindFirstThrowableTile() {
  const int size = std::min(GetHandSize(), kHandRecords);
  for (int i = 0; i < size; ++i) {
    const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (IsLive(r) && !r.bLocked && r.nMeldKind == kMeldNone) return i;
  }
  return -1;
}

void CQorvTableScene::NoteArrivedTile() {
  CQorvGameInfo* info = GetQorvInfo();
  if (!info) return;
  const MJTileRecord& drawn = *GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
  info->SetArrivedTile(IsLive(drawn) ? drawn.nCode : kMJNoTile);
}

void CQorvTableScene::PlaySeatSound(int view, const char* name) {
  if (m_bQuietWinCall && view == kMJViewOwn && name && std::string_view(name) == std::string_view(GetSoundName(kVoiceHuOwn))) return;
  CMJScene::PlaySeatSound(view, name);
}

int CQorvTableScene::DeclareHu() {
  m_bQuietWinCall = true;
  const int done = CMJScene::DeclareHu();
  m_bQuietWinCall = false;
  return done;
}

int CQorvTableScene::ExecuteThrow(int index) {
  // Cleared before the request: a refused throw leaves no chow lock either.
  if (CQorvGameInfo* info = GetQorvInfo()) info->SetChowLockTile(kMJNoTile);
  const int done = CMJScene::ExecuteThrow(index);
  if (done) ResetHandSelection();
  return done;
}

int CQorvTableScene::ExecuteChi(const MJTileList& raised) {
  const int32_t chowed = Offer(kOfferChi).nTile;
  const int done = CMJScene::ExecuteChi(raised);
  if (!done) return done;
  if (CQorvGameInfo* info = GetQorvInfo()) info->SetChowLockTile(chowed);
  ApplyChowLock();
  UpdateHand(kMJViewOwn);
  return done;
}

int CQorvTableScene::ExecuteDraw() {
  const int done = CMJScene::ExecuteDraw();
  if (!done) return done;
  NoteArrivedTile();
  ApplyDrawnTileLock();
  return done;
}

int CQorvTableScene::ExecuteFlower(int index) {
  const int done = CMJScene::ExecuteFlower(index);
  if (!done) return done;
  NoteArrivedTile();
  ApplyDrawnTileLock();
  UpdateHand(kMJViewOwn);
  return done;
}

int CQorvTableScene::ExecuteConcealedGang(int32_t tile) {
  const int done = CMJScene::ExecuteConcealedGang(tile);
  if (!done) return done;
  NoteArrivedTile();
  ApplyDrawnTileLock();
  UpdateHand(kMJViewOwn);
  return done;
}

int CQorvTableScene::ExecuteAddedGang(int32_t tile) {
  // A held kong keeps the win button as it was: robbing it stays possible.
  const int win_on = IsOperationButtonOn(kOfferHu);
  const int done = CMJScene::ExecuteAddedGang(tile);
  if (!done) {
    if (IsActionPending() && GetOperationState() == 2) SetOperationButton(kOfferHu, win_on);
    return done;
  }
  NoteArrivedTile();
  ApplyDrawnTileLock();
  UpdateHand(kMJViewOwn);
  return done;
}

void CQorvTableScene::OnClockTimeout() {
  CMJGameApp* app = GetApp();
  const bool watching = app && app->IsWatching();
  const bool own_throw = !watching && CurrentTickTimerId() && !IsActionPending() && ZQ_GetPointTo() == kClockOwn &&
                         HasDrawnTile(kMJViewOwn);
  if (!own_throw) return CMJScene::OnClockTimeout();
  // The own turn ran out with a tile to throw: the first one the locks
  // leave free goes, the selection and its locks stay as they are.
  ClearOperationButtons(0);
  if (GetOperationState() == 3) ResetHandSelection();
  if (GetOperationState() == 2) {
    SetOperationState(0);
    ResetHandSelection();
    UpdateHand(kMJViewOwn);
  }
  DragState().bDragging = 0;
  SnapBackOwnTiles();
  const int free_tile = FindFirstThrowableTile();
  const int at = free_tile < 0 ? 0 : free_tile;
  CountTimedOutMove(ThrowOnTimeout(at));
}

int CQorvTableScene::CheckFlowerInHand() {
  const int flowers = CMJSceneBase::CheckFlowerInHand();
  if (flowers > 0) StartTableTimer(kFlowerTimer, kFlowerCheckMs);
  return flowers;
}

int CQorvTableScene::CanChiOnDiscard(const MJTileList& hand, int32_t tile, MJTileList& out) {
  // A wild tile never makes a chow.
  MJTileList plain;
  for (int i = 0; i < kTileListSize; ++i) plain[i] = IsJokerTile(hand[i]) ? kMJNoTile : hand[i];
  CMJGameInfo* info = GetGameInfo();
  const int32_t found =
      MJ_CanChiCards(plain, kTileListSize, tile, info->GetWildTile1(), info->GetWildTile2(), GetRuleFlags(), out);
  return (found & kChiFound) != 0;
}

void CQorvTableScene::SetOperationButton(int index, int on) {
  CMJScene::SetOperationButton(index, on);
  // The buttons come as a set: all of them, the offered ones bright, or
  // none; the toolbar beside them stays for the whole hand.
  ShowOperationButtonSet(AnyOperationButtonOn() ? 1 : 0);
}

void CQorvTableScene::LayoutOperationButtons() {
  CMJScene::LayoutOperationButtons();
  std::vector<Entity*> row;
  for (int i = 1; i <= kButtonCount; ++i) {
    Control* c = Entities().GetControl(OperationControlId(i));
    if (Entity* e = c ? Entities().GetEntity(c->GetEntityId()) : nullptr) row.push_back(e);
  }
  if (row.empty()) return;
  // Where the row would stand, shifted left; on a small screen that is
  // over the own wind badge (and the own thrown tile below it), so there
  // the row starts right of the badge.
  const auto box = [](POINT at, const Entity& e) {
    return RECT{at.x - e.GetWidth() / 2, at.y - e.GetHeight() / 2, at.x + e.GetWidth() / 2, at.y + e.GetHeight() / 2};
  };
  RECT span{};
  for (const Entity* e : row) {
    const RECT r = box({e->GetX() - kButtonShift, e->GetY()}, *e);
    ::UnionRect(&span, &span, &r);
  }
  int32_t shift = -kButtonShift;
  if (const Entity* wind = Entities().GetEntity(WindMarkEntity(0))) {
    const RECT badge = box(GetSeatAnchor(kMJViewOwn), *wind);
    RECT overlap;
    if (::IntersectRect(&overlap, &span, &badge)) shift += badge.right + kBadgeGap - span.left;
  }
  for (Entity* e : row) {
    e->SetPosition(e->GetX() + shift, e->GetY());
    e->Commit();
  }
}

void CQorvTableScene::UpdateOperationButtons() {
  CMJGameApp* app = GetApp();
  const bool watching = app && app->IsWatching();
  LayoutOperationButtons();
  ShowOperationButtons(watching ? 0 : 1);
  ClearOperationButtons(0);
  if (watching || !app) return;
  CMJGameInfo* info = GetGameInfo();
  if (CheckedViewOfChair(info->GetCurrentChair()) != kMJViewOwn) return;
  CheckFlowerInHand();
  CheckConcealedGang();
  ShowHuButton(uint32_t(info->GetInfoField15()));
}

void CQorvTableScene::RebuildTable() {
  CMJScene::RebuildTable();
  ApplyDrawnTileLock();
  ApplyChowLock();
  CMJGameInfo* info = GetGameInfo();
  DrawWildTile(info->GetWildTile1(), info->GetWildTile2());
  UpdateHand(kMJViewOwn);
}
