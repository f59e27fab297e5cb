// The server's game events on the table: a new hand, the dealt tiles,
// draws, throws, the hand result, see-hand answers, players leaving and
// coming back. Each event changes the records and redraws what it touched.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/core/entity.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene_link.h"
#include "mjtable/scene/event_body.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr DWORD kSoundWait = 0;
constexpr DWORD kSoundAsyncNoStop = 0x11;
constexpr DWORD kSoundSeeHand = 5;
constexpr int kClockAtOwnSeat = 2 * kMJViewOwn;
constexpr uint32_t kMsPerSecond = 1000;
constexpr int32_t kResultWinsAt = 165;
constexpr size_t kResultTileWord = 171;
constexpr size_t kResultQuietWord = 175;
constexpr int32_t kLeftKindBack = 1;
constexpr int32_t kLeftKindGone = 2;
constexpr COLORREF kSystemColour = 255;
constexpr COLORREF kNameColour = 0x4B967D;
// Pong, kong, chow, win, flower and pass.
constexpr uint32_t kKnownClaimOptions = 0x3F;

bool Watching(CMJGameApp* app) { return app && app->IsWatching(); }
}  // namespace

void CMJScene::TakeTurn(int view, int countdown) {
  SetClockCounting(countdown);
  SetClockSeconds(GetGameInfo()->GetThrowSeconds());
  ZQ_MoveClockHand(ZQ_GetPointTo(), 2 * view);
}

void CMJScene::OnTileThrown(std::span<const uint8_t> bytes) {
  constexpr size_t kTileWord = 21, kOptionsWord = 6;
  const MJEventBody body(bytes);
  if (!body.Holds(kTileWord + 1)) return LogLine("错误的游戏数据：出牌消息过短");
  KillActionTimers();
  const int v = CheckedViewOfChair(body.Word(1));
  const int32_t tile = body.Word(kTileWord);
  if (v < 0 || !IsTileCode(tile)) return LogLine("错误的游戏数据：出牌的座位或牌无效");
  CMJGameApp* app = GetApp();
  const bool watching = Watching(app);
  // The own throw was shown when its request went out.
  if (!watching && v == kMJViewOwn && !HasDrawnTile(v)) return;
  PlayAppSound(kSoundThrow, kSoundWait);
  PlayTileVoice(v, tile);
  if (KnowsHand(v)) {
    TakeTileFromHand(v, tile);
    InsertDrawnTile(v);
  }
  GetTileRecord(kAreaHandStanding, v, 0)->bVisible = 0;
  UpdateHand(v);
  MJTileRecord& mark = *GetTileRecord(kAreaThrownMark, v, 0);
  mark.nCode = tile;
  mark.nFace = kFaceUp;
  mark.bVisible = 1;
  UpdateThrownMark(v);
  SetOperationState(0);
  SetClockCounting(0);
  SetClockSeconds(GetGameInfo()->GetClaimSeconds());
  SetClockOwner(1);
  ZQ_MoveClockHand(2 * v, 2 * ChairBefore(v));
  if (watching || v == kMJViewOwn) return;

  // Bits beyond the claims this table knows are logged and not read.
  bool unknown_logged = false;
  auto options_at_view = [&](int view) -> uint32_t {
    const int chair = IsViewPos(view) ? ViewPosToChair(view) : -1;
    if (chair < 0 || chair >= kMJChairCount) return 0;
    const uint32_t word = uint32_t(body.Word(kOptionsWord + size_t(chair)));
    if ((word & ~kKnownClaimOptions) && !unknown_logged) {
      unknown_logged = true;
      LogLine("错误的游戏数据：出牌消息中有未知的操作选项");
    }
    return word & kKnownClaimOptions;
  };
  int a = -1, b = -1;
  GetNeighbourChairsEx(v, a, b);
  const bool four = GetPlayerCount() != 3;
  const uint32_t own = options_at_view(kMJViewOwn);
  const uint32_t at_a = options_at_view(a), at_b = four ? options_at_view(b) : 0;
  if (GetGameInfo()->GetInfoField27() && at_a == 0 && at_b == 0 && own == 0) {
    SetClockOwner(0);
    if (ZQ_GetPointTo() == kClockAtOwnSeat) {
      SetClockSeconds(1);
      return;
    }
  }
  MJTileList hand;
  ClearTileList(hand);
  int n = 0;
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  for (int i = 0; i < cap && n < kTileListSize; ++i) {
    const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (r.bVisible && r.bStanding) hand[n++] = r.nCode;
  }
  const int32_t other_may_win = ((at_a | at_b) & kOptionHu) != 0;
  for (int k = kOfferPeng; k <= kOfferPass; ++k) {
    MJOperationOffer& offer = Offer(k);
    offer = MJOperationOffer{};
    offer.nChair = body.Word(1);
    offer.nTile = tile;
    offer.bOtherMayWin = other_may_win;
  }
  CanPengOnDiscard(hand, tile, Offer(kOfferPeng).nList);
  Offer(kOfferPeng).nCount = CountTileList(Offer(kOfferPeng).nList);
  CanGangOnDiscard(hand, tile, Offer(kOfferGang).nList);
  Offer(kOfferGang).nCount = CountTileList(Offer(kOfferGang).nList);
  if (ChairBefore(v) == kMJViewOwn) {
    MJOperationOffer& chi = Offer(kOfferChi);
    CanChiOnDiscard(hand, tile, chi.nList);
    chi.nCount = CountTileList(chi.nList);
    chi.bOtherMayWin = four ? (options_at_view(kMJViewTop) || options_at_view(kMJViewRight))
                            : int32_t(options_at_view(kMJViewRight));
  }
  const int32_t bits[] = {0, kOptionPeng, kOptionGang, kOptionChi, kOptionHu, kOptionPass};
  for (int k = kOfferPeng; k <= kOfferPass; ++k) Offer(k).bEnabled = (own & uint32_t(bits[k])) != 0;
  for (int k = kOfferPeng; k <= kOfferPass; ++k) SetOperationButton(k, Offer(k).bEnabled);
}

void CMJScene::OnTileDrawn(std::span<const uint8_t> bytes) {
  const MJEventBody body(bytes);
  if (!body.Holds(3)) return LogLine("错误的游戏数据：摸牌消息过短");
  KillActionTimers();
  const int v = CheckedViewOfChair(body.Word(0));
  if (v < 0) return LogLine("错误的游戏数据：摸牌的座位无效");
  const int p = ChairAfter(v);
  // The own draw was shown when its request was answered.
  if (!Watching(GetApp()) && v == kMJViewOwn && HasDrawnTile(v)) return;
  if (IsViewPos(p) && IsThrownMarkVisible(p)) {
    MJTileRecord& mark = *GetTileRecord(kAreaThrownMark, p, 0);
    mark.bVisible = 0;
    UpdateThrownMark(p);
    PlayAppSound(kSoundDraw, kSoundAsyncNoStop);
    AddDiscard(p, mark.nCode);
    UpdateDiscards(p);
  }
  MJTileRecord& slot = *GetTileRecord(kAreaHandStanding, v, 0);
  slot.bVisible = 1;
  slot.bStanding = 1;
  if (KnowsHand(v)) {
    const int32_t tile = body.Word(1);
    if (IsTileCode(tile)) {
      slot.nFace = kFaceUp;
      slot.nCode = tile;
    } else {
      LogLine("错误的游戏数据：摸到的牌无效");
      slot.nCode = kMJUnknownTile;
    }
  }
  UpdateHand(v);
  TakeTurn(v, 1);
  HideWallPosition(body.Word(2));
  UpdateWall();
  ResetOperationButtons();
}

void CMJScene::OnActionTimeout(std::span<const uint8_t>) {
  // Told after the own clock ran out and acted (the server's word crossed
  // the draw it answered): the drawn tile is the player's, with its time.
  if (m_bClockRanOut && !m_bActionPending) return;
  SetClockSeconds(0);
  OnClockRanOut();
}

void CMJScene::OnHandResult(std::span<const uint8_t> bytes) {
  const MJEventBody body(bytes);
  if (!body.Holds(kResultQuietWord + 1)) return LogLine("错误的游戏数据：结算消息过短");
  if (body.Word(kResultQuietWord) == 0) PlayAppSound(kSoundResult, kSoundWait);
  ClearOperationButtons(0);
  ResetHandSelection();
  CMJGameInfo* info = GetGameInfo();
  const int32_t winning = body.Word(kResultTileWord);
  m_nWinningTile = winning;
  const int chairs = std::clamp(GetPlayerCount(), 0, kMJChairCount);
  for (int c = 0; c < chairs; ++c) {
    const int v = CheckedViewOfChair(c);
    if (v < 0) continue;
    MJTileList list;
    ClearTileList(list);
    info->GetChairTileList(c, list);
    if (body.Word(size_t(kResultWinsAt + c)) > 0) {
      PlayWinEffect(v);
      if (info->IsResultFlag2000000()) RemoveFromTileList(list, winning);
      RebuildHand(v, list);
      if (IsTileCode(winning)) LayDrawnTile(v, winning);
      else LogLine("错误的游戏数据：胡的牌无效");
    } else if (HasDrawnTile(v)) {
      RebuildHandFrom0(v, list);
    } else {
      RebuildHand(v, list);
    }
    UpdateHand(v);
  }
  ClearHandRunning();
}

void CMJScene::OnNewHandData() {
  ShowStartControl(0);
  ClearMoveHistory();
  ResetTable();
  RebuildFlowersFromInfo();
  RefillHandsFromInfo(1);
  SetDealtRecords();
  if (Entity* plane = Entities().GetEntity(LabelPlaneEntity())) {
    plane->Hide();
    plane->Commit();
  }
  RedrawPart(kAreaWall);
  SetHandRunning();
  RollDiceAnimation();
}

void CMJScene::OnTilesDealt(std::span<const uint8_t> bytes) {
  const MJEventBody body(bytes);
  if (!body.Holds(3)) return LogLine("错误的游戏数据：发牌消息过短");
  if (body.Word(1) != ViewPosToChair(kMJViewOwn)) return;
  const int32_t n = body.Word(2);
  if (n < 0 || n > kTileListSize || !body.Holds(3 + size_t(n)))
    return LogLine("错误的游戏数据：发牌数目超出范围");
  MJTileList list;
  ClearTileList(list);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t tile = body.Word(3 + size_t(i));
    if (!IsTileCode(tile)) return LogLine("错误的游戏数据：发到的牌无效");
    list[i] = tile;
  }
  SetHandCodes(kMJViewOwn, list);
  OnSortButton();
  UpdateHand(kMJViewOwn);
  UpdateSeeHandControl();
  PlayAppSound(kSoundDeal, kSoundWait);
}

void CMJScene::OnSeeHandAnswer(std::span<const uint8_t> bytes) {
  const MJEventBody body(bytes);
  if (!body.Holds(6)) return LogLine("错误的游戏数据：看牌应答过短");
  CMJGameApp* app = GetApp();
  if (!Watching(app)) return;
  if (body.Word(3) != ViewPosToChair(kMJViewOwn) || uint32_t(body.Word(4)) != app->GetMyUserId() ||
      body.Word(5) != 0)
    return;
  if (!KnowsHand(kMJViewOwn)) return;
  HideHandFaces(kMJViewOwn);
  UpdateHand(kMJViewOwn);
  UpdateSeeHandControl();
  PlayAppSound(kSoundDeal, kSoundSeeHand);
}

void CMJScene::OnPlayerLeftOrBack(std::span<const uint8_t> bytes) {
  const MJEventBody body(bytes);
  if (!body.Holds(5)) return LogLine("错误的游戏数据：玩家离开消息过短");
  const int32_t chair = body.Word(3), kind = body.Word(4);
  CMJGameApp* app = GetApp();
  if (!app || (kind != kLeftKindBack && kind != kLeftKindGone)) return;
  if (chair < 0 || chair >= std::clamp(GetPlayerCount(), 0, kMJChairCount))
    return LogLine("错误的游戏数据：玩家离开消息的座位无效");
  const CString name = app->GetPlayerNameByChair(chair);
  CString text;
  if (kind == kLeftKindBack)
    text.Format("<c=%d>[系统]<c=%d>%s重新回到了游戏!\r\n", int(kSystemColour), int(kNameColour), name.GetString());
  else
    text.Format("<c=%d>[系统]<c=%d>%s离开了游戏!\r\n", int(kSystemColour), int(kNameColour), name.GetString());
  AppendChat(text.GetString());
}

void CMJScene::HideHandFaces(int view) {
  if (!IsViewPos(view)) return;
  const int size = std::min(GetHandSize(), kHandRecords);
  for (int i = 0; i < size; ++i) {
    MJTileRecord& r = *GetTileRecord(kAreaHandStanding, view, i);
    if (r.bVisible && r.bStanding) r.nCode = kMJUnknownTile;
  }
  GetTileRecord(kAreaHandStanding, view, 0)->nCode = kMJUnknownTile;
}

void CMJScene::RefreshAfterResume() {
  // Taken before the clock starts: its start is no new word of the table's.
  bool ran_out = std::exchange(m_bRunOutDuringDeal, false);
  const bool dealt = std::exchange(m_bDealShown, false);
  OnSortButton();
  if (m_bTurnMovedSinceReset) {
    // The server played on while the deal was shown: the clock and the
    // offers already follow that play, and rebuilding them from the hand
    // data would put the turn back where the hand began.
    LayoutOperationButtons();
    ShowOperationButtons(Watching(GetApp()) ? 0 : 1);
    // Each button switched again at its place: an offer made while the
    // deal was shown stood hidden until now (and the game shows no set
    // while nothing is offered).
    for (int k = kOfferPeng; k <= kOfferPass; ++k) SetOperationButton(k, IsOperationButtonOn(k));
    if (dealt && AnyOperationButtonOn()) {
      // The offer's time ran at the table meanwhile.
      const int passed = int((Entities().Now() - m_clockSetMs) / kMsPerSecond);
      const int left = std::max(GetClockSeconds() - passed, 0);
      if (left > 0) SetClockSeconds(left);
      else ran_out = true;
    }
    SetClockVisible(1);
    DrawClock();
    if (CMJGameApp* app = GetApp())
      if (CMJPanesLink* panes = app->GetPanes()) panes->StartTickTimer();
  } else {
    UpdateOperationButtons();
    StartTurnClock();
  }
  UpdateSeatLabels();
  RedrawPart(kRedrawAll);
  // The table may have told the own seat its time ran out while the deal
  // was shown (a turn with nothing to claim is told at once), or an offer's
  // time passed meanwhile: the own draw, pass or throw is due now, once.
  if (ran_out && IsHandRunningHere()) {
    SetClockSeconds(0);
    OnClockRanOut();
  }
}
