/*
 * Runs the main window of a game table. The hall talks to it through WM_COPYDATA, the server
 * through WM_OZL_MESSAGE, and the rest runs on timers and messages the window posts to itself.
 * Table info from the hall starts the chain: OnTableInfoReady posts WM_ENTER_GAME, and OnEnterGame
 * enters and then starts the pulse. A lost server, a refused entry, a player who left and a lost
 * window lead to WM_CLOSE, where OnClose reports the leave, tells the hall and stops the
 * communication thread. Notices are fetched on worker threads that share a NoticeJob with the
 * frame.
 */
#include "framework/path_utils.h"
#include "framework/game_frame.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "framework/comm_thread.h"
#include "framework/comm_wait_dlg.h"
#include "framework/game_app.h"
#include "framework/game_channel.h"
#include "framework/game_skin.h"
#include "framework/notify_sink.h"
#include "framework/skin_library.h"
#include "messaging/msg_record.h"
#include "messaging/ozl_log.h"
#include "messaging/text_path.h"
#include "platform/afx/wait_cursor.h"
#include "platform/core/file_writes.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/process.h"
#include "platform/core/shell_execute.h"
#include "platform/core/time.h"
#include "platform/gdi/screen.h"
#include "platform/web/internet_session.h"

IMPLEMENT_DYNCREATE(CGameFrameWnd)

BEGIN_MESSAGE_MAP(CGameFrameWnd, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_COPYDATA()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_NCDESTROY()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_WINDOW_LOST, OnWindowLost)
  ON_MESSAGE(WM_TABLE_INFO_READY, OnTableInfoReady)
  ON_MESSAGE(WM_ENTER_GAME, OnEnterGame)
  ON_MESSAGE(WM_OZL_MESSAGE, OnServerMessage)
  ON_MESSAGE(WM_SKIN_MENU, OnShowSkinMenu)
  ON_MESSAGE(WM_SKIN_SELECTED, OnSkinChange)
  ON_MESSAGE(WM_NOTICE_READY, OnNoticeReady)
  ON_MESSAGE(WM_URL_OPENED, OnUrlOpened)
END_MESSAGE_MAP()

namespace {

constexpr char kTextLostInGame[] = "断线了！请尽快重入房间续玩。\r\n您的位置【%s_%s】。";
constexpr char kTextLost[] = "与服务器连接断开。";
constexpr char kTextPlayerLeft[] = "%s已经退出,游戏结束。";
constexpr char kTextKeepPlaying[] =
    "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
constexpr char kTextConfirmLeave[] = "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";
constexpr char kOk[] = "确定";
constexpr char kCancel[] = "取消";
constexpr int kNoIcon = 0xFF;  // no icon, the box may be cancelled
// 0x20 (MB_ICONQUESTION) plus 0x01 (MB_OKCANCEL).
constexpr int kIconQuestionOkCancel = 0x21;
// A page the browser could not take, told in the chat.
constexpr COLORREF kUrlNoticeColour = 0xFF0000;
// This text and the next two take the same arguments in the same order, colour then address,
// because OnUrlOpened picks one and formats it with a single call.
constexpr char kTextNoBrowser[] = "<c=255>[系统]：<c=%d>无法打开%s：本机没有可以打开网页的程序\r\n";
constexpr char kTextBrowserFailed[] = "<c=255>[系统]：<c=%d>无法打开%s：打开网页的程序出错\r\n";
constexpr char kTextUrlNotOpened[] = "<c=255>[系统]：<c=%d>无法打开%s\r\n";
constexpr char kNoticeMark[] = "<notify>";
// The zero byte is not counted: 9 - 1 = 8.
constexpr size_t kNoticeMarkLength = sizeof kNoticeMark - 1;
// A notice is a chat line or two; a longer page is cut here.
constexpr size_t kMaxNoticeBytes = 64 * 1024;


// Fewer than 8 bytes never match; case is ignored, so <NOTIFY> matches too.
bool StartsWithNoticeMark(const char* bytes, size_t n) {
  return n >= kNoticeMarkLength && CString(bytes, int(kNoticeMarkLength)).CompareNoCase(kNoticeMark) == 0;
}

}  // namespace

CGameFrameWnd::CGameFrameWnd() = default;

CGameFrameWnd::~CGameFrameWnd() = default;

CGameApp* CGameFrameWnd::App() { return GetGameApp(); }

BOOL CGameFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Without this style the framework does not add the document's title to the caption.
  cs.style &= ~FWS_ADDTOTITLE;
  return TRUE;
}

void CGameFrameWnd::ActivateFrame(int show) {
  SetMenu(nullptr);
  CFrameWnd::ActivateFrame(show);
}

int CGameFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  // Skinning and the timer both need the window handle, so they follow the base class's OnCreate.
  CSkinLibrary::Instance().SkinWindow(m_hWnd, kSkinPaintOptions);
  m_nHallAliveTimer = SetTimer(kHallAliveTimer, kHallAliveMs, nullptr);
  return 0;
}

// Zeroing the id makes a second call harmless and lets a caller restart a timer without knowing
// whether it runs.
void CGameFrameWnd::KillFrameTimer(UINT_PTR& id) {
  if (id) KillTimer(id);
  id = 0;
}

void CGameFrameWnd::OnDestroy() {
  // The timers go before the job list is emptied, so no later tick starts another download. The
  // null handle stored in each job below is also what the download's cancel check looks for.
  KillFrameTimer(m_nHallAliveTimer);
  KillFrameTimer(m_nNoticeTimer);
  KillFrameTimer(m_nCloseTimer);
  KillFrameTimer(m_nPulseTimer);
  CSkinLibrary::Instance().StopSkinWindow(m_hWnd);
  // A download still running keeps its job alive and finds no window.
  for (const auto& job : m_notices) job->hWnd.store(nullptr);
  m_notices.clear();
  CFrameWnd::OnDestroy();
}

void CGameFrameWnd::OnNcDestroy() {
  // Server messages still queued for this window go with it, unread: their
  // payloads are freed here. Once the window is gone a post to it fails,
  // and the communication thread frees the message itself.
  MSG msg;
  while (::PeekMessage(&msg, m_hWnd, WM_OZL_MESSAGE, WM_OZL_MESSAGE, PM_REMOVE)) FreeServerMessage(msg.wParam, msg.lParam);
  CFrameWnd::OnNcDestroy();
}

// ---- The hall ----

BOOL CGameFrameWnd::OnCopyData(CWnd* from, COPYDATASTRUCT* data) {
  // A null pointer is accepted only with a size of 0, which makes an empty span.
  if (data && (data->lpData || !data->cbData)) {
    OnHallMessage(data->dwData,
                  std::span<const uint8_t>(static_cast<const uint8_t*>(data->lpData), data->cbData));
  }
  return CFrameWnd::OnCopyData(from, data);
}

void CGameFrameWnd::OnHallMessage(ULONG_PTR kind, std::span<const uint8_t> payload) {
  // The kind is cut to 32 bits for the lookup, so a wider value could pass as a known one, such as
  // 0x100000000 plus a valid kind; the second test refuses it.
  if (!hall_link::IsEncipheredKind(uint32_t(kind)) || kind > UINT32_MAX) return;
  std::vector<uint8_t> plain = hall_link::DecipherHallPayload(payload);
  CGameApp* app = App();
  if (!app) return;
  switch (kind) {
    case hall_link::kHallTableInfo:
      // Posted, not handled here: the sender of WM_COPYDATA is blocked until this handler returns,
      // and entering the game can take long.
      if (app->SetTableInfo(plain) == 1) PostMessage(WM_TABLE_INFO_READY, 0, 0);
      break;
    case hall_link::kHallWatcherJoined: OnWatcherJoined(plain); break;
    case hall_link::kHallPlayerLeft: OnHallPlayerLeft(plain); break;
    case hall_link::kHallPlayerDetail:
      // Sent, not posted, because the pointer leads into plain, which is gone when this function
      // returns.
      SendMessage(WM_SHOW_PLAYER_DETAIL, reinterpret_cast<WPARAM>(plain.data()), LPARAM(plain.size()));
      break;
  }
}

void CGameFrameWnd::OnWatcherJoined(std::span<const uint8_t> record) {
  // A longer record is accepted, but only its first kSize bytes are copied into the slot.
  if (record.size() < PlayerRecord::kSize) {
    OzlLog("watcher record of %zu bytes refused", record.size());
    return;
  }
  TableState& table = App()->GetTableState();
  for (int slot = 0; slot < TableState::kWatcherSlots; ++slot) {
    PlayerRecord& watcher = table.Watcher(slot);
    // A user id of 0 marks a free slot; the first one found is filled before the panes are told,
    // so they are given the stored record.
    if (watcher.UserId() != 0) continue;
    std::copy_n(record.begin(), PlayerRecord::kSize, watcher.bytes().begin());
    if (CGamePlayerPane* players = GetPlayerView()) players->AddWatcher(watcher);
    if (CGameChatPane* chat = GetChatView()) chat->ShowWatcherEnter(watcher);
    return;
  }
  OzlLog("watcher %u dropped: every watcher slot is taken", LoadLe32(record.data()));
}

void CGameFrameWnd::OnHallPlayerLeft(std::span<const uint8_t> payload) {
  std::string error;
  std::optional<hall_link::PlayerLeftRecord> left = hall_link::PlayerLeftRecord::Parse(payload, &error);
  if (!left) {
    OzlLog("player-left message refused: %s", error.c_str());
    return;
  }
  CGameApp* app = App();
  // Only a message for the table open here and from this program's own hall window counts. The
  // handle is compared by its low 32 bits, which are all that matter in a window handle even in a
  // 64-bit process.
  if (!m_bTableOpen || uint32_t(left->tableNo) != app->GetTableNo() ||
      left->hallWindow != uint32_t(uintptr_t(app->GetHallWnd())))
    return;
  // A watcher does not report the leave; a player reports it with the id and chair of the one who
  // left, not his own.
  if (!app->IsWatching())
    if (CGameChannel* channel = app->GetChannel()) channel->ReportLeave(left->userId, left->chair);
  if (CGameTableViewLink* view = GetTableView()) view->OnGameOver();
  OnPlayerLeft(*left);
}

void CGameFrameWnd::OnPlayerLeft(const hall_link::PlayerLeftRecord& left) {
  CString text;
  text.Format(kTextPlayerLeft, App()->GetTableState().GetPlayerLabelByChair(left.chair).GetString());
  App()->ShowWaitTextFor(text, kPlayerLeftSeconds);
  // Leaves the text readable for a while: OnTimer turns this timer into a single WM_CLOSE.
  m_nCloseTimer = SetTimer(kCloseTimer, kCloseMs, nullptr);
}

// ---- Timers ----

void CGameFrameWnd::OnTimer(UINT_PTR id) {
  switch (id) {
    case kHallAliveTimer: {
      HWND hall = App() ? App()->GetHallWnd() : nullptr;
      // The program does not outlive its hall. Quitting ends the message loop without a WM_CLOSE,
      // so the player is not asked.
      if (!hall || !::IsWindow(hall)) PostQuitMessage(0);
      return;
    }
    case kNoticeTimer: StartNoticeDownload(); return;
    case kCloseTimer:
      // Windows timers repeat until killed, so this one is stopped at its first tick.
      KillFrameTimer(m_nCloseTimer);
      if (m_bTableOpen && AfxGetMainWnd()) PostMessage(WM_CLOSE, 0, 0);
      return;
    case kSkinTimer:
      // Also fires once per choice; its id is not kept in a member, so it is killed by its
      // constant.
      KillTimer(kSkinTimer);
      if (CGameSkin* skin = App()->GetSkin()) ApplySkinPath(skin->GetPendingPath());
      return;
    case kPulseTimer:
      if (CGameChannel* channel = App()->GetChannel()) channel->SendPulse();
      return;
    default: Default(); return;
  }
}

// A running pulse is replaced, not doubled. An interval of 20 seconds becomes 20000 ms.
void CGameFrameWnd::StartPulseTimer(int seconds) {
  KillFrameTimer(m_nPulseTimer);
  m_nPulseTimer = SetTimer(kPulseTimer, UINT(seconds) * 1000, nullptr);
}

// ---- Entering the game ----

LRESULT CGameFrameWnd::OnTableInfoReady(WPARAM, LPARAM) {
  CGameApp* app = App();
  // The old timer goes first, so table info that comes again leaves one notice timer, or none when
  // the new interval is 0.
  KillFrameTimer(m_nNoticeTimer);
  // An interval of 0 means no periodic notices, not a download on every tick.
  if (uint32_t seconds = app->GetTableState().Room().NoticeInterval())
    m_nNoticeTimer = SetTimer(kNoticeTimer, std::min<uint32_t>(seconds, kMaxNoticeSeconds) * 1000, nullptr);
  app->LoadPortraitImages();
  PostMessage(WM_ENTER_GAME, 0, 0);
  return 0;
}

LRESULT CGameFrameWnd::OnEnterGame(WPARAM, LPARAM) {
  CGameApp* app = App();
  CGameChannel* channel = app->GetChannel();
  CString text;
  if (!channel || !channel->EnterGame(text)) {
    // The hall learns which kind of failure it was: no answer to the last request counts as a lost
    // server, while an answered refusal, or having no channel at all, counts as refused.
    app->EndWith(channel && !channel->LastRequestAnswered() ? hall_link::ClientExit::kServerLost
                                                            : hall_link::ClientExit::kServerRefused);
    app->ShowWaitText(text, TRUE);
    app->PauseMs(kEnterFailPauseMs);
    PostMessage(WM_CLOSE, 0, 0);
    return 0;
  }
  // Sent, so the game has handled it before the first pulse can go out.
  SendMessage(WM_GAME_READY, 0, 0);
  StartDefaultPulse();
  return 1;
}

// ---- The server ----

LRESULT CGameFrameWnd::OnServerMessage(WPARAM context, LPARAM record) {
  // The window owns both pointers from here on. No path returns before FreeServerMessage, so a
  // message that is ignored is freed as well.
  const auto* ctx = reinterpret_cast<const OzlMsgContext*>(context);
  auto* rec = reinterpret_cast<OzlMsgRecord*>(record);
  CGameApp* app = App();
  CGameChannel* channel = app ? app->GetChannel() : nullptr;
  // A message still queued from an earlier connection carries another id and is dropped.
  if (ctx && rec && channel && ctx->dwConnectionId == channel->GetConnectionId()) {
    DWORD code = rec->GetCode();
    // Codes 1 and 2 end the connection here and never reach the notify sink.
    if (code == 1 || code == 2) {
      OnServerLost();
    } else if (CGameNotifySink* sink = app->GetNotifySink()) {
      // A null body or a length of 0 or less reaches the sink as an empty span. The bytes are
      // freed after Dispatch, so a handler must copy what it wants to keep.
      size_t length = rec->pBody && rec->nBodyLen > 0 ? size_t(rec->nBodyLen) : 0;
      sink->Dispatch(code, std::span<const uint8_t>(rec->pBody, length));
    }
  }
  FreeServerMessage(context, record);
  return 0;
}

void CGameFrameWnd::OnServerLost() {
  CGameApp* app = App();
  // Read before the connection is closed, because both the stored flag and the choice of text
  // depend on the state at the moment of the loss.
  UINT_PTR playing = app->IsGamePlaying();
  app->SetLostWhilePlaying(playing);
  app->EndWith(hall_link::ClientExit::kServerLost);
  app->CloseConnection();
  CString text;
  if (playing && !app->IsWatching())
    text.Format(kTextLostInGame, app->GetTableState().GetAreaName().GetString(),
                app->GetTableState().GetRoomName().GetString());
  else
    text = kTextLost;
  OzlLog("%s", text.GetString());
  if (CGameTableViewLink* view = GetTableView()) view->OnGameOver();
  // The answer is ignored: whichever button is pressed, the window closes afterwards.
  app->CountdownMessageBox(text, kOk, kCancel, kLostBoxSeconds, MB_ICONERROR);
  // Checked after the box, since the main window may have gone while it stood.
  if (AfxGetMainWnd()) PostMessage(WM_CLOSE, 0, 0);
}

// ---- Leaving ----

int CGameFrameWnd::ConfirmExit() {
  CGameApp* app = App();
  // In such a room the player is only told to play on, and the result is 0 whatever he presses.
  if (app->GetTableState().GetRoomFlags() & RoomRecord::kFreeExitRefused) {
    app->CountdownMessageBox(kTextKeepPlaying, kOk, kCancel, kConfirmSeconds, kNoIcon);
    return 0;
  }
  // Only IDCANCEL keeps him in the game; any other result counts as leaving.
  return app->CountdownMessageBox(kTextConfirmLeave, kOk, kCancel, kConfirmSeconds, kIconQuestionOkCancel) ==
                 IDCANCEL
             ? 0
             : 1;
}

void CGameFrameWnd::OnClose() {
  CGameApp* app = App();
  CGameChannel* channel = app ? app->GetChannel() : nullptr;
  // A close while the question stands is the same close.
  if (m_bAsking) return;
  if (app && channel) {
    // A watcher, or a player with no game running, leaves without a question.
    if (!app->IsWatching() && channel->IsGameRunning() && !m_bWindowLost) {
      // The box handles messages while it stands, so another WM_CLOSE can arrive in OnClose; the
      // flag makes that one return at once.
      m_bAsking = true;
      const int leave = ConfirmExit();
      m_bAsking = false;
      // The window lost while the question stood takes the player away.
      if (!leave && !m_bWindowLost) return;
    }
    // Comes before StopCommThread, while the channel can still be used, and the base class
    // destroys the window last.
    channel->ReportLeave(app->GetMyUserId(), app->GetMyChair());
  }
  if (app) {
    app->NotifyHall(m_hWnd);
    app->StopCommThread();
  }
  CFrameWnd::OnClose();
}

// The display could not show the window again after another program took
// it away: the program leaves as its close would, without asking, as the
// player could neither see nor answer the question, nor see the hand he
// would play on in.
LRESULT CGameFrameWnd::OnWindowLost(WPARAM, LPARAM) {
  // Set first, because OnClose reads it twice: to skip the question, and to ignore the answer to
  // one already standing.
  m_bWindowLost = true;
  if (!m_bAsking) {
    SendMessage(WM_CLOSE);
    return 0;
  }
  // The question standing goes; the close it holds up goes on.
  for (HWND t = ::GetTopWindow(nullptr); t; t = ::GetWindow(t, GW_HWNDNEXT))
    if (::GetWindow(t, GW_OWNER) == m_hWnd && ::IsWindowEnabled(t)) ::PostMessage(t, WM_CLOSE, 0, 0);
  return 0;
}

// ---- Skins ----

LRESULT CGameFrameWnd::OnShowSkinMenu(WPARAM rect, LPARAM) {
  CGameSkin* skin = App() ? App()->GetSkin() : nullptr;
  // Four LONGs laid out like a RECT, so index 3 is the bottom edge. It is relative to the frame: a
  // bottom of 30 in a frame whose top is at 100 puts the menu at y = 130.
  const auto* button = reinterpret_cast<const LONG*>(rect);
  if (!skin || !button) return 1;
  CRect frame;
  GetWindowRect(&frame);
  // Keeps the menu on the screen when the frame reaches past its right edge: 1300 on a screen 1280
  // wide becomes 1280.
  int x = std::min<int>(frame.right, GetSystemMetrics(SM_CXSCREEN));
  int y = int(button[3] + frame.top);
  UINT command = skin->BuildSkinMenu(x, y, GetDialogBar());
  if (command > 0) PostMessage(WM_SKIN_SELECTED, command, 0);
  return 1;
}

LRESULT CGameFrameWnd::OnSkinChange(WPARAM command, LPARAM) {
  CWaitCursor wait;
  CGameApp* app = App();
  CGameSkin* skin = app ? app->GetSkin() : nullptr;
  if (!skin) return 0;
  if (command == ID_SKIN_MORE) {
    app->OpenUrl(app->GetSkinBaseUrl());
    return 0;
  }
  if (command < ID_SKIN_FIRST || command > ID_SKIN_LAST) return 0;
  // The list is keyed by the distance from ID_SKIN_FIRST, so ID_SKIN_FIRST + 2 looks up key 2. A
  // key that is missing changes nothing.
  auto found = skin->GetSkinList().find(int(command - ID_SKIN_FIRST));
  if (found == skin->GetSkinList().end()) return 0;
  const CString& path = found->second;
  if (!IsExistingFile(path) || skin->IsCurrentSkin(path)) return 0;
  // The change itself waits for the timer, so the window is minimised before the skin is swapped;
  // ApplySkinPath restores it.
  ShowWindow(SW_MINIMIZE);
  skin->SetPendingPath(path);
  SetTimer(kSkinTimer, 1, nullptr);
  return 0;
}

void CGameFrameWnd::ApplySkinPath(const char* path) {
  CGameApp* app = App();
  if (CGameSkin* skin = app->GetSkin()) skin->SaveSkinPath(path);
  // The wait dialog lives on the communication thread; it takes the copy.
  if (HWND wait = app->GetWaitWindow()) {
    char* copy = new char[CCommWaitDlg::kSkinPathBytes]();
    // The buffer starts zeroed and its last byte is kept out of the copy, so the path stays
    // terminated even when cut.
    OzlStrCopy(copy, path, int(CCommWaitDlg::kSkinPathBytes - 1));
    // A window gone before the send took nothing.
    if (!::SendMessage(wait, WM_SKIN_SELECTED, reinterpret_cast<WPARAM>(copy), 0)) delete[] copy;
  }
  CSkinLibrary::Instance().ChangeSkin(path, 1);
  // A failure is only logged, because the window is still minimised and has to be restored below.
  try {
    ApplySkin();
  } catch (...) {
    OzlLog("applying the skin %s failed", path);
  }
  ShowWindow(SW_RESTORE);
  CRect window;
  GetWindowRect(&window);
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(window.Width(), window.Height()));
}

// ---- Notices ----

void CGameFrameWnd::StartNoticeDownload() {
  // One download at a time: a tick while one still runs (a slow host, a
  // short interval) starts none, so threads and sockets cannot pile up.
  if (std::any_of(m_notices.begin(), m_notices.end(), [](const auto& job) { return !job->bFinished.load(); })) {
    // Logged once for a run of skipped ticks; the flag is cleared when a download starts again.
    if (!m_bNoticeSkipped) OzlLog("notice download not started: the last one is still running");
    m_bNoticeSkipped = true;
    return;
  }
  m_bNoticeSkipped = false;
  CGameApp* app = App();
  auto job = std::make_shared<NoticeJob>();
  job->hWnd.store(m_hWnd);
  OzlStrCopy(job->szHost, app->GetTableState().GetNoticeHost(), int(NoticeJob::kHostBytes - 1));
  // Game id 12 gives /notify/game/12.txt. With notice key 7 and process 500, the first job's temp
  // file is named 7_12_500_0.txt.
  snprintf(job->szPath, sizeof job->szPath, "/notify/game/%u.txt", app->GetGameId());
  // The temp folder is the program folder's, which every copy of the
  // program shares: the process and the job keep two downloads' files apart.
  snprintf(job->szTempFile, sizeof job->szTempFile, "%s%u_%u_%u_%zu.txt", app->GetTempDir().GetString(),
           app->GetTableState().GetNoticeKey(), app->GetGameId(), unsigned(GetCurrentProcessId()),
           m_nNoticeJobs++);
  // Listed before the worker starts, so OnNoticeReady can find the job however fast the download
  // ends. The worker's lambda holds its own reference.
  m_notices.push_back(job);
  app->GetWorkers().Start([job] { DownloadNotice(job); });
}

// Runs on a worker thread and reaches the frame only through the job, whose window handle turns
// null when the frame is destroyed.
void CGameFrameWnd::DownloadNotice(std::shared_ptr<NoticeJob> job) {
  // The path starts with its own slash.
  const char* path = job->szPath[0] == '/' ? job->szPath + 1 : job->szPath;
  CString url;
  url.Format("http://%s/%s", job->szHost, path);
  CInternetSession session(nullptr, 1, INTERNET_OPEN_TYPE_PRECONFIG);
  session.SetCancel([&job] { return job->hWnd.load() == nullptr; });  // the frame went
  try {
    std::unique_ptr<CInternetFile> page(session.OpenURL(url, 1, INTERNET_FLAG_TRANSFER_BINARY));
    char piece[kNoticePieceBytes];
    UINT n = page->Read(piece, sizeof piece);
    // The first piece decides: a page that does not open with the mark, such as a host's error
    // page, is not stored.
    if (StartsWithNoticeMark(piece, n)) {
      std::string notice;
      // The size is tested before the next piece is added, so a notice can pass 64 KB by up to one
      // piece.
      while (n > 0 && notice.size() < kMaxNoticeBytes) {
        notice.append(piece, n);
        n = page->Read(piece, sizeof piece);
      }
      // Whole or not at all: a notice that cannot be stored leaves no file.
      static WriteFailureNote failures;
      if (WriteFileWhole(ResolveFilePath(job->szTempFile), notice)) {
        failures.Succeeded();
        // Says that there is a file to read, while bFinished below says only that the download is
        // over and is set after a failure as well.
        job->bDone = 1;
      } else if (failures.Failed()) {
        OzlLog("notice not stored in %s: %s", job->szTempFile, std::strerror(errno));
      }
    }
    page->Close();
  } catch (CInternetException* e) {
    OzlLog("notice download from %s failed: %s", url.GetString(), e->Reason().c_str());
    // The exception is caught by pointer, so it has to be deleted here.
    e->Delete();
  }
  session.Close();
  job->bFinished = true;
  // The frame reads the job only after this message.
  HWND window = job->hWnd.load();
  if (window && ::IsWindow(window)) ::PostMessage(window, WM_NOTICE_READY, reinterpret_cast<WPARAM>(job.get()), 0);
}

LRESULT CGameFrameWnd::OnNoticeReady(WPARAM job_pointer, LPARAM) {
  // Only a job of this frame's list is read: the message carries a pointer.
  auto found = std::find_if(m_notices.begin(), m_notices.end(),
                            [&](const auto& job) { return WPARAM(job.get()) == job_pointer; });
  if (found == m_notices.end()) return 0;
  // A reference of its own, taken before the erase: the worker may already have dropped its one,
  // and the list's could be the last.
  const std::shared_ptr<NoticeJob> job = *found;
  m_notices.erase(found);  // read once; the list keeps only downloads under way
  if (!job->bDone) return 0;
  std::string path = ResolveFilePath(job->szTempFile);
  std::string text;
  {
    // The inner scope closes the file before DeleteFile, which would fail on Windows while the
    // stream holds it open.
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  DeleteFile(job->szTempFile);
  // Through AppendText: a notice keeps its size and its links.
  if (CGameChatPane* chat = GetChatView()) chat->AppendText(text.c_str());
  return 0;
}

LRESULT CGameFrameWnd::OnUrlOpened(WPARAM job, LPARAM) {
  // Takes over the job that came with the message, so it is freed whether or not the page opened.
  const std::unique_ptr<OpenUrlJob> opened(reinterpret_cast<OpenUrlJob*>(job));
  App()->ShowWaitText(nullptr, FALSE);
  if (opened && !opened->Opened()) {
    // Nothing came up on the screen: the player learns why in the chat.
    const char* text = opened->nResult == SE_ERR_NOASSOC   ? kTextNoBrowser
                       : opened->nResult == SE_ERR_DDEFAIL ? kTextBrowserFailed
                                                           : kTextUrlNotOpened;
    CString line;
    line.Format(text, int(kUrlNoticeColour), opened->szUrl);
    App()->AppendChatLine(line);
  }
  return 0;
}

int CGameFrameWnd::GetTableViewWidth() {
  // The link and the window are separate bases of the view, hence the cast across. Without a view
  // or its window the rectangle stays empty and the result is 0; GetTableViewHeight works the same
  // way.
  auto* view = dynamic_cast<CWnd*>(GetTableView());
  CRect client;
  if (view && view->GetSafeHwnd()) view->GetClientRect(&client);
  return client.Width();
}

int CGameFrameWnd::GetTableViewHeight() {
  auto* view = dynamic_cast<CWnd*>(GetTableView());
  CRect client;
  if (view && view->GetSafeHwnd()) view->GetClientRect(&client);
  return client.Height();
}
