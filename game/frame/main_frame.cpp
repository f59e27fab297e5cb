// The web control's headers come before the socket layer's names.
#include "game/frame/ad_combat_info_view.h"

#include "game/frame/main_frame.h"

#include "engine/core/game_base.h"
#include "framework/game_app.h"
#include "framework/panes/pane_messages.h"
#include "game/app/qorv_app.h"
#include "game/dialogs/dialogs.h"
#include "game/dialogs/exit_request_dlg.h"
#include "game/frame/operate_view.h"
#include "game/qorv_game_info.h"
#include "game/scene/qorv_table_scene.h"
#include "messaging/ozl_log.h"
#include "mjtable/panes/mj_chat_view.h"
#include "mjtable/panes/mj_table_view2.h"
#include "mjtable/scene/gdi_table_view.h"

IMPLEMENT_DYNCREATE(CMainFrame, CMJGameFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMJGameFrameWnd)
  ON_MESSAGE(WM_GAME_READY, OnGameReady)
  ON_MESSAGE(WM_EXIT_VOTE_ANSWER, OnExitVoteAnswer)
  ON_MESSAGE(WM_QORV_RESULT_SHOWN, OnResultShown)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

// Null without an application or when it is of another class, so each caller here tests the
// result.
CQorvApp* CMainFrame::QorvApp() { return dynamic_cast<CQorvApp*>(App()); }

// ---- Panes ----

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  // The panes' sizes come from the game info: without it no pane is made and the frame's creation
  // fails.
  CMJGameInfo* info = GetGameInfo();
  if (!info) {
    OzlLog("main frame: no game info to lay the panes out by");
    return FALSE;
  }
  // One row, two columns: the table's pane goes in column 0 and the right column, itself a
  // splitter, in column 1. This one must exist first, as CreateRightPanes hangs its splitter on it
  // and takes the child id from it.
  if (!OuterSplitter().CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  if (!CreateTableView(context, info->GetPaneWidth())) return FALSE;
  if (!CreateRightPanes(context)) return FALSE;
  // The cast leaves null when the pane is of another class; the tally calls below then do nothing
  // or report 0 hands.
  m_pCombatInfoView = dynamic_cast<CAdCombatInfoView*>(RightColumn().GetPane(kAdvertRow, 0));
  ApplySkin();
  return TRUE;
}

// Picks the view class by the scene's type: a GDI scene gets the GDI view and the player table
// with it; everything else, a missing scene included, gets CMJGameTableView2.
BOOL CMainFrame::CreateTableView(CCreateContext* context, int width) {
  CMJGameApp* app = MJApp();
  CMJSceneLink* scene = app ? app->GetGameScene() : nullptr;
  const SIZE size{width, 0};
  if (scene && scene->GetTableViewType() == kTableViewGdi) {
    const CRuntimeClass* gdi = GetGdiTableViewClass();
    if (!gdi || !OuterSplitter().CreateView(0, 0, gdi, size, context)) return FALSE;
    if (auto* view = dynamic_cast<CMJGameTableView*>(GetTablePane()))
      view->AttachScene(dynamic_cast<CMJGdiScene*>(scene), app->GetPlayerTable());
    return TRUE;
  }
  if (!OuterSplitter().CreateView(0, 0, RUNTIME_CLASS(CMJGameTableView2), size, context)) return FALSE;
  auto* view = dynamic_cast<CMJGameTableView2*>(GetTablePane());
  if (!view) return FALSE;
  if (!view->AttachGame(dynamic_cast<GameBase*>(scene))) OzlLog("main frame: the table scene cannot be attached");
  return TRUE;
}

BOOL CMainFrame::CreateRightPanes(CCreateContext* context) {
  CMJGameInfo* info = GetGameInfo();
  CSkinSplitterWnd& column = RightColumn();
  // The nested splitter must carry the id the outer one gives cell (0, 1); with another id the
  // outer splitter would not find it as its pane.
  if (!column.CreateStatic(&OuterSplitter(), kRightRows, 1, WS_CHILD | WS_VISIBLE,
                           UINT(OuterSplitter().IdFromRowCol(0, 1))))
    return FALSE;
  if (!column.CreateView(kOperateRow, 0, RUNTIME_CLASS(COperateView), SIZE{0, info->GetRowHeight()}, context))
    return FALSE;
  if (!column.CreateView(kAdvertRow, 0, RUNTIME_CLASS(CAdCombatInfoView), SIZE{0, kTallyRowHeight}, context))
    return FALSE;
  if (!column.CreateView(kPlayerRow, 0, GetPlayerViewClass(), SIZE{0, info->GetListHeight()}, context))
    return FALSE;
  // A splitter needs a window in every cell, so when the chosen chat class cannot be created
  // CMJChatView2 fills the row; the layout fails only if that fails too.
  if (column.CreateView(kChatRow, 0, GetChatViewClass(), SIZE{0, 0}, context)) return TRUE;
  OzlLog("main frame: the chat pane cannot be made; an empty pane stands in");
  if (CMJGameApp* app = MJApp()) app->SetChatMissing(1);
  return column.CreateView(kChatRow, 0, RUNTIME_CLASS(CMJChatView2), SIZE{0, 0}, context);
}

void CMainFrame::AddTallyHand(std::span<const uint8_t> hand_result) {
  if (m_pCombatInfoView) m_pCombatInfoView->SetRoundNo(hand_result);
}

// ---- Messages ----

LRESULT CMainFrame::OnGameReady(WPARAM, LPARAM) {
  // SendMessage returns once the pane has handled the message, so chat, players and table have had
  // their turn, in this order, before the advert address is posted and the unattended run is told.
  if (auto* chat = dynamic_cast<CWnd*>(GetChatView())) chat->SendMessage(WM_GAME_READY, 0, 0);
  if (auto* players = dynamic_cast<CWnd*>(GetPlayerView())) players->SendMessage(WM_GAME_READY, 0, 0);
  if (CWnd* table = GetTablePane()) table->SendMessage(WM_GAME_READY, 0, 0);
  CGameApp* app = App();
  if (m_pCombatInfoView && app) {
    // The pane reads the address from WPARAM after this method may have returned, so it is given a
    // copy that outlives the call.
    char* address = NewAdvertAddress(app->GetAdvertUrl());
    // The pane frees the copy; one that cannot be posted is freed here.
    if (!m_pCombatInfoView->PostMessage(WM_GAME_READY, reinterpret_cast<WPARAM>(address), 0))
      TakeAdvertAddress(WPARAM(address));
  }
  if (CQorvApp* qorv = QorvApp()) qorv->Unattended().OnTableEntered();
  return 0;
}

int CMainFrame::OwnExitRequests() {
  CQorvApp* app = QorvApp();
  return app ? app->GetOwnExitRequests() : 0;
}

int CMainFrame::ConfirmExit() {
  CQorvApp* app = QorvApp();
  if (!app) return TRUE;
  // A run that plays its hands alone has nobody to answer the request
  // dialog: it leaves as a forced exit. Taking screenshots alone is no
  // reason to skip the player's dialog.
  if (app->Unattended().IsPlayingAlone() && OwnExitRequests() < CExitRequestDlg::kMaxRequests) return TRUE;
  // Reached by a player's run, and also by one playing alone once its requests have come to
  // kMaxRequests.
  return app->RunExitCheck(this);
}

void CMainFrame::ShowExitVote(uint32_t requester_id, std::span<const char, kReasonBytes> reason) {
  if (CQorvApp* app = QorvApp()) app->ShowExitVote(this, requester_id, reason);
}

bool CMainFrame::IsExitVoteOpen(uint32_t requester_id) {
  CQorvApp* app = QorvApp();
  return app && app->IsExitVoteOpen(requester_id);
}

LRESULT CMainFrame::OnExitVoteAnswer(WPARAM requester_id, LPARAM agree) {
  if (CQorvApp* app = QorvApp()) ::AnswerExitVote(app->DialogSite(), DWORD(requester_id), agree ? 1 : 0);
  return 0;
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED) return;
  CMJGameApp* app = MJApp();
  auto* scene = app ? dynamic_cast<CQorvTableScene*>(app->GetGameScene()) : nullptr;
  if (scene && scene->IsResultDialogOpen()) scene->ShowResultDialogAgain();
}

void CMainFrame::OnDestroy() {
  // Cleared ahead of the base handler, so a hand that arrives during the teardown is dropped by
  // AddTallyHand and does not reach a pane about to go.
  m_pCombatInfoView = nullptr;
  // Votes still open go with the frame they answer to.
  if (CQorvApp* app = QorvApp()) app->CloseExitVotes();
  CMJGameFrameWnd::OnDestroy();
}

LRESULT CMainFrame::OnResultShown(WPARAM, LPARAM) {
  // Setting a running timer again restarts it: a second result 200 ms after the first moves the
  // step to 500 ms, and it runs once.
  SetTimer(kResultShownTimer, kResultShownMs, nullptr);
  return 0;
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id != kResultShownTimer) {
    CMJGameFrameWnd::OnTimer(id);
    return;
  }
  // A window timer repeats until killed. Killing it before the call keeps this to one step per
  // result, even if the call runs a message loop.
  KillTimer(kResultShownTimer);
  if (CQorvApp* app = QorvApp()) app->AfterHandResultShown();
}

int CMainFrame::GetTallyHandCount() const { return m_pCombatInfoView ? m_pCombatInfoView->GetHandCount() : 0; }
