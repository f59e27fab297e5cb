// The table view's own timers as the scene answers them: the see-hand
// lock, and the automatic draw and throw that ask the server to move for
// the seat before the own one when its time ran out; and the flower reveal
// that closes the deal.
#include "engine/core/control.h"
#include "framework/frame_link.h"
#include "mjtable/mj_connection.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/request_builders.h"
#include "mjtable/scene/mj_scene.h"
#include "platform/afx/wnd.h"

namespace {
constexpr int kClockBefore = 0;  // pointing at the seat before the own
constexpr DWORD kRevealFlags = 5;
constexpr UINT kFlowerSound = 29103;

bool Watching(CMJGameApp* app) { return app && app->IsWatching(); }
}  // namespace

CWnd* CMJScene::TableViewWindow() {
  CMJGameApp* app = GetApp();
  CGameFrameLink* frame = app ? app->GetMainFrame() : nullptr;
  CGameTableViewLink* view = frame ? frame->GetTableView() : nullptr;
  auto* window = dynamic_cast<CWnd*>(view);
  return window && window->m_hWnd ? window : nullptr;
}

void CMJScene::StartTableTimer(uint32_t id, uint32_t ms) {
  if (CWnd* view = TableViewWindow()) view->SetTimer(id, ms);
  else LogLine("桌面视图不存在，定时器未能启动");
}

void CMJScene::KillTableTimer(uint32_t id) {
  if (CWnd* view = TableViewWindow()) view->KillTimer(id);
}

void CMJScene::KillActionTimers() {
  for (uint32_t* id : {&m_nAutoDrawTimerId, &m_nAutoThrowTimerId}) {
    if (!*id) continue;
    KillTableTimer(*id);
    *id = 0;
  }
}

void CMJScene::OnTableTimer(uint32_t id) {
  CMJGameApp* app = GetApp();
  switch (id) {
    case kSeeHandTimer:
      KillTableTimer(kSeeHandTimer);
      m_bSeeHandLocked = false;
      UpdateSeeHandControl();
      return;
    case kAutoDrawTimer:
    case kAutoThrowTimer: {
      uint32_t& running = id == kAutoDrawTimer ? m_nAutoDrawTimerId : m_nAutoThrowTimerId;
      if (!running) return;
      KillTableTimer(running);
      running = 0;
      // Only while the seat before the own still has not moved and its time is up.
      const bool draw = id == kAutoDrawTimer;
      if (!app || !app->IsGamePlaying() || Watching(app) || ZQ_GetPointTo() != kClockBefore ||
          (HasDrawnTile(kMJViewLeft) != 0) == draw || GetClockSeconds() != 0)
        return;
      if (draw) Requests().SendAutoDrawRequest();
      else Requests().SendAutoThrowRequest();
      return;
    }
    default:
      return;  // the GDI table's timers and any other id mean nothing here
  }
}

void CMJScene::ScheduleFlowerReveal() {
  const int players = SeatsDealt();
  int view = CheckedViewOfChair(GetGameInfo()->GetDealerChair());
  if (view < 0) {
    LogLine("错误的游戏数据：庄家座位无效");
    view = kMJViewOwn;
  }
  // From the dealer against the order of play, 300 ms apart, each seat
  // that shows a flower.
  uint32_t k = 0;
  for (int i = 0; i < players; ++i, view = ChairAfter(view)) {
    if (!IsViewPos(view) || CountShownFlowers(view) == 0) continue;
    m_flowerViews[view] = view;
    AddDelayApply(kFlowerRevealStepMs * k++, kEventFlowerSeat, &m_flowerViews[view], 0, 0);
  }
  AddDelayApply(kFlowerRevealStepMs * (k + 1), kEventFlowersShown, nullptr, 0, 0);
}

void CMJScene::OnFlowerSound(int view) {
  if (!IsViewPos(view)) return;
  UpdateFlowers(view);
  if (CountShownFlowers(view) > 0) PlayAppSound(kFlowerSound, kRevealFlags);
}

void CMJScene::SendStateNotice() {
  CMJGameApp* app = GetApp();
  if (!app || app->IsWatching()) return;
  if (CMJConnection* connection = app->GetConnection()) connection->SendStateNotice();
}
