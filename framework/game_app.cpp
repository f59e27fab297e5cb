/*
 * Runs a game client from launch to exit. InitInstance checks the resources, reads the launch
 * record, starts the communication thread and then connects; a failing step records an exit
 * reason, and ExitInstance turns that into the process's exit code after taking things down in a
 * fixed order. The launch record feeds the later steps: the server address, the table's own seat,
 * the status sent to the hall and the command line of a relaunch. The rest serves the running
 * game: browser jobs on worker threads, portraits, sounds and paths derived from the program's and
 * the hall's folders.
 */
#include "framework/path_utils.h"
#include "framework/game_app.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "framework/comm_wait_dlg.h"
#include "framework/countdown_dlg.h"
#include "framework/frame_link.h"
#include "framework/game_channel.h"
#include "framework/game_frame.h"
#include "framework/game_skin.h"
#include "framework/platform_settings.h"
#include "framework/skin_library.h"
#include "framework/text_utils.h"
#include "messaging/hall_messages.h"
#include "messaging/ozl_log.h"
#include "messaging/ozl_socket.h"
#include "messaging/text_path.h"
#include "platform/afx/resources.h"
#include "platform/afx/wait_cursor.h"
#include "platform/core/files.h"
#include "platform/core/find_file.h"
#include "platform/core/folders.h"
#include "platform/core/paths.h"
#include "platform/core/process.h"
#include "platform/core/profile.h"
#include "platform/core/shell_execute.h"
#include "platform/core/threads.h"
#include "platform/core/time.h"
#include "platform/gdi/picture_file.h"
#include "platform/gdi/screen.h"
#include "platform/media/sound_library.h"
#include "platform/media/sound_resources.h"
#include "platform/net/winsock.h"
#include "platform/win/cross_process.h"
#include "platform/win/message_box.h"
#include "platform/win/shutdown_watch.h"

using hall_link::ClientExit;

static_assert(win::kExitCloseOverdue == hall_link::ExitCode(ClientExit::kCloseOverdue),
              "the hall reads the shutdown watch's code as its own");

namespace {

constexpr int kPortraitListInitial = 4;
constexpr int kPortraitListGrow = 1;
constexpr size_t kWaitUrlChars = 32;
constexpr int kWaitUrlSeconds = 20;
// The WAV resources lie beside the resource files as res/sound/<id>.wav.
constexpr char kSoundResourceType[] = "sound";
constexpr size_t kMaxSoundResourceBytes = 16u << 20;



// Windows passes a numeric resource id as a pointer whose bits above the low 16 are zero; a real
// string address has some of them set.
bool IsIntResource(LPCSTR name) { return (uintptr_t(name) >> 16) == 0; }

}  // namespace

// The cast also yields null when the running application is of another class.
CGameApp* GetGameApp() { return dynamic_cast<CGameApp*>(AfxGetApp()); }

CGameApp::CGameApp(const char* game_code, int default_port, int major, int minor)
    : m_nVersionMajor(major), m_nVersionMinor(minor), m_nDefaultPort(default_port), m_strGameCode(game_code) {
  m_bSmallScreen = GetSystemMetrics(SM_CXSCREEN) <= kSmallScreenWidth ? 1 : 0;
  m_imlPortraits.Create(kPortraitSize, kPortraitSize, kPortraitListFlags, kPortraitListInitial, kPortraitListGrow);
  m_imlSmallPortraits.Create(kSmallPortraitSize, kSmallPortraitSize, kPortraitListFlags, kPortraitListInitial,
                             kPortraitListGrow);
}

CGameApp::~CGameApp() {
  // The installed finder captures this object, so the media layer must drop it before the members
  // it reads are destroyed.
  media::SetResourceFinder(nullptr);
}

// ---- Start-up and exit ----

void CGameApp::StartPlatform() {
  win::StartCrossProcessWindows();
  media::InstallSoundLibrary();
  InstallSoundResources();
}

void CGameApp::InstallSoundResources() {
  media::SetResourceFinder([this](HMODULE, LPCSTR name, LPCSTR type) { return FindSoundResource(name, type); });
}

std::optional<std::span<const uint8_t>> CGameApp::FindSoundResource(LPCSTR name, LPCSTR type) {
  // Takes a numeric name with the text type "sound". The type is tested for being a number before
  // strcmp, which would otherwise read from a small integer as if it were an address.
  if (!IsIntResource(name) || !type || IsIntResource(type) || strcmp(type, kSoundResourceType) != 0)
    return std::nullopt;
  UINT id = UINT(uintptr_t(name));
  auto found = m_sounds.find(id);
  if (found == m_sounds.end()) {
    std::ifstream in(ResolveFilePath(GetExeDir() + "res\\sound\\" + IntToString(int(id)) + ".wav"),
                     std::ios::binary);
    // A file that cannot be opened is not remembered, so a later request looks for it again.
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes;
    char chunk[4096];
    // The last, short read puts the stream in a failed state but still delivers bytes, hence the
    // gcount test. A file of 5000 bytes comes as 4096, then 904, and the third read delivers 0 and
    // ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      bytes.insert(bytes.end(), chunk, chunk + in.gcount());
      // Tested after each chunk, so an oversized file is given up at most one chunk past the limit
      // instead of being read whole.
      if (bytes.size() > kMaxSoundResourceBytes) {
        OzlLog("sound resource %u is larger than %zu bytes: not played", id, kMaxSoundResourceBytes);
        return std::nullopt;
      }
    }
    found = m_sounds.emplace(id, std::move(bytes)).first;
  }
  // The span points into the map's own vector. Map entries do not move when others are added and
  // none is erased here, so it holds as long as the application object; erasing or changing an
  // entry would break spans already handed out.
  return std::span<const uint8_t>(found->second);
}

std::unique_ptr<CCommWaitView> CGameApp::MakeWaitView() { return std::make_unique<CCommWaitDlg>(); }

int CGameApp::StartupMessageBox(const char* text, UINT type) {
  // Before the launch record is read the program has no title of its own.
  const CString title = GetGameTitle();
  return ::MessageBox(nullptr, text, title.IsEmpty() ? m_pszAppName : title.GetString(), type);
}

// Each step relies on earlier ones: the log is open before a refusal writes to it, and the
// communication thread runs before ConnectGameServer shows texts through it and passes its id to
// the channel. Returning FALSE ends the start, and where a step fails an exit reason has been set
// by then.
BOOL CGameApp::InitInstance() {
  StartPlatform();
  OzlLogInit("Game", kGameLogFlags);
  // Without its dialogs and menus the program could show no window.
  if (!RefusedResources().file.empty()) return RefuseBrokenResources(RefusedResources());
  afx::ResourceRefusal lacking;
  if (!afx::CheckNeededResources(ResolveFilePath(GetExeDir() + "res"), GetNeededResourceFiles(), &lacking))
    return RefuseBrokenResources(lacking);
  if (CGameSkin* skin = GetSkin()) skin->Load();
  if (!ParseLaunchRecord()) {
    EndWith(ClientExit::kNotFromHall);
    return FALSE;
  }
  // OLE containment and 3-D controls need no switching on here.
  RegisterSocketWindowClass();
  WSADATA data;
  // 0x0101 asks for Winsock 1.1.
  if (WSAStartup(0x0101, &data) != 0) {
    StartupMessageBox(kTextSocketInitFailed, MB_ICONERROR);
    EndWith(ClientExit::kBrokenProgram);
    return FALSE;
  }
  // The rich-edit control is part of the window layer: nothing to load.
  if (!StartCommThread()) {
    StartupMessageBox(kTextCommThreadFailed, MB_ICONERROR);
    EndWith(ClientExit::kBrokenProgram);
    return FALSE;
  }
  return ConnectGameServer();
}

// Returns FALSE in every case so that InitInstance can return the call itself. The detailed reason
// goes to the log, while the player sees just the file's name.
BOOL CGameApp::RefuseBrokenResources(const afx::ResourceRefusal& refused) {
  OzlLog("资源载入错误:%s", refused.reason.c_str());
  CString text;
  text.Format(kTextResourceBroken, refused.file.c_str());
  StartupMessageBox(text, MB_OK | MB_ICONERROR);
  EndWith(ClientExit::kBrokenProgram);
  return FALSE;
}

int CGameApp::ExitInstance() {
  // A loop ended by WM_QUIT (the hall went, a resource of the table is
  // missing) leaves the main window standing: it goes first, while what
  // its panes use is still there.
  if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->DestroyWindow();
  // A download still running logs and writes its file: wait for it first.
  m_workers.JoinAll();
  // The connection ends here, not with the process: left open, its worker
  // thread would post into message queues that the static destructors have
  // taken away. Closed first, it posts nothing more to the communication
  // thread, which frees what it still holds when it stops.
  CloseConnection();
  if (CGameSkin* skin = GetSkin()) skin->Unload();
  OzlLogTerm();
  UnregisterSocketWindowClass();
  StopCommThread();
  // A start-up that failed never reached the message loop's idle time.
  CWnd::DeleteTempMap();
  const int code = CWinApp::ExitInstance();
  // A recorded failure takes precedence over the message loop's code, since the hall learns from
  // the exit code why the game ended.
  return m_exitReason != ClientExit::kNormal ? hall_link::ExitCode(m_exitReason) : code;
}

void CGameApp::EndWith(ClientExit why) {
  if (m_exitReason == ClientExit::kNormal) m_exitReason = why;
}

BOOL CGameApp::ParseLaunchRecord() {
  CString line = GetCommandLineText();
  std::string error;
  // The record is parsed into a local value, so a refused line leaves m_launch as it was.
  std::optional<hall_link::LaunchRecord> record = hall_link::ParseLaunchRecord(line.view(), m_nDefaultPort, &error);
  if (!record) {
    OzlLog("launch record refused: %s", error.c_str());
    // Even when the player agrees to start the hall, this process still ends: the hall has to
    // launch the game anew with a record.
    if (StartupMessageBox(kTextStartFromHall, MB_YESNO | MB_ICONINFORMATION) == IDYES) StartHall();
    return FALSE;
  }
  m_launch = std::move(*record);
  m_launch_rejoined = 0;
  m_table.SetOwnSeat(uint32_t(m_launch.userId), m_launch.chair, uint32_t(m_launch.watching));
  return TRUE;
}

// Needs the launch record and a running communication thread. Both failures follow the same order:
// log, exit reason, text in the wait window, a pause so the player can read it, then a status to
// the hall with a null window. A game without a channel counts as a failed connection.
BOOL CGameApp::ConnectGameServer() {
  ShowWaitText(kTextConnecting, TRUE);
  CGameChannel* channel = GetChannel();
  BOOL proxy_failed = FALSE;
  BOOL connected = FALSE;
  if (channel) {
    channel->SetApp(this);
    channel->LoadProxySettings(GetHallIniPath());
    channel->InitTransform();
    // Set before Connect, so the channel already knows the thread to notify when the connection
    // opens.
    channel->SetNotifyThread(m_comm.GetThreadId());
    connected = channel->Connect("", m_launch.serverHost.c_str(), m_launch.port, &proxy_failed);
  }
  if (!connected) {
    CString text;
    // The flag starts FALSE and is handed only to Connect, so channel cannot be null in this
    // branch.
    if (proxy_failed)
      text.Format(kTextProxyFailed, channel->GetProxyHost().GetString());
    else
      text = kTextServerFailed;
    OzlLog("%s", text.GetString());
    EndWith(ClientExit::kServerLost);
    ShowWaitText(text, TRUE);
    PauseMs(kConnectFailPauseMs);
    NotifyHall(nullptr);
    return FALSE;
  }
  CString text;
  // Also receives the newer version numbers, which NotifyHall puts into the status record; the
  // hall must therefore be told after this call.
  if (!channel->CheckVersion(text, m_nNewerMajor, m_nNewerMinor)) {
    OzlLog("%s", text.GetString());
    // An answered request means the server turned this client down; an unanswered one counts as a
    // lost server.
    EndWith(channel->LastRequestAnswered() ? ClientExit::kServerRefused : ClientExit::kServerLost);
    ShowWaitText(text, TRUE);
    PauseMs(kVersionFailPauseMs);
    NotifyHall(nullptr);
    return FALSE;
  }
  ShowWaitText(nullptr, FALSE);
  return TRUE;
}

void CGameApp::PauseMs(DWORD ms) { Sleep(ms); }

// ---- The communication thread ----

BOOL CGameApp::StartCommThread() { return m_comm.StartCommThread(MakeWaitView()); }

void CGameApp::StopCommThread() {
  if (!m_comm.StopCommThread()) OzlLog("the communication thread did not end in time and was stopped");
}

void CGameApp::ShowWaitText(const char* text, BOOL show) { m_comm.ShowWaitText(text, show); }

void CGameApp::ShowWaitTextFor(const char* text, int seconds) { m_comm.ShowWaitTextFor(text, seconds); }

void CGameApp::CloseConnection() {
  if (CGameChannel* channel = GetChannel()) channel->Close();
}

// ---- The game and the main frame ----

CGameFrameLink* CGameApp::GetMainFrame() { return dynamic_cast<CGameFrameLink*>(m_pMainWnd); }

// The timer id doubles as the answer: nonzero while a game runs, 0 without a frame, without a
// table view or between games.
UINT_PTR CGameApp::IsGamePlaying() {
  CGameFrameLink* frame = GetMainFrame();
  CGameTableViewLink* view = frame ? frame->GetTableView() : nullptr;
  return view ? view->GetTickTimerId() : 0;
}

// The leave report needs the connection, so closing comes last.
void CGameApp::LeaveGame() {
  if (CGameChannel* channel = GetChannel()) channel->ReportLeave(GetMyUserId(), GetMyChair());
  if (CGameFrameLink* frame = GetMainFrame())
    if (CGameTableViewLink* view = frame->GetTableView()) view->OnGameOver();
  CloseConnection();
}

void CGameApp::AppendChatLine(const char* markup) {
  CGameFrameLink* frame = GetMainFrame();
  // Casts sideways from the pane interface to the window class that the same object also derives
  // from; null when there is no pane or it is no window.
  auto* chat = frame ? dynamic_cast<CWnd*>(frame->GetChatView()) : nullptr;
  if (chat && chat->GetSafeHwnd())
    ::SendMessage(chat->GetSafeHwnd(), WM_CHAT_APPEND, reinterpret_cast<WPARAM>(markup), 0);
}

int CGameApp::CountdownMessageBox(const CString& text, const char* ok_text, const char* cancel_text, int seconds,
                                  int icon) {
  // The seconds left are written into this function's own copy and are lost to the caller.
  return ::CountdownMessageBox(text, ok_text, cancel_text, &seconds, icon);
}

void CGameApp::GetPlatformUniqueID(char (&id)[kMachineIdBytes]) { ::GetPlatformUniqueID(id); }

void CGameApp::SkinPaneHiding(HWND pane) { CSkinLibrary::Instance().StopSkinWindow(pane); }

void CGameApp::StartNoticeDownload() {
  if (auto* frame = dynamic_cast<CGameFrameWnd*>(m_pMainWnd)) frame->StartNoticeDownload();
}

// ---- The hall ----

void CGameApp::NotifyHall(HWND window) {
  HWND hall = GetHallWnd();
  if (!hall || !IsWindow(hall)) return;
  hall_link::HallStatusRecord status;
  // The record carries the window handle as 32 bits, and a null window as 0.
  status.SetWindow(uint32_t(uintptr_t(window)));
  status.SetUserId(GetMyUserId());
  status.SetTableNo(m_launch.tableNo);
  status.SetChair(m_launch.chair);
  status.SetNewerMajor(m_nNewerMajor);
  status.SetWatching(uint32_t(m_launch.watching));
  status.SetLostWhilePlaying(uint32_t(m_nLostWhilePlaying));
  status.SetGameId(m_launch.gameId);
  status.SetNewerMinor(m_nNewerMinor);
  COPYDATASTRUCT data;
  data.dwData = status.Kind();
  data.cbData = DWORD(status.bytes().size());
  data.lpData = const_cast<uint8_t*>(status.bytes().data());
  DWORD_PTR result = 0;
  // The call waits for the hall's answer, so the record on the stack outlives its use. A hall that
  // hangs holds up the game for about five seconds, and the outcome is ignored.
  SendMessageTimeout(hall, WM_COPYDATA, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&data),
                     SMTO_NORMAL, 5000, &result);
}

void CGameApp::RegisterGameWindow(HWND frame) {
  // Comes ahead of the hall check, so the communication thread learns the frame even when the hall
  // is gone.
  m_comm.RegisterGameWindow(frame);
  HWND hall = GetHallWnd();
  if (!hall || !IsWindow(hall)) return;
  DWORD_PTR result = 0;
  SendMessageTimeout(hall, hall_link::WM_HALL_GAME_WINDOW, reinterpret_cast<WPARAM>(frame), LPARAM(m_launch.tableNo),
                     SMTO_NORMAL, 5000, &result);
}

// ---- Starting programs ----

BOOL CGameApp::LaunchProgram(const CString& program, const CString& command_line) {
  // CreateProcess may write into the command line it is given, so it gets a writable copy.
  std::string line = command_line.str();
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  PROCESS_INFORMATION process{};
  if (!CreateProcess(program.IsEmpty() ? nullptr : program.GetString(), line.data(), nullptr, nullptr, FALSE, 0,
                     nullptr, nullptr, &startup, &process))
    return FALSE;
  // Closing the handles does not end the new process; it only gives up this program's hold on it.
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return TRUE;
}

static CString ProgramFile() {
  char path[MAX_PATH] = {};
  GetModuleFileName(nullptr, path, sizeof path);
  return CString(path);
}

// The new process comes back as a player, not a watcher. These two marks change this program's own
// state and stay changed even if the launch fails, while the relaunch mark is set on the copy
// alone.
BOOL CGameApp::RelaunchSelf() {
  m_launch_rejoined = 1;
  m_launch.watching = 0;
  hall_link::LaunchRecord record = m_launch;
  record.relaunch = 1;
  return LaunchProgram(ProgramFile(), CString(hall_link::FormatLaunchRecord(record, true)));
}

BOOL CGameApp::StartSelfWithArgs(const char* args) {
  m_launch_rejoined = 1;
  m_launch.watching = 0;
  CString program = ProgramFile();
  return LaunchProgram(program, program + " " + (args ? args : ""));
}

BOOL CGameApp::StartHall() {
  CString hall = GetPlatformExePath();
  // Without a known hall path there is nothing to run; LaunchProgram would take an empty program
  // as null and an empty command line with it.
  if (hall.IsEmpty()) return FALSE;
  return LaunchProgram(hall, "");
}

namespace {

// The daily log keeps what became of each page handed to the browser.
void LogPageOpened(const OpenUrlJob& job) {
  // Stands for each failure code not named below.
  const char* outcome = "not opened: not a page to open";
  if (job.Opened())
    outcome = "handed to the browser";
  else if (job.nResult == SE_ERR_NOASSOC)
    outcome = "not opened: no program here opens web pages";
  else if (job.nResult == SE_ERR_DDEFAIL)
    outcome = "not opened: the program that opens web pages failed";
  OzlLog("page %s %s", job.szUrl, outcome);
}

}  // namespace

// Shows a wait text with at most the first 32 bytes of the address and leaves the opening to a
// worker thread, so a slow browser start does not block the windows. A null address is treated as
// empty.
void CGameApp::OpenUrl(const char* url) {
  CWaitCursor wait;
  std::string address = url ? url : "";
  CString shown;
  shown.Format("正在打开%s...", address.substr(0, kWaitUrlChars).c_str());
  ShowWaitTextFor(shown, kWaitUrlSeconds);
  auto job = std::make_unique<OpenUrlJob>();
  CWnd* main = AfxGetMainWnd();
  // Looked up here, on the calling thread, because the worker uses just the stored handle.
  job->hWnd = main ? main->GetSafeHwnd() : nullptr;
  // Longer addresses are cut to fit: the limit of 259 leaves room for the terminating zero in the
  // 260-byte buffer.
  OzlStrCopy(job->szUrl, address.c_str(), int(sizeof job->szUrl - 1));
  // The frame frees the job when the message reaches it; otherwise the worker does.
  m_workers.Start([raw = job.release()] {
    raw->nResult = INT(reinterpret_cast<intptr_t>(ShellExecute(nullptr, "open", "iexplore", raw->szUrl, nullptr,
                                                                SW_SHOWNORMAL)));
    // Logging and reading the handle must precede the post: once the message is queued, the frame
    // may free the job at once.
    LogPageOpened(*raw);
    HWND window = raw->hWnd;
    // Exactly one side frees the job. Without a window, or when posting fails, no message carries
    // the pointer, so it is deleted here.
    if (!window || !PostMessage(window, WM_URL_OPENED, reinterpret_cast<WPARAM>(raw), 0)) delete raw;
  });
}

// ---- Portraits and sounds ----

void CGameApp::LoadPortraitImages() {
  CString folder = GetPortraitDir();
  // Capped at the number of player slots, so a larger count cannot lead past the table's records.
  uint32_t count = std::min<uint32_t>(m_table.GetPlayerCount(), TableState::kPlayerSlots);
  for (uint32_t chair = 0; chair < count; ++chair) {
    CString file;
    // Portrait 12, for example, is looked for as 12_0.bmp in the hall's portrait folder.
    file.Format("%s%u_0.bmp", folder.GetString(), m_table.Player(int(chair)).PortraitId());
    HBITMAP bitmap = IsExistingFile(file) ? LoadPictureFile(file.GetString()) : nullptr;
    int index;
    if (bitmap) {
      // Pixels in the mask colour become transparent. The list keeps its own copy, so the bitmap
      // is deleted right after.
      index = ImageList_AddMasked(m_imlPortraits, bitmap, kPortraitMask);
      DeleteObject(bitmap);
    } else if (HICON icon = AfxLoadIcon(kMissingPortraitIcon)) {
      index = m_imlPortraits.Add(icon);
      DestroyIcon(icon);
    } else {
      // Without the icon a clear image keeps the indices in player order.
      index = AddClearPortrait();
    }
    // The small list receives the same picture as an icon taken from the large one, which keeps
    // both lists in chair order.
    if (HICON added = index >= 0 ? m_imlPortraits.ExtractIcon(index) : nullptr) {
      m_imlSmallPortraits.Add(added);
      DestroyIcon(added);
    }
  }
}

// Adds an image filled entirely with the mask colour, which the list treats as fully transparent.
int CGameApp::AddClearPortrait() {
  HDC screen = GetDC(nullptr);
  // Made from the screen DC because a bitmap compatible with a fresh memory DC would be monochrome
  // and lose the mask colour.
  HBITMAP blank = CreateCompatibleBitmap(screen, kPortraitSize, kPortraitSize);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, blank);
  RECT all{0, 0, kPortraitSize, kPortraitSize};
  HBRUSH mask = CreateSolidBrush(kPortraitMask);
  FillRect(dc, &all, mask);
  DeleteObject(mask);
  // The bitmap has to leave the DC before the image list can read it and before it is deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  int index = ImageList_AddMasked(m_imlPortraits, blank, kPortraitMask);
  DeleteObject(blank);
  return index;
}

// Appends to both lists without clearing them, in the order the search returns. A missing Sound
// folder leaves them untouched.
void CGameApp::ListSoundFolders(std::vector<std::string>& list0, std::vector<std::string>& list1) {
  WIN32_FIND_DATA found;
  HANDLE find = FindFirstFile(GetExeDir() + "Sound\\*.*", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == "." || name == "..") continue;
    // The first character sorts the folders: "0a" goes to list0, "1a" to list1, and other names
    // are skipped.
    if (name[0] == '0') list0.push_back(name);
    if (name[0] == '1') list1.push_back(name);
  } while (FindNextFile(find, &found));
  FindClose(find);
}

// ---- Paths and addresses ----

CString CGameApp::GetExeDir() { return FolderOfPath(ProgramFile()); }

CString CGameApp::GetTempDir() {
  CString folder = GetExeDir() + "temp\\";
  // Called on each request; it simply fails when the folder already exists, and that result is
  // ignored.
  CreateDirectory(folder, nullptr);
  return folder;
}

// GetExeDir is virtual, so overriding it moves this file along with the temp, sound and resource
// folders.
CString CGameApp::GetGameIniPath() { return GetExeDir() + m_strGameCode + ".ini"; }

CString CGameApp::GetSkinIniPath() {
  char path[MAX_PATH] = {};
  GetPrivateProfileString("SKIN", "Path", "", path, sizeof path, GetGameIniPath());
  // Empty when the file or the key is missing.
  return CString(path);
}

// The hall's ini file and portrait folder are both built on this path, so they follow the platform
// program's location.
CString CGameApp::GetHallDir() { return FolderOfPath(GetPlatformExePath()); }

CString CGameApp::GetHallIniPath() { return GetHallDir() + "RariDozu.ini"; }

CString CGameApp::GetPortraitDir() { return GetHallDir() + "Share\\Image\\portrait\\"; }

CString CGameApp::GetRulesUrl() { return CString(kPlatformWebAddress) + "rules/" + m_strGameCode + ".html"; }

CString CGameApp::GetSkinBaseUrl() { return CString(kPlatformWebAddress) + "skin/" + m_strGameCode + "/"; }

CString CGameApp::GetAdvertUrl() {
  char address[MAX_PATH] = {};
  GetPrivateProfileString("ADVERT", "WWW3", "", address, sizeof address, GetGameIniPath());
  // Trimmed before the test, so an entry of nothing but spaces counts as unset and the address is
  // built from the room's advert host and the game id.
  TrimSpaces(address);
  if (*address) return CString(address);
  CString url;
  url.Format("http://%s/advert/window/%u/qv.htm", m_table.Room().AdvertHost().GetString(), GetGameId());
  return url;
}
