// How the GDI table plays where it differs from the engine-drawn one: the
// view's buttons, a new hand whose dice, deal and clock play out while the
// table waits, the hand result that stays on the table, and the own
// actions with their yes-or-no requests.
#include <algorithm>

#include "mjtable/game_requests.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/gdi_scene.h"
#include "platform/core/le_bytes.h"

using namespace mj_request;

namespace {
constexpr int kClockOwn = 6;
constexpr int kClockNext = 4;
constexpr DWORD kAsync = 1;
constexpr DWORD kToTheEnd = 0;
constexpr DWORD kDealSeatPauseMs = 500;
constexpr DWORD kFlowerSeatPauseMs = 300;
constexpr DWORD kDiceShownPauseMs = 600;
constexpr DWORD kSecondPairPauseMs = 400;
constexpr DWORD kDiceFramePauseMs = 60;
constexpr DWORD kClockStepPauseMs = 100;
constexpr size_t kResultQuietWord = 175;
constexpr int32_t kWinOption = 0x8;
// Where a kong claim's answer holds each chair's option word.
constexpr size_t kClaimOptionsAt = 16;

// The operation buttons: offer index to window, caption and the place of
// its left edge left of the right margin (with chows, without them).
struct ButtonPlace {
  UINT id;
  const char* caption;
  int with_chow, without_chow;
};
const ButtonPlace kButtons[] = {
    {0, "", 0, 0},
    {CMJGdiScene::kPengButton, "碰", 120, 90},
    {CMJGdiScene::kGangButton, "杠", 150, 120},
    {CMJGdiScene::kChiButton, "吃", 90, 0},
    {CMJGdiScene::kHuButton, "胡", 180, 150},
    {CMJGdiScene::kPassButton, "过", 220, 190},
};
constexpr int kButtonSide = 28;
constexpr int kButtonRise = 102;
constexpr int kMargin = 20, kSmallMargin = 10;
constexpr const char* kCancelCaption = "消";

bool IsButtonIndex(int index) { return index >= kOfferPeng && index <= kOfferPass; }
}  // namespace

UINT CMJGdiScene::ButtonOfOffer(int index) { return IsButtonIndex(index) ? kButtons[index].id : 0; }

// --- The buttons ---

void CMJGdiScene::SetOperationButton(int index, int on) {
  CMJScene::SetOperationButton(index, on);
  if (!m_pSurface || !IsButtonIndex(index)) return;
  m_pSurface->EnableButton(kButtons[index].id, on != 0);
}

void CMJGdiScene::SetOperationButtonFrame(int index, int frame) {
  CMJScene::SetOperationButtonFrame(index, frame);
  if (!m_pSurface || (index != kOfferGang && index != kOfferChi)) return;
  m_pSurface->SetButtonText(kButtons[index].id, frame == kFrameCancel ? kCancelCaption : kButtons[index].caption);
}

void CMJGdiScene::ShowOperationButtons(int show) {
  if (!m_pSurface) return;
  if (IsWatching()) show = 0;
  const bool chow = GetGameInfo()->GetChowAllowed() != 0;
  for (int i = kOfferPeng; i <= kOfferPass; ++i)
    m_pSurface->ShowButton(kButtons[i].id, show && (i != kOfferChi || chow));
}

void CMJGdiScene::LayoutOperationButtons() {
  if (!m_pSurface) return;
  const bool small = IsSmallScreen() != 0;
  const bool chow = GetGameInfo()->GetChowAllowed() != 0;
  const int right = ScreenWidth() - (small ? 0 : kMargin);
  const int top = ScreenHeight() - (small ? kSmallMargin : kMargin) - kButtonRise;
  for (int i = kOfferPeng; i <= kOfferPass; ++i) {
    const int from_right = chow ? kButtons[i].with_chow : kButtons[i].without_chow;
    if (from_right == 0) continue;  // no chow button without chows
    const int left = right - from_right;
    m_pSurface->PlaceButton(kButtons[i].id, RECT{left, top, left + kButtonSide, top + kButtonSide});
  }
}

void CMJGdiScene::ShowStartControl(int show) {
  if (m_pSurface) m_pSurface->ShowButton(kStartButton, show != 0 && !IsWatching());
}

void CMJGdiScene::ResetOperationButtons() {
  if (IsWatching()) return;
  // The win button keeps its state: a win offered with the draw stays.
  for (int index : {kOfferPeng, kOfferGang, kOfferChi, kOfferPass}) SetOperationButton(index, 0);
  if (GetOperationState() == 0) return;
  SetOperationState(0);
  ResetHandSelection();
  UpdateHand(kMJViewOwn);
}

// --- A new hand, its result, the table between hands ---

void CMJGdiScene::OnNewHandData() {
  ShowStartControl(0);
  ClearMoveHistory();
  ResetTable();
  RedrawPart(kRedrawAll);
  RebuildFlowersFromInfo();
  RefillHandsFromInfo(1);
  // The own tiles show with the deal, seat by seat.
  for (int i = 0; i < kHandRecords; ++i) GetTileRecord(kAreaHandStanding, kMJViewOwn, i)->bVisible = 0;
  SetHandRunning();
  RollDiceAnimation();
  AnimateDeal();
  SortHandRange(kMJViewOwn, HasDrawnTile(kMJViewOwn) ? 0 : 1, CountHandRecords(kMJViewOwn));
  UpdateOperationButtons();
  StartTurnClock();
  if (GetGameInfo()->HasIndicatorTile()) ShowIndicatorLarge(kIndicatorNewHandMs);
  RedrawPart(kRedrawAll);
}

void CMJGdiScene::ShowIndicatorLarge(UINT ms) {
  m_bIndicatorLarge = 1;
  if (!m_pSurface) return;
  m_pSurface->StartViewTimer(kIndicatorTimer, ms);
  m_pSurface->RepaintArea(GetIndicatorLargeRect());
}

void CMJGdiScene::OnHandResult(std::span<const uint8_t> body) {
  // The result always sounds, and the hand stays on the table as it ended.
  if (body.size() >= 4 * (kResultQuietWord + 1) && LoadLe32(body.data() + 4 * kResultQuietWord) != 0)
    PlayAppSound(kSoundResult, kToTheEnd);
  const int running = IsHandRunningHere();
  CMJScene::OnHandResult(body);
  SetHandRunningFlag(running);
  RedrawPart(kRedrawAll);
}

void CMJGdiScene::PlayWinEffect(int view) {
  // A winner's thrown-tile mark shows the win stamp.
  MJTileRecord* mark = GetTileRecord(kAreaThrownMark, view, 0);
  if (!mark) return;
  mark->bVisible = 1;
  mark->bWinMark = 1;
  UpdateThrownMark(view);
}

void CMJGdiScene::EnterTable() {
  // Between hands the ended hand stays in view; the start button waits.
  CMJGameApp* app = GetApp();
  if (!app || IsWatching() || app->IsGamePlaying()) return;
  ShowOperationButtons(0);
  ShowStartControl(1);
}

void CMJGdiScene::RebuildTable() {
  ResetTable();
  ComputeWallStart();
  RebuildDiscardsFromInfo();
  RefreshTurnSeat();
  RebuildFlowersFromInfo();
  RebuildMeldsFromInfo();
  RefillHandsFromInfo(0);
  SortHandRange(kMJViewOwn, HasDrawnTile(kMJViewOwn) ? 0 : 1, CountHandRecords(kMJViewOwn));
  SetHandRunning();
  StartTurnClock();
  UpdateOperationButtons();
  RedrawPart(kRedrawAll);
}

void CMJGdiScene::OnSortButton() {
  // The GDI table sorts at once.
  const int last = CountHandRecords(kMJViewOwn);
  if (last < 0 || GetOperationState() != 0) return;
  SortHandRange(kMJViewOwn, HasDrawnTile(kMJViewOwn) ? 0 : 1, last);
  UpdateHand(kMJViewOwn);
}

// --- What plays out while the table waits ---

void CMJGdiScene::PlayDiceFrame(int die1, int die2) {
  PlayAppSound(kSoundDice, kAsync);
  for (int frame = 0; frame < kDiceFrames; ++frame) {
    DrawDice(die1, die2, frame);
    Pause(kDiceFramePauseMs);
  }
}

void CMJGdiScene::RollDiceAnimation() {
  int32_t dice[4];
  GetGameInfo()->GetDice(dice);
  m_bDiceRolling = 1;
  PlayDiceFrame(dice[0], dice[1]);
  Pause(kDiceShownPauseMs);
  if (dice[2] > 0 && dice[3] > 0) {
    Pause(kSecondPairPauseMs);
    PlayDiceFrame(dice[2], dice[3]);
    Pause(kDiceShownPauseMs);
  }
  m_bDiceRolling = 0;
}

void CMJGdiScene::AnimateDeal() {
  ComputeWallStart();
  UpdateWall();
  CMJGameInfo* info = GetGameInfo();
  const int dealer = CheckedViewOfChair(info->GetDealerChair());
  if (dealer < 0) {
    LogLine("错误的游戏数据：庄家座位无效");
    return;
  }
  const int players = SeatsDealt();
  CMJGameApp* app = GetApp();
  SetDealtRecords();
  int view = dealer;
  for (int i = 0; i < players; ++i, view = ChairAfter(view)) {
    UpdateHand(view);
    // The deal's sound paces it; a silent table waits instead.
    if (app && app->IsSilent()) Pause(kDealSeatPauseMs);
    else PlayAppSound(kSoundDeal, kToTheEnd);
  }
  view = dealer;
  for (int i = 0; i < players; ++i, view = ChairAfter(view)) {
    UpdateFlowers(view);
    if (CountShownFlowers(view) > 0) PlayAppSound(kSoundThrow, kToTheEnd);
    Pause(kFlowerSeatPauseMs);
  }
}

void CMJGdiScene::ZQ_MoveClockHand(int from, int to) {
  // The hand walks its path at once, the table waiting at each step.
  int32_t path[kClockPathSize];
  ClockHandPath(from, to, path);
  if (from == to) SetPointTo(to);
  for (int32_t p : path) {
    if (p < 0) continue;
    SetPointTo(p);
    DrawClock();
    Pause(kClockStepPauseMs);
  }
}

void CMJGdiScene::StartOperationTimer() {
  GetTileRecord(kAreaHandStanding, kMJViewOwn, 0)->bNewTile = 1;
  if (m_pSurface) m_pSurface->StartViewTimer(kFlashTimer, kFlashMs);
}

void CMJGdiScene::OnTimer(uint32_t id) {
  switch (id) {
    case kIndicatorTimer:
      if (m_pSurface) m_pSurface->KillViewTimer(id);
      if (!m_bIndicatorLarge) return;
      m_bIndicatorLarge = 0;
      if (m_pSurface) m_pSurface->RepaintArea(GetIndicatorLargeRect());
      return;
    case kFlashTimer:
      if (m_pSurface) m_pSurface->KillViewTimer(id);
      for (int i = 0; i < kHandRecords; ++i) GetTileRecord(kAreaHandStanding, kMJViewOwn, i)->bNewTile = 0;
      UpdateHand(kMJViewOwn);
      return;
    default:
      CMJScene::OnTimer(id);
  }
}

// --- Own actions ---

void CMJGdiScene::WaitForTheClaimTime(int state) {
  CMJSceneBase::SetOperationState(state);
  DecrementClock();
  if (GetClockSeconds() <= 0) {
    SetClockSeconds(0);
    OnClockTimeout();
  }
}

void CMJGdiScene::OnPengButton() {
  if (IsWatching()) return;
  PlaySeatSound(kMJViewOwn, GetSoundName(kVoicePengOwn));
  ClearOperationButtons(0);
  Requests().SendPengClaim();
  // Another seat may still win on the tile: the pong waits for the clock.
  if (Offer(kOfferPeng).bOtherMayWin) {
    WaitForTheClaimTime(1);
    return;
  }
  ExecutePeng();
}

void CMJGdiScene::OnGangButton() {
  if (IsWatching()) return;
  if (ZQ_GetPointTo() == kClockOwn && HasDrawnTile(kMJViewOwn)) {
    CMJScene::OnGangButton();  // the own turn's kong choice
    return;
  }
  PlaySeatSound(kMJViewOwn, GetSoundName(kVoiceGangOwnClaim));
  ClearOperationButtons(0);
  MJGangClaimAnswer answer{};
  if (!Requests().SendGangClaim(answer)) return;
  bool other_may_win = Offer(kOfferGang).bOtherMayWin != 0;
  const int players = std::clamp(GetPlayerCount(), 0, kMJChairCount);
  for (int c = 0; c < players; ++c)
    other_may_win |= (int32_t(LoadLe32(answer.data() + kClaimOptionsAt + 4 * size_t(c))) & kWinOption) != 0;
  if (other_may_win) {
    WaitForTheClaimTime(2);
    return;
  }
  ExecuteGangOnDiscard();
}

void CMJGdiScene::OnChiButton() {
  if (IsWatching() || ZQ_GetPointTo() != kClockOwn) return;
  if (GetOperationButtonFrame(kOfferChi) != kFrameChi) {
    CMJScene::OnChiButton();  // the cancel
    return;
  }
  PlaySeatSound(kMJViewOwn, GetSoundName(kVoiceChiOwn));
  SetOperationButton(kOfferChi, 0);
  SetOperationButton(kOfferPass, 0);
  Requests().SendChiClaim();
  LockForChiChoice(Offer(kOfferChi).nList);
  UpdateHand(kMJViewOwn);
  SetOperationState(3);
  // The choice gets a claim time of its own; what was spent before counts
  // when another seat may still win.
  const int claim = GetGameInfo()->GetClaimSeconds();
  Offer(kOfferChi).nChoiceSeconds = claim - GetClockSeconds();
  SetClockSeconds(claim);
}

void CMJGdiScene::OnPassButton() {
  if (IsWatching()) return;
  if (ZQ_GetPointTo() == kClockOwn && HasDrawnTile(kMJViewOwn)) {
    // At the own turn the pass ends it, as the clock would.
    SetOperationState(0);
    SetClockSeconds(0);
    OnClockTimeout();
    return;
  }
  CMJScene::OnPassButton();
}

void CMJGdiScene::OnStartPressed() {
  if (!m_pSurface || !m_pSurface->IsButtonVisible(kStartButton)) return;
  CMJScene::OnStartPressed();
  LayoutOperationButtons();
  ClearOperationButtons(0);
  ShowOperationButtons(1);
}

int CMJGdiScene::ExecutePeng() {
  const int done = CMJScene::ExecutePeng();
  if (!done && IsActionPending()) {
    // A held pong waits for the clock's last second, then goes again.
    SetActionPending(0);
    CMJSceneBase::SetOperationState(1);
    SetClockSeconds(1);
  }
  return done;
}

int CMJGdiScene::ExecuteDraw() {
  const int done = CMJScene::ExecuteDraw();
  if (!done) return 0;
  // No tile flies in here: it shows at once.
  UpdateHand(kMJViewOwn);
  if (IsJokerTile(GetTileRecord(kAreaHandStanding, kMJViewOwn, 0)->nCode)) StartOperationTimer();
  return done;
}

int CMJGdiScene::ExecuteThrow(int index) {
  MJTileRecord* record = GetTileRecord(kAreaHandStanding, kMJViewOwn, index);
  if (!record || !record->bVisible || !record->bStanding || index >= GetHandCapacity()) {
    LogLine("出牌错误：手牌序号无效");
    return 0;
  }
  const int32_t tile = record->nCode;
  if (!Requests().SendThrowRequest(tile)) return 0;
  MJTileRecord& mark = *GetTileRecord(kAreaThrownMark, kMJViewOwn, 0);
  mark.bVisible = 1;
  mark.nCode = tile;
  mark.nFace = kFaceUp;
  mark.bWinMark = 0;
  ClearOperationButtons(0);
  PlayAppSound(kSoundThrow, kAsync);
  SetOperationState(0);
  SetClockCounting(0);
  SetClockSeconds(GetGameInfo()->GetClaimSeconds());
  RaiseTile(kMJViewOwn, -1);
  TakeTileFromHand(kMJViewOwn, tile);
  InsertDrawnTile(kMJViewOwn);
  UpdateHand(kMJViewOwn);
  UpdateThrownMark(kMJViewOwn);
  PlayTileVoice(kMJViewOwn, tile);
  ZQ_MoveClockHand(kClockOwn, kClockNext);
  return 1;
}

void CMJGdiScene::OnClockTimeout() {
  if (IsWatching()) return;
  // A claim that waited for the clock goes now.
  const bool own_draw = HasDrawnTile(kMJViewOwn) != 0;
  switch (GetOperationState()) {
    case 1:
      CMJSceneBase::SetOperationState(0);
      ExecutePeng();
      return;
    case 2:
      if (own_draw) break;  // the own turn's kong choice: the engine table's way
      CMJSceneBase::SetOperationState(0);
      ExecuteGangOnDiscard();
      return;
    case 3: {
      MJTileList raised;
      ClearTileList(raised);
      if (GetSelectedOwnTiles(raised) == 2 && ExecuteChi(raised)) return;
      break;
    }
    default:
      break;
  }
  CMJScene::OnClockTimeout();
}

DWORD CMJGdiScene::SendChiStep(int32_t a, int32_t b, MJMeldRecord& record) {
  return Requests().SendChiRequest(a, b, record) ? kReplyOk : 0;
}

DWORD CMJGdiScene::SendGangOnDiscardStep(MJMeldRecord& record, MJTileAnswer& answer) {
  return Requests().SendGangOnDiscardQuery(record, answer) ? kReplyOk : 0;
}

DWORD CMJGdiScene::SendAddedGangStep(int32_t a, int32_t b, int32_t c, MJMeldRecord& record,
                                     MJTileAnswer& answer) {
  return Requests().SendAddedGangQuery(a, b, c, record, answer) ? kReplyOk : 0;
}
