// What the own seat does when the turn clock runs out, and the steps of
// auto-play: a held action is sent again, a claim offer passes, a drawn
// tile is thrown, a due draw is made.
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr int kClockBefore = 0;  // pointing at the seat before the own
constexpr int kClockOwn = 6;
constexpr int kTimerSlackSeconds = 2;

bool Watching(CMJGameApp* app) { return app && app->IsWatching(); }
}  // namespace

void CMJScene::OnClockTick() {
  CMJSceneBase::OnClockTick();
  if (m_nAutoPlayState >= kAutoPlayOn) AutoPlayStep();
}

void CMJScene::OnClockRanOut() {
  m_bClockRanOut = true;
  const bool outer = m_bInTimeout;
  m_bInTimeout = true;
  OnClockTimeout();
  m_bInTimeout = outer;
}

void CMJScene::OnClockTimeout() {
  if (Watching(GetApp())) return;
  ClearOperationButtons(0);
  // A game runs exactly while the table view's tick timer does. While a
  // hand's deal is still shown the timer waits for its end, and so does a
  // time-out the table told meanwhile: its action is taken then.
  if (!CurrentTickTimerId()) {
    if (IsHandRunningHere()) m_bRunOutDuringDeal = true;
    return;
  }
  CMJGameInfo* info = GetGameInfo();
  const int point = ZQ_GetPointTo();
  if (point == kClockBefore) {
    const uint32_t base = uint32_t(info->GetInfoField40() + kTimerSlackSeconds);
    KillActionTimers();
    if (!HasDrawnTile(kMJViewLeft)) {
      m_nAutoDrawTimerId = kAutoDrawTimer;
      StartTableTimer(kAutoDrawTimer, 1000 * (base + (GetClockOwner() ? 0 : uint32_t(info->GetClaimSeconds()))));
    } else {
      m_nAutoThrowTimerId = kAutoThrowTimer;
      StartTableTimer(kAutoThrowTimer, 1000 * base);
    }
  }
  const int state = GetOperationState();
  if (!m_bActionPending && state == 3) {
    // The claim window is over: the chow choice ends with it, its picks
    // lowered and the hand's clicks meaning what they mean outside it.
    SetOperationState(0);
    ResetHandSelection();
    UpdateHand(kMJViewOwn);
  }
  if (m_bActionPending) {
    switch (state) {
      case 1:
        SetOperationState(0);
        ExecutePeng();
        return;
      case 2: {
        SetOperationState(0);
        if (!HasDrawnTile(kMJViewOwn)) {
          ExecuteGangOnDiscard();
          m_bActionPending = 0;
          return;
        }
        MJTileList raised;
        if (GetSelectedOwnTiles(raised) == 1) {
          MJTileList others;
          ClearTileList(others);
          GetOtherCopies(raised[0], others);
          const int at = FindHandRecord(kMJViewOwn, others[0]);
          const MJTileRecord* r = at >= 0 ? GetTileRecord(kAreaHandStanding, kMJViewOwn, at) : nullptr;
          if (r && r->nMeldKind == kMeldPeng && ExecuteAddedGang(raised[0]) == 1) return;
        }
        m_bActionPending = 0;
        return;
      }
      case 4:
        SetOperationState(0);
        DeclareHu();
        m_bActionPending = 0;
        return;
      default:
        break;
    }
  }
  if (point == kClockOwn && state == 2) {
    SetOperationState(0);
    ResetHandSelection();
    UpdateHand(kMJViewOwn);
  }
  if (m_bActionPending && GetOperationState() == 3) {
    MJTileList raised;
    GetSelectedOwnTiles(raised);
    if (ExecuteChi(raised)) return;
    m_bActionPending = 0;
    ResetHandSelection();
    UpdateHand(kMJViewOwn);
    CMJSceneBase::SetOperationState(0);
    SetClockCounting(1);
    SetClockSeconds(info->GetThrowSeconds());
    // A refused draw leaves the draw due: the table's word may ask it again.
    if (!ExecuteDraw()) m_bClockRanOut = false;
    return;
  }
  if (point == kClockOwn && HasDrawnTile(kMJViewOwn)) {
    DragState().bDragging = 0;
    SnapBackOwnTiles();
    ResetHandSelection();
    m_bActionPending = 0;
    CountTimedOutMove(ThrowOnTimeout(0));
    return;
  }
  if (point == kClockOwn && IsThrownMarkVisible(kMJViewLeft)) {
    // Rebound now: a refused draw leaves no click of a finished choice.
    SetOperationState(0);
    SetClockCounting(1);
    SetClockSeconds(info->GetThrowSeconds());
    if (!ExecuteDraw()) m_bClockRanOut = false;
  }
}

int CMJScene::ThrowOnTimeout(int index) {
  // A flower is laid whatever replaces it (its step answers 0 for no
  // replacement too); a throw the table refused was no move of the seat's.
  if (!IsFlowerTile(GetTileRecord(kAreaHandStanding, kMJViewOwn, index)->nCode)) return ExecuteThrow(index);
  ExecuteFlower(index);
  return 1;
}

void CMJScene::CountTimedOutMove(int moved) {
  if (!moved) return;
  ++m_nAutoPlayState;
  if (m_nAutoPlayState >= kAutoPlayOn && !m_bAutoPlayShown) SetAutoPlay();
}

void CMJScene::AutoPlayStep() {
  if (Watching(GetApp())) return;
  const bool pass_on = IsOperationButtonOn(kOfferPass) != 0;
  if (ZQ_GetPointTo() != kClockOwn && !pass_on) return;
  if (++m_nAutoPlayTicks < m_nAutoPlayDelay) return;
  m_nAutoPlayTicks = 0;
  if (pass_on) {
    OnPassButton();
    return;
  }
  if (!HasDrawnTile(kMJViewOwn)) return;
  const int last = CountHandRecords(kMJViewOwn);
  for (int i = 0; i <= last && i < GetHandCapacity(); ++i) {
    const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (!r.bVisible || !r.bStanding || IsJokerTile(r.nCode)) continue;
    if (IsFlowerTile(r.nCode)) ExecuteFlower(i);
    else ExecuteThrow(i);
    return;
  }
}
