// The own seat's actions: the button handlers and the steps that send one
// game request, read its answer and only then change the tile records.
// Every step plays its voice first, then sends, then changes the records.
#include <algorithm>

#include "engine/image/image_record.h"
#include "engine/kinds/image_entity.h"
#include "framework/game_channel.h"
#include "framework/notify_sink.h"
#include "mjtable/game_requests.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/scene/scene_requests.h"
#include "platform/core/le_bytes.h"

using namespace mj_request;

namespace {
constexpr DWORD kAsync = 1;
constexpr DWORD kAsyncNoStop = 0x11;
// Positions on the turn clock. Seats sit on even positions, a view's being twice its number;
// ZQ_MoveClockHand logs an error for an odd end.
constexpr int kClockOwn = 6;
constexpr int kClockNext = 4;
constexpr int kImageJoker = 42;
constexpr int32_t kMovingDepth = 1800;
constexpr int32_t kFlightOffset = 10;
constexpr int32_t kFlightSpeed = 4;
constexpr DWORD kReplacementPauseMs = 200;
constexpr int kExtraKongSeconds = 3;
// Keeps the low six bits of an answer's option word before it reaches ShowHuButton: 0x141 becomes
// 0x01.
constexpr uint32_t kKnownOptions = 0x3F;
constexpr DWORD kMsgPlayerStarted = 201160;
constexpr size_t kStartedRecordBytes = 32;

// With no app this is false, so a handler that tests it goes on as for a playing seat.
bool Watching(CMJGameApp* app) { return app && app->IsWatching(); }

// Reads four little-endian bytes starting at byte offset `at`, so at + 4 must not pass the end of
// the answer.
int32_t Word(const MJTileAnswer& answer, size_t at) { return int32_t(LoadLe32(answer.data() + at)); }

MJMeldFields MeldOf(const MJMeldRecord& record) {
  MJMeldFields meld;
  MJMeldFields::Parse(record, meld);
  return meld;
}
}  // namespace

DWORD CMJScene::SendChiStep(int32_t a, int32_t b, MJMeldRecord& record) {
  return Requests().SendChiRequestEx(a, b, record);
}

DWORD CMJScene::SendGangOnDiscardStep(MJMeldRecord& record, MJTileAnswer& answer) {
  return Requests().SendGangOnDiscardQueryEx(record, answer);
}

DWORD CMJScene::SendAddedGangStep(int32_t a, int32_t b, int32_t c, MJMeldRecord& record, MJTileAnswer& answer) {
  return Requests().SendAddedGangQueryEx(a, b, c, record, answer);
}

// The builders are made on first use and owned by the scene. The app is handed over again on each
// call, so a request never goes out with an app pointer left from an earlier call.
CMJRequestBuilders& CMJScene::Requests() {
  if (!m_requests) m_requests = std::make_unique<MJSceneRequests>(*this);
  m_requests->SetBuilderApp(GetApp());
  return *m_requests;
}

void CMJScene::PauseMs(DWORD ms) {
  if (CMJGameApp* app = GetApp()) app->PauseMs(ms);
}

namespace {
// The tile an answer names, or none for a code outside the tile set.
int32_t ArrivedTile(CMJScene& scene, const MJTileAnswer& answer) {
  const int32_t tile = Word(answer, kAnswerTile);
  // "No tile" is a proper answer and returns before the range check, so it is not logged as bad
  // data. Callers see the same kMJNoTile in both cases.
  if (tile == kMJNoTile) return kMJNoTile;
  if (tile < 0 || tile >= scene.GetTileCount()) {
    scene.LogLine("错误的游戏数据：应答中的牌无效");
    return kMJNoTile;
  }
  return tile;
}
}  // namespace

// The tail of the draw, flower and kong steps: the arrived tile, already
// in own hand record 0, shows; its wall place empties; the own-turn offers follow.
static void RevealArrivedTile(CMJScene& scene, const MJTileAnswer& answer) {
  // The tile is taken from the record and not from the answer, so the caller must have stored its
  // code there before this runs.
  MJTileRecord& drawn = *scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
  if (scene.IsJokerTile(drawn.nCode)) scene.StartOperationTimer();
  drawn.bVisible = 1;
  // A bad wall position is logged and the wall keeps its tile, but the drawn tile still shows and
  // the offers still follow.
  const int32_t position = Word(answer, kAnswerWallIndex);
  if (position >= 0 && position < kWallRecords) scene.HideWallPosition(position);
  else scene.LogLine("错误的游戏数据：应答中的牌墙位置无效");
  scene.UpdateWall();
  // A flower in hand holds back the kong and hu offers; they are worked out again when the
  // flower's replacement comes through here.
  if (!scene.CheckFlowerInHand()) {
    scene.CheckConcealedGang();
    scene.ShowHuButton(uint32_t(Word(answer, kAnswerOptions)) & kKnownOptions);
  }
  scene.UpdateHand(kMJViewOwn);
}

namespace {
// Hides a seat's thrown mark.
void HideThrownMark(CMJScene& scene, int view) {
  if (MJTileRecord* mark = scene.GetTileRecord(kAreaThrownMark, view, 0)) mark->bVisible = 0;
  scene.UpdateThrownMark(view);
}
}  // namespace

void CMJScene::OnPengButton() {
  if (Watching(GetApp())) return;
  PlaySeatSound(kMJViewOwn, GetSoundName(kVoicePengOwn));
  ClearOperationButtons(0);
  // Two messages go out: the claim, then the peng request inside ExecutePeng. The reply to the
  // second decides whether the records change.
  Requests().SendPengClaim();
  ExecutePeng();
}

void CMJScene::OnGangButton() {
  if (Watching(GetApp())) return;
  // The button serves two kinds of kong. With the turn and a drawn tile it opens or closes a
  // choice among own tiles; otherwise it claims another seat's discard.
  const bool own_turn = ZQ_GetPointTo() == 2 * kMJViewOwn && HasDrawnTile(kMJViewOwn);
  if (own_turn) {
    // The button's frame tells which press this is: the first opens the choice and turns the
    // button to cancel, the next one closes it.
    if (GetOperationButtonFrame(kOfferGang) != kFrameCancel) {
      PlaySeatSound(kMJViewOwn, GetSoundName(kVoiceGangOwnTurn));
      LockForKongChoice();
      UpdateHand(kMJViewOwn);
      // Operation states as used here: 0 none, 1 peng, 2 kong, 3 chi, 4 hu. A reply of kReplyHeld
      // sets the same number together with m_bActionPending.
      SetOperationState(2);
      SetOperationButtonFrame(kOfferGang, kFrameCancel);
      return;
    }
    // State 2 alone means an open choice, which may be cancelled. With the pending flag it is a
    // kong already sent and held, and ExecuteAddedGang relies on both staying set.
    if (m_bActionPending && GetOperationState() == 2) return;  // a held kong stays
    ResetHandSelection();
    UpdateHand(kMJViewOwn);
    SetOperationState(0);
    SetOperationButtonFrame(kOfferGang, kFrameGang);
    return;
  }
  PlaySeatSound(kMJViewOwn, GetSoundName(kVoiceGangOwnClaim));
  ClearOperationButtons(0);
  MJGangClaimAnswer answer{};
  // The kong request follows only a claim that went through. The buttons are already cleared by
  // then, so a failed claim leaves none showing.
  if (Requests().SendGangClaim(answer)) ExecuteGangOnDiscard();
}

void CMJScene::OnChiButton() {
  if (Watching(GetApp()) || ZQ_GetPointTo() != 2 * kMJViewOwn) return;
  if (GetOperationButtonFrame(kOfferChi) == kFrameChi) {
    PlaySeatSound(kMJViewOwn, GetSoundName(kVoiceChiOwn));
    SetOperationButton(kOfferGang, 0);
    SetOperationButton(kOfferPass, 0);
    // The claim goes out when the choice opens, before the tiles are picked; ExecuteChi later
    // sends the chosen pair.
    Requests().SendChiClaim();
    LockForChiChoice(Offer(kOfferChi).nList);
    UpdateHand(kMJViewOwn);
    SetOperationState(3);
    SetOperationButtonFrame(kOfferChi, kFrameCancel);
    return;
  }
  // The cancel press: it restores the pass button and the hand, but sends nothing to take back the
  // claim made on opening.
  SetOperationButton(kOfferPass, 1);
  ResetHandSelection();
  UpdateHand(kMJViewOwn);
  SetOperationState(0);
  SetOperationButtonFrame(kOfferChi, kFrameChi);
}

void CMJScene::OnPassButton() {
  if (Watching(GetApp())) return;
  ClearOperationButtons(0);
  Requests().SendPassRequest();
}

void CMJScene::OnStartPressed() {
  CMJGameApp* app = GetApp();
  if (!app || app->IsWatching()) return;
  CString error;
  CGameChannel* channel = app->GetChannel();
  // Without a channel or a successful send the table cannot go on: the error is shown and the main
  // window is asked to close.
  if (!channel || !channel->SendStart(error)) {
    app->ShowMessageBox(error.GetString());
    app->PostCloseToMainWindow();
    return;
  }
  PlayAppSound(kSoundClick, 5);
  ShowStartControl(0);
  // The start shows at once, as if the server had announced it.
  uint8_t started[kStartedRecordBytes] = {};
  // Four little-endian words fill bytes 0 to 15: user, room, table, chair. The other 16 bytes stay
  // zero.
  StoreLe32(started, app->GetMyUserId());
  StoreLe32(started + 4, app->GetRoomId());
  StoreLe32(started + 8, app->GetTableNo());
  StoreLe32(started + 12, uint32_t(app->GetMyChair()));
  if (CGameNotifySink* sink = app->GetNotifySink()) sink->Dispatch(kMsgPlayerStarted, started);
  if (!m_bAutoPlayShown) m_nAutoPlayState = 0;
  m_nAutoPlayTicks = 0;
}

// Returns 1 when the request was taken. A held request returns 0 but leaves state 4 and the
// pending flag set, so 0 does not always mean refused.
int CMJScene::DeclareHu() {
  if (Watching(GetApp())) return 0;
  PlaySeatSound(kMJViewOwn, GetSoundName(kVoiceHuOwn));
  ClearOperationButtons(0);
  if (!Offer(kOfferHu).bEnabled) return 0;
  // With a drawn tile the win is on the own draw; without one it is on another seat's tile and
  // needs the other request.
  const DWORD code = HasDrawnTile(kMJViewOwn) ? Requests().SendHuRequest() : Requests().SendHuRequestEx();
  if (code == kReplyHeld) {
    m_bActionPending = 1;
    // The qualified call runs the base class's version directly, past any override in CMJScene.
    CMJSceneBase::SetOperationState(4);
    UpdateHand(kMJViewOwn);
    return 0;
  }
  return code != kReplyNotThrough && code != 0;
}

// Common end of an accepted peng, chi or added kong: nothing is held any more and the own seat has
// to throw. Setting a positive time also clears the run-out flags, unless a timeout is being
// handled.
void CMJScene::BeginThrowAfterClaim() {
  m_bActionPending = 0;
  CMJSceneBase::SetOperationState(0);
  SetClockCounting(0);
  SetClockSeconds(GetGameInfo()->GetThrowSeconds());
}

int CMJScene::ExecutePeng() {
  MJMeldRecord record{};
  const DWORD code = Requests().SendPengRequest(record);
  if (code == kReplyHeld) {
    m_bActionPending = 1;
    CMJSceneBase::SetOperationState(1);
    return 0;
  }
  // From here on the server has accepted; any earlier return leaves the melds and hand untouched.
  if (code != kReplyOk) return 0;
  BeginThrowAfterClaim();
  ZQ_MoveClockHand(ZQ_GetPointTo(), kClockOwn);
  AddPengMeld(kMJViewOwn, MeldOf(record));
  UpdateHand(kMJViewOwn);
  // The offer's chair says whose discard was taken. A chair that maps to no view gives a negative
  // number, and then no mark is hidden.
  const int source = CheckedViewOfChair(Offer(kOfferPeng).nChair);
  if (source >= 0) HideThrownMark(*this, source);
  CheckConcealedGang();
  return 1;
}

// Sends a chow made from the raised tiles and returns CanChiOnDiscard's non-zero result on
// success, 0 when the choice is unfit, held or refused.
int CMJScene::ExecuteChi(const MJTileList& raised) {
  MJOperationOffer& chow = Offer(kOfferChi);
  int32_t pair[2] = {kMJNoTile, kMJNoTile};
  int n = 0;
  for (int32_t t : raised)
    if (t != kMJNoTile && n < 2) pair[n++] = t;
  const int raised_count = CountTileList(raised);
  // One raised tile is enough when the offer lists exactly two. If the list is 3 and 5, the pair
  // is 3 and 5 whichever was raised. With any other list, a count other than two ends here with 0.
  if (raised_count == 1 && chow.nCount == 2) {
    pair[0] = chow.nList[0];
    pair[1] = chow.nList[1];
  } else if (raised_count != 2) {
    return 0;
  }
  MJTileList hand, out;
  ClearTileList(hand);
  hand[0] = pair[0];
  hand[1] = pair[1];
  // The pair is tested against the discard locally first, so an impossible chow is never sent.
  const int ok = CanChiOnDiscard(hand, chow.nTile, out);
  if (!ok) return 0;
  MJMeldRecord record{};
  const DWORD code = SendChiStep(pair[0], pair[1], record);
  if (code == kReplyHeld) {
    m_bActionPending = 1;
    CMJSceneBase::SetOperationState(3);
    return 0;
  }
  if (code != kReplyOk) return 0;
  // Cleared only after acceptance, so a refused pair leaves the buttons and the raised tiles for
  // another try.
  ClearOperationButtons(0);
  BeginThrowAfterClaim();
  // A chow takes the discard of the left seat, so no chair needs looking up as for peng.
  HideThrownMark(*this, kMJViewLeft);
  AddChiMeld(kMJViewOwn, MeldOf(record));
  ResetHandSelection();
  UpdateHand(kMJViewOwn);
  CheckConcealedGang();
  // A click on an own tile has another meaning once the seat must throw, so the controls are bound
  // again.
  RebindTileControls();
  return ok;
}

int CMJScene::ExecuteGangOnDiscard() {
  if (Watching(GetApp())) return 0;
  MJMeldRecord record{};
  MJTileAnswer answer{};
  const DWORD code = SendGangOnDiscardStep(record, answer);
  if (code == kReplyHeld) {
    m_bActionPending = 1;
    CMJSceneBase::SetOperationState(2);
    UpdateHand(kMJViewOwn);
    return 0;
  }
  if (code != kReplyOk) return 0;
  m_bActionPending = 0;
  SetOperationState(0);
  SetClockCounting(0);
  SetClockSeconds(GetGameInfo()->GetThrowSeconds());
  ZQ_MoveClockHand(ZQ_GetPointTo(), kClockOwn);
  // The replacement the answer names goes into the drawn-tile record.
  MJMeldFields meld = MeldOf(record);
  // Must be set before AddGangMeld, which places the replacement in record 0 for RevealArrivedTile
  // to read.
  meld.nReplacement = ArrivedTile(*this, answer);
  AddGangMeld(kMJViewOwn, meld);
  MJTileRecord& drawn = *GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
  // The first redraw shows the hand without the replacement; RevealArrivedTile then makes it
  // visible and draws again.
  drawn.bVisible = 0;
  UpdateHand(kMJViewOwn);
  const int source = CheckedViewOfChair(Offer(kOfferGang).nChair);
  if (source >= 0) HideThrownMark(*this, source);
  if (meld.nReplacement == kMJNoTile) return 1;  // the wall is empty: nothing arrives
  RevealArrivedTile(*this, answer);
  return 1;
}

int CMJScene::ExecuteConcealedGang(int32_t tile) {
  MJMeldRecord record{};
  MJTileAnswer answer{};
  if (!Requests().SendConcealedGangQuery(tile, record, answer)) {
    // Acts as another press of the kong button: while that shows cancel, it closes the choice and
    // puts the hand back to normal.
    OnGangButton();
    return 0;
  }
  SetOperationState(0);
  SetClockCounting(0);
  // The time left is extended, not restarted: with 7 seconds remaining the clock goes to 10.
  SetClockSeconds(GetClockSeconds() + kExtraKongSeconds);
  MJMeldFields meld = MeldOf(record);
  meld.nReplacement = ArrivedTile(*this, answer);
  AddConcealedGang(kMJViewOwn, meld);
  ResetHandSelection();
  GetTileRecord(kAreaHandStanding, kMJViewOwn, 0)->bVisible = 0;
  UpdateHand(kMJViewOwn);
  SetOperationButton(kOfferGang, 0);
  if (meld.nReplacement == kMJNoTile) return 1;
  // The hand stands without the new tile for 200 ms, so the kong is seen before its replacement
  // arrives.
  PauseMs(kReplacementPauseMs);
  RevealArrivedTile(*this, answer);
  return 1;
}

// Adds a fourth tile to a meld already on the table. It can run twice for one kong: once until the
// server holds it, and again to finish it.
int CMJScene::ExecuteAddedGang(int32_t tile) {
  int32_t copies[3];
  if (!CMJRequestBuilders::OtherCopies(tile, copies)) return 0;
  MJOperationOffer& kong = Offer(kOfferGang);
  kong.nTile = tile;
  if (CMJGameApp* app = GetApp()) kong.nChair = app->GetMyChair();
  // On the second run the claim has already gone out, so only the request is repeated. Both tests
  // are needed, since state 2 without the pending flag is just an open choice.
  const bool held = m_bActionPending && GetOperationState() == 2;
  if (!held) {
    MJGangClaimAnswer claim{};
    if (!Requests().SendGangClaimEx(copies[0], copies[1], copies[2], claim)) return 0;
  }
  MJMeldRecord record{};
  MJTileAnswer answer{};
  const DWORD code = SendAddedGangStep(copies[0], copies[1], copies[2], record, answer);
  if (code == kReplyHeld) {
    // While the kong is held the own hu offer is withdrawn and the clock gets the claim time
    // instead of the throw time.
    SetOperationButton(kOfferHu, 0);
    SetClockSeconds(GetGameInfo()->GetClaimSeconds());
    m_bActionPending = 1;
    CMJSceneBase::SetOperationState(2);
    UpdateHand(kMJViewOwn);
    return 0;
  }
  if (code != kReplyOk) return 0;
  BeginThrowAfterClaim();
  MJMeldFields meld = MeldOf(record);
  meld.nReplacement = ArrivedTile(*this, answer);
  AddTileToMeld(kMJViewOwn, meld);
  ResetHandSelection();
  GetTileRecord(kAreaHandStanding, kMJViewOwn, 0)->bVisible = 0;
  UpdateHand(kMJViewOwn);
  SetOperationButton(kOfferGang, 0);
  RebindTileControls();
  if (meld.nReplacement == kMJNoTile) return 1;
  PauseMs(kReplacementPauseMs);
  RevealArrivedTile(*this, answer);
  return 1;
}

int CMJScene::ExecuteDraw() {
  MJTileAnswer answer{};
  if (!Requests().SendDrawRequest(answer)) return 0;
  const int32_t tile = ArrivedTile(*this, answer);
  // Leaves before any record changes, so an answer without a usable tile keeps the table as it
  // was.
  if (tile == kMJNoTile) return 0;
  m_bActionPending = 0;
  MJTileRecord& mark = *GetTileRecord(kAreaThrownMark, kMJViewLeft, 0);
  // Read before HideThrownMark clears the flag. The mark's code survives the hiding, so the left
  // seat's unclaimed tile can still be moved to its discards below.
  const bool had_mark = mark.bVisible != 0;
  HideThrownMark(*this, kMJViewLeft);
  PlayAppSound(kSoundDraw, kAsyncNoStop);
  if (had_mark) {
    AddDiscard(kMJViewLeft, mark.nCode);
    UpdateDiscards(kMJViewLeft);
  }
  const int32_t position = Word(answer, kAnswerWallIndex);
  if (position >= 0 && position < kWallRecords) HideWallPosition(position);
  else LogLine("错误的游戏数据：应答中的牌墙位置无效");
  UpdateWall();
  MJTileRecord& drawn = *GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
  // The tile flies in from just up and left of its place.
  const RECT area = GetHandAreaRect(kMJViewOwn);
  const int32_t w = Metrics().nOwnWidth, h = Metrics().nOwnHeight;
  // Entities are placed by their centre. With area.left 100, nX 40 and width 30, tx is 155 and the
  // flight starts at 145.
  const int32_t tx = area.left + drawn.nX + w / 2, ty = area.top + drawn.nY + h / 2;
  if (auto* e = static_cast<ImageEntity*>(Entities().GetEntity(m_movingTile))) {
    if (IsJokerTile(tile)) e->SetImage(GetImageId(kImageJoker), 0, 0, w, h, kNoColourKey);
    else e->SetImage(GetImageId(kImageLarge), GetTileImageIndex(tile) * w, 0, w, h, kNoColourKey);
    e->SetDepth(drawn.nLayer);
    e->SetPosition(tx - kFlightOffset, ty - kFlightOffset);
    e->Show();
    e->Commit();
    AddMoveToApply(e, 0, tx, ty, kFlightSpeed, 0, kEventDrawFlightEnd, nullptr, 0);
  }
  // The record is filled at once, but the redraw and the joker flash wait for kEventDrawFlightEnd,
  // handled in OnActionEvent.
  drawn.nCode = tile;
  drawn.bStanding = 1;
  drawn.bVisible = 1;
  RebindTileControls();
  if (!CheckFlowerInHand()) {
    CheckConcealedGang();
    ShowHuButton(uint32_t(Word(answer, kAnswerOptions)) & kKnownOptions);
  }
  return 1;
}

// Throws the own tile at this record index. The record must be visible, standing and within the
// hand's capacity, or nothing is sent.
int CMJScene::ExecuteThrow(int index) {
  MJTileRecord* record = GetTileRecord(kAreaHandStanding, kMJViewOwn, index);
  if (!record || !record->bVisible || !record->bStanding || index >= GetHandCapacity()) {
    LogLine("出牌错误：手牌序号无效");
    return 0;
  }
  // Copied now because the hand is rearranged further down and the record may then hold another
  // tile.
  const int32_t tile = record->nCode;
  const DWORD code = Requests().SendThrowRequestNoRecord(tile);
  // Only an accepted throw changes the hand: any refusal leaves the table
  // as the server still sees it.
  if (code != kReplyOk) {
    // These two refusals are expected and stay quiet; other codes are logged.
    if (code != kReplyNotThrough && code != kReplyDiscardRefused) LogLine("出牌被服务器拒绝");
    return 0;
  }
  MJTileRecord& mark = *GetTileRecord(kAreaThrownMark, kMJViewOwn, 0);
  // The mark's record is set here but drawn only when the throw's end event calls
  // UpdateThrownMark.
  mark.bVisible = 1;
  mark.nCode = tile;
  mark.nFace = kFaceUp;
  const RECT area = GetHandAreaRect(kMJViewOwn);
  const int32_t w = Metrics().nOwnWidth, h = Metrics().nOwnHeight;
  // The place is worked out before TakeTileFromHand changes the hand.
  const int32_t cx = area.left + record->nX + w / 2, cy = area.top + record->nY + h / 2;
  // The tile's own entity is hidden first, or the tile would show twice, in the hand and as the
  // moving one.
  if (Entity* bound = Entities().GetEntity(TileEntityId(record->nObject))) {
    bound->Hide();
    bound->Commit();
  }
  ClearOperationButtons(0);
  PlayAppSound(kSoundThrow, kAsync);
  if (auto* e = static_cast<ImageEntity*>(Entities().GetEntity(m_movingTile))) {
    e->SetImage(GetImageId(kImageLarge), GetTileImageIndex(tile) * w, 0, w, h, kNoColourKey);
    e->SetDepth(kMovingDepth);
    e->SetPosition(cx, cy);
    e->Show();
    e->Commit();
  }
  SetOperationState(0);
  SetClockCounting(0);
  SetClockSeconds(GetGameInfo()->GetClaimSeconds());
  ZQ_MoveClockHand(kClockOwn, kClockNext);
  TakeTileFromHand(kMJViewOwn, tile);
  // The thrown tile leaves first; then the drawn tile is sorted in among the standing ones.
  InsertDrawnTile(kMJViewOwn);
  // Queued, so the moving tile is hidden and the mark and hand are drawn after this method's work
  // is done.
  PostEvent(kEventThrowFlightEnd, nullptr, 0, kPostQueued);
  return 1;
}

// Lays a flower aside and takes its replacement. A return of 0 can mean nothing was sent, the
// request failed, or the flower was laid but no tile came.
int CMJScene::ExecuteFlower(int index) {
  MJTileRecord* record = GetTileRecord(kAreaHandStanding, kMJViewOwn, index);
  if (!record || !record->bVisible || index >= GetHandCapacity()) return 0;
  const int32_t flower = record->nCode;
  PlaySeatSound(kMJViewOwn, GetSoundName(kVoiceFlowerOwn));
  MJTileAnswer answer{};
  if (!Requests().SendFlowerRequest(flower, answer)) return 0;
  ClearOperationButtons(0);
  SetOperationState(0);
  SetClockCounting(0);
  SetClockSeconds(GetGameInfo()->GetThrowSeconds());
  ZQ_MoveClockHand(ZQ_GetPointTo(), kClockOwn);
  PlayAppSound(kSoundDraw, kAsyncNoStop);
  AddFlowerTile(kMJViewOwn, flower);
  UpdateFlowers(kMJViewOwn);
  ResetHandSelection();
  TakeTileFromHand(kMJViewOwn, flower);
  UpdateHand(kMJViewOwn);
  const int32_t tile = ArrivedTile(*this, answer);
  // The flower is already on the table here. With no replacement the own seat cannot go on, so the
  // clock moves to the next seat with the claim time.
  if (tile == kMJNoTile) {
    SetClockSeconds(GetGameInfo()->GetClaimSeconds());
    ZQ_MoveClockHand(kClockOwn, kClockNext);
    return 0;
  }
  PauseMs(kReplacementPauseMs);
  MJTileRecord& drawn = *GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
  // A flower from the standing tiles leaves record 0 where it was; the
  // replacement goes there only when it is free.
  if (drawn.bVisible && drawn.bStanding) InsertDrawnTile(kMJViewOwn);
  // RevealArrivedTile reads this code for its joker test and sets bVisible itself.
  drawn.nCode = tile;
  drawn.bStanding = 1;
  RevealArrivedTile(*this, answer);
  return 1;
}


// Shows a drawn joker with its special image for 1000 ms, after which kEventWildFlashEnd restores
// the normal drawing.
void CMJScene::StartOperationTimer() {
  MJTileRecord& drawn = *GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
  drawn.bNewTile = 1;
  if (auto* e = static_cast<ImageEntity*>(Entities().GetEntity(TileEntityId(drawn.nObject)))) {
    e->SetImage(GetImageId(kImageJoker), 0, 0, Metrics().nOwnWidth, Metrics().nOwnHeight, kNoColourKey);
    e->Commit();
  }
  AddDelayApply(1000, kEventWildFlashEnd, nullptr, 0, 0);
}

int CMJScene::OnActionEvent(const EngineEvent& event) {
  switch (event.id) {
    case kEventDrawFlightEnd:
      if (Entity* e = Entities().GetEntity(m_movingTile)) {
        e->Hide();
        e->Commit();
      }
      UpdateHand(kMJViewOwn);
      // Tested now and not in ExecuteDraw, so the flash starts when the tile has landed and its
      // entity is drawn.
      if (IsJokerTile(GetTileRecord(kAreaHandStanding, kMJViewOwn, 0)->nCode)) StartOperationTimer();
      return 1;
    case kEventThrowFlightEnd:
      if (Entity* e = Entities().GetEntity(m_movingTile)) {
        e->Hide();
        e->Commit();
      }
      UpdateThrownMark(kMJViewOwn);
      PlayTileVoice(kMJViewOwn, GetTileRecord(kAreaThrownMark, kMJViewOwn, 0)->nCode);
      UpdateHand(kMJViewOwn);
      return 1;
    case kEventWildFlashEnd:
      // Dropping the binding makes UpdateHand set up the tile afresh instead of keeping the flash
      // image.
      UnbindRecord(GetTileRecord(kAreaHandStanding, kMJViewOwn, 0));
      UpdateHand(kMJViewOwn);
      return 0;
    default:
      return 1;
  }
}
