// The turn clock's entities, the deal paced by timed engine events, and the
// scene's dispatch of its own engine events.
#include "engine/kinds/image_entity.h"
#include "engine/render/render_surface.h"
#include "framework/frame_link.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr int32_t kOffScreen = -500;
constexpr int32_t kHandCell = 56;
constexpr int32_t kDigitWidth = 8, kDigitHeight = 17;
constexpr int32_t kClockDepth = 5000;
constexpr UINT kThrowSound = 29103;
constexpr DWORD kAsync = 1;
constexpr int kOwnPosition = 2 * kMJViewOwn;
}  // namespace

void CMJScene::CreateClockEntities() {
  auto make = [this](int image, int32_t w, int32_t h, int32_t depth) -> uint32_t {
    auto* e = static_cast<ImageEntity*>(
        Entities().CreateEntity(entity_type::kImage, 0, kOffScreen, kOffScreen, w, h, 0, depth, 0, 1.0));
    if (!e) return 0;
    e->SetImage(GetImageId(image), 0, 0, w, h, kNoColourKey);
    e->AttachToRenderer(Surface(), kTileLayer);
    e->Hide();
    e->Commit();
    return e->GetId();
  };
  m_clockFace = make(kImageClock, kClockSize, kClockSize, kClockDepth);
  m_clockHand = make(kImageClockHand, kHandCell, kHandCell, kClockDepth + 1);
  m_clockTens = make(kImageDigits, kDigitWidth, kDigitHeight, kClockDepth + 2);
  m_clockUnits = make(kImageDigits, kDigitWidth, kDigitHeight, kClockDepth + 2);
  m_clockSequence = NewEventId();
}

void CMJScene::DrawClock() {
  const uint32_t parts[] = {m_clockFace, m_clockHand, m_clockTens, m_clockUnits};
  const MJClockState& clock = Clock();
  const RECT rect = GetClockRect();
  const int32_t cx = rect.left + 1 + kClockSize / 2, cy = rect.top + 1 + kClockSize / 2;
  const int seconds = clock.nSeconds < 0 ? 0 : clock.nSeconds % 100;
  const int32_t source_x[] = {0, clock.nHandPos * kHandCell, seconds / 10 * kDigitWidth, seconds % 10 * kDigitWidth};
  const int32_t offset_x[] = {0, 0, -kDigitWidth / 2, kDigitWidth / 2};
  const int images[] = {kImageClock, kImageClockHand, kImageDigits, kImageDigits};
  for (int i = 0; i < 4; ++i) {
    auto* e = static_cast<ImageEntity*>(Entities().GetEntity(parts[i]));
    if (!e) continue;
    if (!clock.bVisible) {
      e->Hide();
    } else {
      e->SetImage(GetImageId(images[i]), source_x[i], 0, e->GetWidth(), e->GetHeight(), kNoColourKey);
      e->SetPosition(cx + offset_x[i], cy);
      e->Show();
    }
    e->Commit();
  }
}

void CMJScene::SetClockSeconds(int seconds) {
  CMJSceneBase::SetClockSeconds(seconds);
  m_clockSetMs = Entities().Now();
  // The table's new time for a turn: the last run-out, and one kept from
  // the deal, belonged to a turn the table has moved on from.
  if (seconds > 0 && !m_bInTimeout) {
    m_bClockRanOut = false;
    m_bRunOutDuringDeal = false;
  }
  // A turn's seconds that appeared only at its first tick would show the
  // last turn's number (or 00) meanwhile.
  if (Clock().bVisible) DrawClock();
}

void CMJScene::StartTurnClock() {
  CMJSceneBase::StartTurnClock();
  // The own tiles' click means something else when the turn is ours.
  if (ZQ_GetPointTo() == kOwnPosition) RebindTileControls();
}

void CMJScene::ZQ_MoveClockHand(int from, int to) {
  m_bTurnMovedSinceReset = true;
  SetPointTo(Clock().nHandPos);
  CMJSceneBase::ZQ_MoveClockHand(to, to);  // points the clock at `to`, hand unmoved
  if (from == kOwnPosition || to == kOwnPosition) RebindTileControls();
  if (from == to) return;
  if (to % 2 == 1) LogLine("ZQ_MoveClockHand()ERROR,nEnd%2==1");
  ClockHandPath(from, to, m_clockPath);
  // One step every 100 ms, each raising the clock-step event.
  uint32_t step = 0;
  for (int32_t p : m_clockPath)
    if (p >= 0) AddDelayApply(kClockStepMs * ++step, kEventClockStep, m_clockPath, 0, 0);
}

void CMJScene::OnTimer(uint32_t id) {
  // The clock's timer keeps whatever id the table view got for it; a stale
  // id of an earlier game, or one below the window timers, is no tick.
  if (id >= kTickTimer && id == CurrentTickTimerId()) OnClockTick();
  else OnTableTimer(id);
}

uint32_t CMJScene::CurrentTickTimerId() {
  CMJGameApp* app = GetApp();
  CGameFrameLink* frame = app ? app->GetMainFrame() : nullptr;
  CGameTableViewLink* view = frame ? frame->GetTableView() : nullptr;
  return view ? uint32_t(view->GetTickTimerId()) : 0;
}

void CMJScene::SetDealtRecords() {
  const int dealer = CheckedViewOfChair(GetGameInfo()->GetDealerChair());
  if (dealer < 0) return;
  const int players = SeatsDealt();
  const int size = std::min(GetHandSize(), kHandRecords);
  int view = dealer;
  for (int i = 0; i < players; ++i) {
    for (int r = dealer == view ? 0 : 1; r < size; ++r) {
      MJTileRecord* rec = GetTileRecord(kAreaHandStanding, view, r);
      rec->bVisible = 1;
      rec->bStanding = 1;
    }
    view = ChairAfter(view);
  }
}

void CMJScene::AnimateDeal() {
  ComputeWallStart();
  UpdateWall();
  CMJGameInfo* info = GetGameInfo();
  int view = CheckedViewOfChair(info->GetDealerChair());
  if (view < 0) {
    LogLine("错误的游戏数据：庄家座位无效");
    return;
  }
  // A table that does not wait for the deal to be shown may have played
  // on the dealt hands already (the dealer's throw, a claim): they stay as
  // that play left them.
  if (!m_bTurnMovedSinceReset) SetDealtRecords();
  const int players = SeatsDealt();
  for (int i = 0; i < players; ++i) {
    m_dealViews[view] = view;
    AddDelayApply(kDealStepMs * uint32_t(i), kEventDealSeat, &m_dealViews[view], 0, 0);
    view = ChairAfter(view);
  }
  AddDelayApply(kDealStepMs * uint32_t(players), kEventDealDone, nullptr, 0, 0);
}

void CMJScene::OnThrowSound(int view) {
  PlayAppSound(kThrowSound, kAsync);
  UpdateHand(view);
}

int CMJScene::OnGameEvent(EngineEvent event) {
  switch (event.id) {
    case kEventDealSeat:
      if (event.param) OnThrowSound(*static_cast<const int32_t*>(event.param));
      return 1;
    case kEventDiceDone:
      // A roll stopped by a cleared table deals nothing.
      if (m_bDiceRolling) {
        m_bDiceRolling = 0;
        PlayDealAnimation();
      }
      return 1;
    case kEventDealDone:
      ScheduleFlowerReveal();
      return 1;
    case kEventFlowerSeat:
      if (event.param) OnFlowerSound(*static_cast<const int32_t*>(event.param));
      return 1;
    case kEventFlowersShown:
      // The deal and its flower replacements are over: the turn begins.
      RefreshAfterResume();
      return 1;
    case kEventClockStep:
      ZQ_Moveing(static_cast<int32_t*>(event.param));
      return 0;  // the path serves the following steps too
    case kEventWatchEnter:
    case kEventWatchLeave:
    case kEventTileEnter:
    case kEventTileLeave:
    case kEventPengStateClick:
    case kEventGangChoiceClick:
    case kEventChiChoiceClick:
    case kEventThrowClick:
    case kEventDragBegin:
    case kEventDragMove:
    case kEventDragEnd:
      return OnTileEntityEvent(event);
    case kEventStartClick:
    case kEventSeeHandClick:
    case kEventChiClick:
    case kEventPengClick:
    case kEventGangClick:
    case kEventHuClick:
    case kEventPassClick:
    case kEventMusicClick:
    case kEventSkinClick:
    case kEventSortClick:
    case kEventAutoPlayClick:
    case kEventAutoPlayLeftClick:
    case kEventAutoPlayRightDown:
    case kEventButtonEnter:
    case kEventScreenshotClick:
      return OnToolbarEvent(event);
    case kEventBarCollapsed:
    case kEventMouseLeft:
    case kEventBarEnter:
    case kEventBarLeave:
    case kEventShowTip:
    case kEventHideTip:
    case kEventSortArrived:
      return OnToolbarMiscEvent(event);
    case kEventDrawFlightEnd:
    case kEventThrowFlightEnd:
    case kEventWildFlashEnd:
      return OnActionEvent(event);
    default:
      return 1;
  }
}
