/*
 * Builds the table's main window and lets the router and the scene reach its panes. An outer
 * splitter holds the table on the left and a nested splitter on the right with the operate,
 * advert, player and chat rows. Pane sizes come from the game info, which must exist before the
 * window is made. Calls from outside look up the pane at that moment and do nothing if it is
 * absent or of another class. Layout keeps the right column at a fixed width and lets the table
 * take up the change in window size.
 */
#include "mjtable/panes/mj_frame_wnd.h"

#include <algorithm>

// The web control's headers come before the socket layer's names.
#include "framework/panes/advert_view.h"

#include "engine/core/game_base.h"
#include "framework/game_app.h"
#include "framework/panes/pane_messages.h"
#include "framework/skin_library.h"
#include "messaging/ozl_log.h"
#include "mjtable/game_info.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/panes/mj_chat_view.h"
#include "mjtable/panes/mj_operate_view.h"
#include "mjtable/panes/mj_player_view.h"
#include "mjtable/panes/mj_table_view2.h"
#include "mjtable/scene/gdi_table_view.h"
#include "platform/gdi/screen.h"

IMPLEMENT_DYNCREATE(CMJGameFrameWnd, CGameFrameWnd)

BEGIN_MESSAGE_MAP(CMJGameFrameWnd, CGameFrameWnd)
  ON_WM_CREATE()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(WM_GAME_READY, OnGameReady)
  ON_MESSAGE(WM_SHOW_PLAYER_DETAIL, OnShowPlayerDetail)
END_MESSAGE_MAP()

namespace {

constexpr char kVerticalBarName[] = "SplitterVerBK";
constexpr char kHorizontalBarName[] = "SplitterHorBK";

}  // namespace

CMJGameFrameWnd::CMJGameFrameWnd() = default;

CMJGameFrameWnd::~CMJGameFrameWnd() = default;

// Null if the application is not a mahjong one; the callers here test for it.
CMJGameApp* CMJGameFrameWnd::MJApp() { return dynamic_cast<CMJGameApp*>(App()); }

// ---- Panes ----

CWnd* CMJGameFrameWnd::GetTablePane() const {
  // Asks for a pane only once the splitter has its window, so lookups made while the frame is
  // still being created give null.
  return m_wndSplitter.GetSafeHwnd() ? m_wndSplitter.GetPane(0, 0) : nullptr;
}

// The framework's side of the pane, used to start and stop the tick.
CGameTableView* CMJGameFrameWnd::TableViewBase() const { return dynamic_cast<CGameTableView*>(GetTablePane()); }

// CMJTablePane is not a window class, so this casts across from the CWnd: a table view has to
// inherit from both to be found. One that does not gets no skin, tick restart or table entry from
// the frame.
CMJTablePane* CMJGameFrameWnd::MJTablePane() const { return dynamic_cast<CMJTablePane*>(GetTablePane()); }

CGameTableViewLink* CMJGameFrameWnd::GetTableView() { return dynamic_cast<CGameTableViewLink*>(GetTablePane()); }

CGameChatPane* CMJGameFrameWnd::GetChatView() {
  CMJGameApp* app = MJApp();
  if ((app && app->IsChatMissing()) || !m_wndRightColumn.GetSafeHwnd()) return nullptr;
  return dynamic_cast<CGameChatPane*>(m_wndRightColumn.GetPane(kChatRow, 0));
}

CMJGameChatView* CMJGameFrameWnd::GetMJChatView() { return dynamic_cast<CMJGameChatView*>(GetChatView()); }

CGamePlayerPane* CMJGameFrameWnd::GetPlayerView() {
  if (!m_wndRightColumn.GetSafeHwnd()) return nullptr;
  return dynamic_cast<CGamePlayerPane*>(m_wndRightColumn.GetPane(kPlayerRow, 0));
}

CMJGamePlayerView* CMJGameFrameWnd::GetMJPlayerView() { return dynamic_cast<CMJGamePlayerView*>(GetPlayerView()); }

CAdvertView* CMJGameFrameWnd::GetAdvertView() {
  if (!m_wndRightColumn.GetSafeHwnd()) return nullptr;
  return dynamic_cast<CAdvertView*>(m_wndRightColumn.GetPane(kAdvertRow, 0));
}

CMJOperateView* CMJGameFrameWnd::GetOperateView() {
  if (!m_wndRightColumn.GetSafeHwnd()) return nullptr;
  return dynamic_cast<CMJOperateView*>(m_wndRightColumn.GetPane(kOperateRow, 0));
}

CMJGameInfo* CMJGameFrameWnd::GetGameInfo() {
  CMJGameApp* app = MJApp();
  return app ? app->GetGameInfo() : nullptr;
}

const CRuntimeClass* CMJGameFrameWnd::GetChatViewClass() { return RUNTIME_CLASS(CMJGameChatView); }

const CRuntimeClass* CMJGameFrameWnd::GetPlayerViewClass() { return RUNTIME_CLASS(CMJGamePlayerView); }

// ---- Creation ----

int CMJGameFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CGameFrameWnd::OnCreate(cs) == -1) return -1;
  // The bar has to exist before the restored size is worked out below, because GetMinimumSize adds
  // its height when it is visible.
  if (!m_wndDialogBar.Create(this, kDialogBarTemplate, kDialogBarStyle, kDialogBarId)) return -1;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  // Shown maximised from the start, the frame has had no size of its own:
  // restored, it would stay as big as the screen, under the title bar.
  const RECT restored = DefaultRestoredRect();
  ::SetWindowPos(m_hWnd, nullptr, restored.left, restored.top, restored.right - restored.left,
                 restored.bottom - restored.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

BOOL CMJGameFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  CMJGameInfo* info = GetGameInfo();
  // Tested before any pane is made: CreateRightColumn uses the game info without a test of its
  // own.
  if (!info) {
    OzlLog("main frame: no game info to lay the panes out by");
    return FALSE;
  }
  // One row, two columns: the table goes in column 0, and the right column's splitter becomes the
  // child in column 1.
  if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  if (!CreateTablePane(context, info->GetPaneWidth())) return FALSE;
  if (!CreateRightColumn(context)) return FALSE;
  // Comes last, since it hands pictures to both splitters, the operate view and the table pane.
  ApplySkin();
  return TRUE;
}

// A derived frame can name its own view, or return null if it has none; asking for the GDI table
// then fails the creation with a log line.
const CRuntimeClass* CMJGameFrameWnd::GetGdiTableViewClass() { return RUNTIME_CLASS(CMJGameTableView); }

BOOL CMJGameFrameWnd::CreateTablePane(CCreateContext* context, int width) {
  CMJGameApp* app = MJApp();
  CMJSceneLink* scene = app ? app->GetGameScene() : nullptr;
  const SIZE size{width, 0};
  // The scene's own view type decides. Without a scene, or with any other type, the engine's view
  // below is made.
  if (scene && scene->GetTableViewType() == kTableViewGdi) {
    const CRuntimeClass* gdi = GetGdiTableViewClass();
    if (!gdi) OzlLog("main frame: no GDI table view in this program");
    if (!gdi || !m_wndSplitter.CreateView(0, 0, gdi, size, context)) return FALSE;
    // The view must exist before the scene and the painter can be attached. A class from
    // GetGdiTableViewClass that does not derive from CMJGameTableView is still shown, but gets
    // neither from here.
    if (auto* view = dynamic_cast<CMJGameTableView*>(GetTablePane()))
      view->AttachScene(dynamic_cast<CMJGdiScene*>(scene), app->GetPlayerTable());
    return TRUE;
  }
  if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CMJGameTableView2), size, context)) return FALSE;
  auto* view = dynamic_cast<CMJGameTableView2*>(GetTablePane());
  if (!view) return FALSE;
  // A pane without its scene stays empty; the table is not played then.
  if (!view->AttachGame(dynamic_cast<GameBase*>(scene))) OzlLog("main frame: the table scene cannot be attached");
  return TRUE;
}

BOOL CMJGameFrameWnd::CreateRightColumn(CCreateContext* context) {
  CMJGameInfo* info = GetGameInfo();
  // The nested splitter takes the child id the outer one reserves for row 0, column 1; the outer
  // splitter finds its panes by that id.
  if (!m_wndRightColumn.CreateStatic(&m_wndSplitter, kRightRows, 1, WS_CHILD | WS_VISIBLE,
                                     UINT(m_wndSplitter.IdFromRowCol(0, 1))))
    return FALSE;
  if (!m_wndRightColumn.CreateView(kOperateRow, 0, RUNTIME_CLASS(CMJOperateView), SIZE{0, info->GetRowHeight()},
                                   context))
    return FALSE;
  if (!m_wndRightColumn.CreateView(kAdvertRow, 0, RUNTIME_CLASS(CAdvertView), SIZE{0, info->GetPaneHeight()},
                                   context))
    return FALSE;
  if (!m_wndRightColumn.CreateView(kPlayerRow, 0, GetPlayerViewClass(), SIZE{0, info->GetListHeight()}, context))
    return FALSE;
  if (m_wndRightColumn.CreateView(kChatRow, 0, GetChatViewClass(), SIZE{0, 0}, context)) return TRUE;
  OzlLog("main frame: the chat pane cannot be made; an empty pane stands in");
  if (CMJGameApp* app = MJApp()) app->SetChatMissing(1);
  return m_wndRightColumn.CreateView(kChatRow, 0, RUNTIME_CLASS(CMJChatView2), SIZE{0, 0}, context);
}

void CMJGameFrameWnd::RecalcLayout(BOOL notify) {
  CMJGameInfo* info = GetGameInfo();
  CMJGameApp* app = MJApp();
  if (m_wndSplitter.GetSafeHwnd() && info && app) {
    // The column's share of a whole screen: the screen width less the
    // table's, gap and borders included.
    const int right = int(app->GetScreenSize().cx) - info->GetPaneWidth();
    CRect client;
    GetClientRect(&client);
    int ideal = 0, min = 0;
    m_wndSplitter.GetColumnInfo(0, ideal, min);
    // Below the right column's width the difference turns negative, so it is held at 0. The
    // column's minimum is passed back as it was read.
    m_wndSplitter.SetColumnInfo(0, std::max(0, client.Width() - right), min);
  }
  // The base class does the actual layout, so the new column width has to be set before this call.
  CGameFrameWnd::RecalcLayout(notify);
}

SIZE CMJGameFrameWnd::GetMinimumSize() {
  CMJGameInfo* info = GetGameInfo();
  CMJGameApp* app = MJApp();
  // Zero sets no limit of its own: OnGetMinMaxInfo takes the larger value and so keeps what the
  // framework gave.
  if (!info || !app) return SIZE{0, 0};
  const SIZE table = info->GetMinTableSize();
  const int right = int(app->GetScreenSize().cx) - info->GetPaneWidth();
  // The bar's own flag: it shows whenever the frame does.
  const int bar = m_wndDialogBar.GetSafeHwnd() && (m_wndDialogBar.GetStyle() & WS_VISIBLE)
                      ? int(m_wndDialogBar.CalcFixedLayout().cy)
                      : 0;
  // The splitter's border runs round the table: one pixel on each side.
  constexpr int kBorders = 2;
  const SIZE room = ClientRoom();
  // The smallest table plus the right column, and in height the bar and the borders, but no more
  // than the work area can hold. On a small screen the window can therefore still be fitted in, at
  // the cost of the table's minimum.
  return SIZE{std::min<LONG>(table.cx + right, room.cx), std::min<LONG>(table.cy + bar + kBorders, room.cy)};
}

SIZE CMJGameFrameWnd::ClientRoom() {
  // The window manager's frame (title bar and borders) goes round the
  // client area, and all of it stays in the work area.
  RECT work{};
  // Should the call fail, the rectangle stays zero and the result is 1 x 1, because both sides are
  // held at 1 or more.
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const int frame_x = 2 * GetSystemMetrics(SM_CXFRAME);
  const int frame_y = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
  // Example: a work area of 1024 x 738 with a caption of 23 and frames of 4 leaves 1024 - 8 = 1016
  // by 738 - 23 - 8 = 707.
  return SIZE{std::max<LONG>(1, work.right - work.left - frame_x), std::max<LONG>(1, work.bottom - work.top - frame_y)};
}

RECT CMJGameFrameWnd::DefaultRestoredRect() {
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const SIZE least = GetMinimumSize(), room = ClientRoom();
  const LONG work_width = work.right - work.left, work_height = work.bottom - work.top;
  // Three quarters of the work area, raised to the minimum and capped at the room, then centred.
  // With a work area of 1000 x 800 at 0,0, a minimum of 600 x 650 and enough room, the width is
  // 750 and the height 650, as 600 would be too low; the corner lands at 125,75.
  const LONG width = std::min(std::max<LONG>(least.cx, work_width * 3 / 4), room.cx);
  const LONG height = std::min(std::max<LONG>(least.cy, work_height * 3 / 4), room.cy);
  const LONG left = work.left + (work_width - width) / 2, top = work.top + (work_height - height) / 2;
  return RECT{left, top, left + width, top + height};
}

void CMJGameFrameWnd::OnGetMinMaxInfo(MINMAXINFO* limits) {
  CGameFrameWnd::OnGetMinMaxInfo(limits);
  // Windows can ask for these limits before WM_CREATE, so GetMinimumSize has to cope with a dialog
  // bar that has no window yet.
  const SIZE least = GetMinimumSize();
  // The framework's limits are raised where the table needs more, and not lowered.
  limits->ptMinTrackSize.x = std::max<LONG>(limits->ptMinTrackSize.x, least.cx);
  limits->ptMinTrackSize.y = std::max<LONG>(limits->ptMinTrackSize.y, least.cy);
}

void CMJGameFrameWnd::ApplySkin() {
  CSkinLibrary& skins = CSkinLibrary::Instance();
  // The members own the bar pictures. Replacing them here means both splitters must be given the
  // new ones straight away, which the loop does.
  m_verticalBar.Reset(skins.GetBitmapRes(kVerticalBarName));
  m_horizontalBar.Reset(skins.GetBitmapRes(kHorizontalBarName));
  for (CSkinSplitterWnd* splitter : {&m_wndSplitter, &m_wndRightColumn}) {
    splitter->SetDrawMode(kSplitterDrawMode);
    splitter->SetBarBitmaps(m_verticalBar.Get(), m_horizontalBar.Get());
    // A splitter without a window still receives its pictures, but there is nothing to repaint
    // yet.
    if (splitter->GetSafeHwnd()) splitter->Invalidate(FALSE);
  }
  if (CMJOperateView* operate = GetOperateView()) operate->LoadSkin();
  // The table pane reloads the scene's and the seat painter's pictures, so one call here renews
  // the whole window's skin.
  if (CMJTablePane* table = MJTablePane()) table->ReloadSkin();
}

// ---- Messages ----

LRESULT CMJGameFrameWnd::OnGameReady(WPARAM, LPARAM) {
  // Sent, not posted: chat, players and table have each handled the message, in this order, before
  // the next step. The chat is known here by its pane interface, hence the cast back to a window.
  if (auto* chat = dynamic_cast<CWnd*>(GetChatView())) chat->SendMessage(WM_GAME_READY, 0, 0);
  if (auto* players = dynamic_cast<CWnd*>(GetPlayerView())) players->SendMessage(WM_GAME_READY, 0, 0);
  if (CWnd* table = GetTablePane()) table->SendMessage(WM_GAME_READY, 0, 0);
  CAdvertView* advert = GetAdvertView();
  CGameApp* app = App();
  if (advert && app) {
    // The advert pane gets its message by post, after this method may have returned, so it needs
    // its own copy of the address. Ownership travels with the message.
    char* address = NewAdvertAddress(app->GetAdvertUrl());
    // The pane frees the copy; one that cannot be posted is freed here.
    if (!advert->PostMessage(WM_GAME_READY, reinterpret_cast<WPARAM>(address), 0)) TakeAdvertAddress(WPARAM(address));
  }
  return 0;
}

LRESULT CMJGameFrameWnd::OnShowPlayerDetail(WPARAM record, LPARAM length) {
  CMJGameApp* app = MJApp();
  if (!app) return 0;
  // The WPARAM carries a pointer and the LPARAM its length in bytes. A longer record is accepted,
  // but only the first kSize bytes are copied.
  if (!record || length < LPARAM(PlayerRecord::kSize)) {
    OzlLog("player detail of %ld bytes refused", long(length));
    return 0;
  }
  PlayerRecord player;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  // The player is copied into a local record, so ShowPlayerDetail does not work on the sender's
  // buffer.
  std::copy_n(bytes, PlayerRecord::kSize, player.bytes().begin());
  app->ShowPlayerDetail(player);
  return 0;
}

// ---- The panes as the router and the scene see them ----

void CMJGameFrameWnd::ShowRoundHeader() {
  // Without a mahjong chat pane the line is dropped, as in the other chat calls below.
  if (CMJGameChatView* chat = GetMJChatView()) chat->ShowRoundHeader();
}

void CMJGameFrameWnd::ShowHandResultText(std::span<const uint8_t> body) {
  if (CMJGameChatView* chat = GetMJChatView()) chat->ShowHandResultText(body);
}

void CMJGameFrameWnd::ShowPlayerStarted(std::span<const uint8_t> body) {
  if (CMJGameChatView* chat = GetMJChatView()) chat->ShowPlayerStarted(body);
}

void CMJGameFrameWnd::ShowSeeHandAnswer(std::span<const uint8_t> body) {
  if (CMJGameChatView* chat = GetMJChatView()) chat->ShowSeeHandAnswer(body);
}

void CMJGameFrameWnd::UpdateResults(std::span<const uint8_t> body) {
  if (CMJGamePlayerView* players = GetMJPlayerView()) players->UpdateResults(body);
}

void CMJGameFrameWnd::ShowPlayerCard(uint32_t user_id) {
  // The request appears in the player pane, not in a window of its own.
  if (CMJGamePlayerView* players = GetMJPlayerView()) players->ShowSeeHandRequest(user_id);
}

void CMJGameFrameWnd::StartTickTimer() {
  // Starting and stopping belong to the framework's table view; the restart below is the mahjong
  // pane's own operation and goes through CMJTablePane.
  if (CGameTableView* view = TableViewBase()) view->StartTickTimer();
}

void CMJGameFrameWnd::StopTickTimer() {
  if (CGameTableView* view = TableViewBase()) view->StopTickTimer();
}

void CMJGameFrameWnd::RestartTickTimer() {
  if (CMJTablePane* view = MJTablePane()) view->RestartTickTimer();
}

void CMJGameFrameWnd::EnterTable() {
  if (CMJTablePane* view = MJTablePane()) view->EnterTable();
}

void CMJGameFrameWnd::RepaintTable() {
  if (CWnd* view = GetTablePane()) {
    view->Invalidate(FALSE);
    // Paints at once instead of waiting for the next WM_PAINT from the message loop, so the table
    // is up to date when this returns. The FALSE above leaves out erasing the background.
    view->UpdateWindow();
  }
}
