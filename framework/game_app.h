// CGameApp: the application class every game of the platform derives from.
// It keeps the game code, default port and client version, reads the launch
// record, holds the table state, runs the framework's start-up (log, skin,
// launch record, sockets, communication thread, connection and version
// check) and exit, and hands out the game's components through virtual
// getters. Everything runs on the user-interface thread; the communication
// thread is reached only by posted thread messages.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/comm_thread_control.h"
#include "framework/panes/pane_app.h"
#include "framework/panes/pane_messages.h"
#include "framework/worker_threads.h"
#include "messaging/client_exit.h"
#include "messaging/launch_record.h"
#include "platform/afx/controls.h"
#include "platform/afx/needed_resources.h"
#include "platform/afx/win_app.h"

class CGameChannel;
class CGameNotifySink;
class CGameSkin;
class CGameFrameWnd;

// Posted back to the main window when a web page was handed to the browser.
constexpr UINT WM_URL_OPENED = 0x9056;

// The job of one OpenUrl thread; the main window frees it, and tells the
// player in the chat when the page could not be opened.
struct OpenUrlJob {
  static constexpr size_t kUrlBytes = 260;
  HWND hWnd = nullptr;
  char szUrl[kUrlBytes] = {};
  // What ShellExecute answered: above kLastFailure when the browser took the page.
  INT nResult = 0;
  static constexpr INT kLastFailure = 32;
  bool Opened() const { return nResult > kLastFailure; }
};

// Log flags and texts of the start-up.
inline constexpr DWORD kGameLogFlags = 0xA001D;
inline constexpr char kTextStartFromHall[] = "该程序必须从游戏大厅中启动,是否启动游戏大厅？";
inline constexpr char kTextSocketInitFailed[] = "Windows通信端口初始化失败。";
inline constexpr char kTextCommThreadFailed[] = "通讯线程创建失败。";
inline constexpr char kTextConnecting[] = "正在连接游戏服务器......";
inline constexpr char kTextProxyFailed[] = "无法连接代理服务器【%s】，请检查设置是否正确。";
inline constexpr char kTextServerFailed[] = "无法连接游戏服务器，请稍后再试。";
inline constexpr char kTextResourceBroken[] = "资源:%s未能正确的载入,请重新下载游戏!";
// The platform's web host, in front of "rules/" and "skin/".
inline constexpr char kPlatformWebAddress[] = "http://game.qiruvo.com/";

class CGameApp : public CWinApp, public CGamePaneApp {
 public:
  static constexpr int kPortraitSize = 32;
  static constexpr int kSmallPortraitSize = 16;
  static constexpr UINT kPortraitListFlags = 0xFF;  // ILC_COLORDDB | ILC_MASK
  static constexpr COLORREF kPortraitMask = RGB(0, 128, 128);
  static constexpr UINT kMissingPortraitIcon = 151;
  static constexpr DWORD kConnectFailPauseMs = 2000;
  static constexpr DWORD kVersionFailPauseMs = 3000;
  static constexpr int kSmallScreenWidth = 800;

  CGameApp(const char* game_code, int default_port, int major, int minor);
  ~CGameApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  // Background jobs of the frames; joined at exit.
  CWorkerThreads& GetWorkers() { return m_workers; }

  // Virtual operations, in the order the game layers override them.
  virtual UINT_PTR IsGamePlaying();
  virtual CGameNotifySink* GetNotifySink() { return nullptr; }
  virtual CGameSkin* GetSkin() { return nullptr; }
  CGameChannel* GetChannel() override { return nullptr; }
  // The resource files the game cannot do without: start-up ends, before
  // any window, when one is missing or lacks what the game asks of it.
  virtual std::span<const afx::NeededResourceFile> GetNeededResourceFiles() const { return {}; }
  int IsQuickCatch() override { return 0; }
  std::span<uint8_t> GetStartRecord() override { return {}; }
  void PlaySoundEffect(UINT, DWORD) override {}
  virtual int IsSilent() { return 0; }
  virtual BOOL RelaunchSelf();
  virtual BOOL StartHall();
  virtual void LeaveGame();
  virtual BOOL StartSelfWithArgs(const char* args);

  // Start-up steps.
  BOOL ParseLaunchRecord();
  BOOL ConnectGameServer();
  BOOL StartCommThread();
  void StopCommThread();
  void ShowWaitText(const char* text, BOOL show);
  void ShowWaitTextFor(const char* text, int seconds);
  void CloseConnection() override;
  void OpenUrl(const char* url) override;
  void LoadPortraitImages();
  virtual void ListSoundFolders(std::vector<std::string>& list0, std::vector<std::string>& list1);
  void AppendChatLine(const char* markup);
  // Messages to the hall window (each only while it is a window).
  void NotifyHall(HWND window);
  void RegisterGameWindow(HWND frame);
  int SetTableInfo(std::span<const uint8_t> payload) { return m_table.SetTableInfo(payload); }
  void SetRejoined(int rejoined) override { m_launch_rejoined = rejoined; }
  void SetLostWhilePlaying(UINT_PTR mark) { m_nLostWhilePlaying = mark; }
  // Why the program is ending when that is a failure: the exit code the
  // hall reads. The first reason given stands (what follows it is its
  // consequence).
  void EndWith(hall_link::ClientExit why);
  hall_link::ClientExit GetExitReason() const { return m_exitReason; }
  DWORD GetCommThreadId() const { return m_comm.GetThreadId(); }
  HWND GetWaitWindow() const { return m_comm.GetWaitWindow(); }

  // Launch fields and settings.
  uint32_t GetGameId() override { return uint32_t(m_launch.gameId); }
  CString GetServerHost() const { return CString(m_launch.serverHost); }
  uint32_t GetRoomId() override { return uint32_t(m_launch.roomId); }
  HWND GetHallWnd() override { return reinterpret_cast<HWND>(uintptr_t(uint32_t(m_launch.hallWindow))); }
  uint32_t GetMyUserId() override { return uint32_t(m_launch.userId); }
  uint32_t GetTableNo() override { return uint32_t(m_launch.tableNo); }
  int32_t GetMyChair() override { return m_launch.chair; }
  int IsWatching() override { return m_launch.watching; }
  int IsRejoined() const { return m_launch_rejoined; }
  int GetServerPort() const { return m_launch.port; }
  CString GetGameTitle() const { return CString(m_launch.title); }
  CString GetGameCode() const { return m_strGameCode; }
  int GetVersionMajor() override { return m_nVersionMajor; }
  int GetVersionMinor() override { return m_nVersionMinor; }
  int IsSmallScreen() const override { return m_bSmallScreen; }
  int GetNewerMajor() const { return m_nNewerMajor; }
  int GetNewerMinor() const { return m_nNewerMinor; }
  const hall_link::LaunchRecord& GetLaunchRecord() const { return m_launch; }

  // Paths and addresses, built anew on each call.
  virtual CString GetExeDir();
  CString GetTempDir();
  CString GetGameIniPath();
  CString GetSkinIniPath();
  CString GetHallDir() override;
  CString GetHallIniPath();
  CString GetPortraitDir();
  CString GetRulesUrl();
  CString GetSkinBaseUrl();
  CString GetAdvertUrl();

  // What the channel and the sink need of the application.
  TableState& GetTableState() override { return m_table; }
  void GetPlatformUniqueID(char (&id)[kMachineIdBytes]) override;
  void ShowWaitText(const char* text) override { ShowWaitText(text, text != nullptr); }
  int CountdownMessageBox(const CString& text, const char* ok_text, const char* cancel_text, int seconds,
                          int icon) override;
  CGameFrameLink* GetMainFrame() override;

  CImageList* GetPortraitList(bool small) override { return small ? &m_imlSmallPortraits : &m_imlPortraits; }
  void SkinPaneHiding(HWND pane) override;
  // The main frame's notice download; nothing before there is a frame.
  void StartNoticeDownload() override;

  // Blocks the user-interface thread; tests pass the time without sleeping.
  virtual void PauseMs(DWORD ms);
  // Points the media layer at the program's WAV resources: type "sound",
  // id N is res/sound/N.wav beside the program, read once and kept.
  void InstallSoundResources();

 protected:
  // What Linux needs before the first window: windows reachable from the
  // hall's process, the sound library, and the program's WAV resources.
  virtual void StartPlatform();
  // The wait window the communication thread shows its texts in.
  virtual std::unique_ptr<CCommWaitView> MakeWaitView();
  // The program's command line (the launch record).
  virtual CString GetCommandLineText() { return CString(m_lpCmdLine ? m_lpCmdLine : ""); }
  // A message box of the start-up; tests answer it.
  virtual int StartupMessageBox(const char* text, UINT type);
  // Starts a program; tests record it instead.
  virtual BOOL LaunchProgram(const CString& program, const CString& command_line);

 private:
  std::optional<std::span<const uint8_t>> FindSoundResource(LPCSTR name, LPCSTR type);
  int AddClearPortrait();
  // Tells the player which resource file is broken and ends the start.
  BOOL RefuseBrokenResources(const afx::ResourceRefusal& refused);

  int m_bSmallScreen = 0;
  hall_link::ClientExit m_exitReason = hall_link::ClientExit::kNormal;
  int m_nNewerMajor = 0;
  int m_nNewerMinor = 0;
  int m_nVersionMajor;
  int m_nVersionMinor;
  int m_nDefaultPort;
  CString m_strGameCode;
  UINT_PTR m_nLostWhilePlaying = 0;
  hall_link::LaunchRecord m_launch;
  int m_launch_rejoined = 0;
  TableState m_table;
  CImageList m_imlPortraits;
  CImageList m_imlSmallPortraits;
  CGameCommThreadControl m_comm;
  // The WAV resources read so far, kept for the run as a module's are.
  std::map<UINT, std::vector<uint8_t>> m_sounds;
  // Last, so that its jobs are joined before the members they read go.
  CWorkerThreads m_workers;
};

// The running CGameApp, or null.
CGameApp* GetGameApp();
