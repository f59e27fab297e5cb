/*
 * Joins the table's parts: passes settings on to the seat painter, the scene and the game info,
 * opens and closes the main window, plays sounds and looks up players by chair. The parts are
 * fetched at each use and may be absent, in which case they are skipped. After a failed game
 * request CMJConnection calls OnNetworkFailure, which either fetches the table's state again and
 * rebuilds the display or ends the client. The stored view type decides which way that rebuild
 * goes.
 */
#include "mjtable/mj_game_app.h"

#include "framework/frame_link.h"
#include "framework/game_channel.h"
#include "framework/game_frame.h"
#include "framework/panes/game_doc.h"
#include "framework/panes/game_table_view.h"
#include "framework/sound_utils.h"
#include "mjtable/game_info.h"
#include "mjtable/scene_link.h"
#include "mjtable/seat_map.h"
#include "mjtable/seat_painter.h"
#include "platform/core/time.h"
#include "platform/gdi/screen.h"
#include "platform/win/message_box.h"

CMJGameApp::CMJGameApp(const char* game_code, int default_port, int major, int minor)
    : CGameApp(game_code, default_port, major, minor) {}

// The count is not kept here, so a part that does not exist yet misses it and needs another call
// later.
void CMJGameApp::SetPlayerCount(int count) {
  if (CMJSeatPainter* painter = GetPlayerTable()) painter->SetPlayerCount(count);
  if (CMJSceneLink* scene = GetGameScene()) scene->SetPlayerCount(count);
  if (CMJGameInfo* info = GetGameInfo()) info->SetPlayerCount(count);
}

void CMJGameApp::SetSeatCount(int count) {
  if (CMJSeatPainter* painter = GetPlayerTable()) painter->SetSeatCount(count);
  if (CMJSceneLink* scene = GetGameScene()) scene->SetSeatCount(count);
}

void CMJGameApp::SetTableMode(int mode) {
  if (CMJSeatPainter* painter = GetPlayerTable()) painter->SetTableMode(mode);
  if (CMJSceneLink* scene = GetGameScene()) scene->SetTableMode(mode);
  if (CMJGameInfo* info = GetGameInfo()) info->SetTableMode(mode);
}

// The scene is not told, as InitInstance takes the type from it. The copy kept here is what
// RebuildAfterFetch goes by.
void CMJGameApp::SetTableViewType(UINT type) {
  if (CMJSeatPainter* painter = GetPlayerTable()) painter->SetTableViewType(type);
  if (CMJGameInfo* info = GetGameInfo()) info->SetTableViewType(type);
  m_nTableViewType = type;
}

// Silence is checked only here; a direct call of PlaySoundResourceId plays regardless. The call
// below reaches that member, which tries the scene's library first.
void CMJGameApp::PlaySoundEffect(UINT resource_id, DWORD flags) {
  if (IsSilent()) return;
  // Started, never waited for: a sound that plays to its end on the
  // interface thread makes a flood of throws or results hold the window
  // for the sum of their sounds.
  PlaySoundResourceId(resource_id, flags | kSoundStartOnly | kSoundFromMemory | kSoundNoDefault);
}

BOOL CMJGameApp::InitInstance() {
  // Done before the base class starts up, so that code run from there already finds the view type
  // set.
  if (CMJSceneLink* scene = GetGameScene()) SetTableViewType(scene->GetTableViewType());
  return CGameApp::InitInstance();
}

const CRuntimeClass* CMJGameApp::GetMainFrameClass() { return RUNTIME_CLASS(CGameFrameWnd); }

BOOL CMJGameApp::CreateMainWindow() {
  // The template has to be added before OnFileNew, which opens the frame from it.
  AddDocTemplate(new CSingleDocTemplate(kMainTemplate, RUNTIME_CLASS(CGameDoc), GetMainFrameClass(),
                                        RUNTIME_CLASS(CGameView)));
  // The shell command is always a new document, shown maximised.
  m_nCmdShow = SW_SHOWMAXIMIZED;
  OnFileNew();
  // OnFileNew reports no result, so a missing window or handle is the sign that the frame did not
  // come up.
  if (!m_pMainWnd || !m_pMainWnd->GetSafeHwnd()) return FALSE;
  RegisterGameWindow(m_pMainWnd->GetSafeHwnd());
  ::SetWindowPos(m_pMainWnd->GetSafeHwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
  m_pMainWnd->UpdateWindow();
  m_pMainWnd->SetForegroundWindow();
  m_pMainWnd->SetWindowText(GetGameTitle());
  return TRUE;
}

// Null when there is no main window or when it does not implement CMJPanesLink, so callers test
// the result.
CMJPanesLink* CMJGameApp::GetPanes() { return dynamic_cast<CMJPanesLink*>(m_pMainWnd); }

// The flags matter only to the fallback, since the scene gets just the id. The :: on the last call
// selects the global function; without it this method would call itself endlessly whenever the
// scene declines.
void CMJGameApp::PlaySoundResourceId(UINT resource_id, DWORD flags) {
  // No effect is waited for: the interface goes on while it plays. The
  // scene's sound library plays it beside the voices; without the library
  // it is the one system sound.
  if (CMJSceneLink* scene = GetGameScene(); scene && scene->PlayEffectResource(resource_id)) return;
  ::PlaySoundResourceId(resource_id, flags | kSoundAsync);
}

// Gives 0 by 0 until the view has a window.
SIZE CMJGameApp::GetTableViewSize() {
  CGameTableView* view = GetTableView(this);
  if (!view || !view->GetSafeHwnd()) return {0, 0};
  RECT client{};
  view->GetClientRect(&client);
  return {client.right - client.left, client.bottom - client.top};
}

SIZE CMJGameApp::GetScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void CMJGameApp::NotifyHall() { NotifyHall(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr); }

void CMJGameApp::ShowMessageBox(const char* text) {
  ::MessageBox(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, text, GetGameTitle(), MB_OK);
}

void CMJGameApp::DestroyMainWindow() {
  if (m_pMainWnd) m_pMainWnd->DestroyWindow();
}

// Posted rather than sent, so the caller finishes its work before the message loop handles the
// close; DestroyMainWindow acts at once.
void CMJGameApp::PostCloseToMainWindow() {
  if (m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
}

void CMJGameApp::BringMainWindowToFront() {
  if (m_pMainWnd) m_pMainWnd->SetForegroundWindow();
}

int CMJGameApp::ConfirmBox(const CString& text, int seconds, int style) {
  return CountdownMessageBox(text, "确定", "取消", seconds, style);
}

// Runs on the thread whose request failed and holds it through up to kFetchTries attempts, with a
// pause after each failed one, the last included. The first successful fetch rebuilds the table
// and returns. Without a channel the pauses still pass before it gives up.
void CMJGameApp::OnNetworkFailure() {
  CGameFrameLink* frame = GetMainFrame();
  CGameChannel* channel = GetChannel();
  for (int attempt = 0; attempt < kFetchTries; ++attempt) {
    if (channel && channel->FetchStartRecord()) {
      RebuildAfterFetch();
      return;
    }
    PauseMs(kFetchPauseMs);
  }
  EndWith(hall_link::ClientExit::kServerLost);
  // The box only informs: its result is ignored, and the client closes whichever button is chosen.
  ConfirmBox("您的网络出现了异常，请重新登录大厅。", kConfirmSeconds, kConfirmStyle);
  if (frame) {
    CloseConnection();
    PostCloseToMainWindow();
  }
}

// Brings the display in line with the freshly fetched state. The table view is told the game is
// over first, in both drawing modes.
void CMJGameApp::RebuildAfterFetch() {
  CGameFrameLink* frame = GetMainFrame();
  if (frame)
    if (CGameTableViewLink* view = frame->GetTableView()) view->OnGameOver();
  CMJSceneLink* scene = GetGameScene();
  // In GDI mode the seats belong to the painter, so they are reset there and the panes repainted;
  // the scene is only asked to rebuild.
  if (m_nTableViewType == kTableViewGdi) {
    if (CMJSeatPainter* painter = GetPlayerTable()) painter->ResetAllSeats();
    if (scene) scene->RebuildTable();
    if (CMJPanesLink* panes = GetPanes()) panes->RepaintTable();
    return;
  }
  // The redraw comes last so that it shows the rebuilt table.
  if (scene) {
    scene->ResetTable();
    scene->RebuildTable();
    scene->RedrawPart(kRedrawAll);
  }
}

namespace {
// Checks the range before the chair is used as an index, so -1 or kMJChairCount gives null. It
// does not check that somebody sits there: a chair in range gives its record either way. The
// pointer leads into the table state and is not the caller's to free.
const PlayerRecord* SeatedPlayer(CGameAppServices& app, int chair) {
  if (chair < 0 || chair >= kMJChairCount) return nullptr;
  return &app.GetTableState().Player(chair);
}
}  // namespace

CString CMJGameApp::GetPlayerNameByChair(int chair) {
  const PlayerRecord* record = SeatedPlayer(*this, chair);
  return record ? record->Name() : CString();
}

// A player named A with nickname B gives "A[B]", without a nickname just "A"; a chair out of range
// gives an empty string.
CString CMJGameApp::GetPlayerLabelByChair(int chair) {
  const PlayerRecord* record = SeatedPlayer(*this, chair);
  if (!record) return CString();
  CString label;
  if (record->Nickname().GetLength() > 0)
    label.Format("%s[%s]", record->Name().GetString(), record->Nickname().GetString());
  else
    label = record->Name();
  return label;
}

// 0 stands for a chair out of range.
uint32_t CMJGameApp::GetUserIdByChair(int chair) {
  const PlayerRecord* record = SeatedPlayer(*this, chair);
  return record ? record->UserId() : 0;
}

// Looks the player up by user id, not by chair; an id without a record counts as not unwelcome.
BOOL CMJGameApp::IsUnwelcome(uint32_t user_id) {
  const PlayerRecord* record = FindUserRecord(user_id);
  return record && record->UnwelcomeMark() ? TRUE : FALSE;
}
