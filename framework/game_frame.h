// CGameFrameWnd: the base of the client's main window and its switchboard
// on the user-interface thread. It takes the hall's messages (table
// information, watcher joined, player left, player detail), relays the
// server's messages to the notification sink, runs the enter-game sequence,
// owns the client's timers (hall alive, notices, close, skin, pulse), the
// skin menu and skin switching, and the leave sequence on WM_CLOSE. The
// mahjong frame derives from it and creates the panes.
#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "framework/frame_link.h"
#include "messaging/hall_messages.h"
#include "platform/afx/frame_wnd.h"

class CGameApp;

constexpr UINT WM_TABLE_INFO_READY = 0x9049;
constexpr UINT WM_ENTER_GAME = 0x904E;
constexpr UINT WM_SKIN_MENU = 0x724;
constexpr UINT WM_NOTICE_READY = 0x9054;
constexpr UINT WM_SHOW_PLAYER_DETAIL = 0x822D;

// One notice download. The frame and the download's thread share it, so a
// frame closed while the thread still runs leaves it a live job.
struct NoticeJob {
  static constexpr size_t kHostBytes = 64;
  static constexpr size_t kPathBytes = 260;
  // Cleared by the frame when it goes, which stops the download; read by
  // the thread when it ends.
  std::atomic<HWND> hWnd{nullptr};
  std::atomic<int> bDone{0};
  std::atomic<bool> bFinished{false};  // the thread is through with the download
  char szHost[kHostBytes] = {};
  char szPath[kPathBytes] = {};
  char szTempFile[kPathBytes] = {};
};

class CGameFrameWnd : public CFrameWnd, public CGameFrameLink {
  DECLARE_DYNCREATE(CGameFrameWnd)

 public:
  static constexpr UINT_PTR kHallAliveTimer = 1;
  static constexpr UINT_PTR kNoticeTimer = 2;
  static constexpr UINT_PTR kCloseTimer = 3;
  static constexpr UINT_PTR kSkinTimer = 4;
  static constexpr UINT_PTR kPulseTimer = 5;
  static constexpr UINT kHallAliveMs = 1000;
  static constexpr UINT kCloseMs = 3000;
  static constexpr int kDefaultPulseSeconds = 60;
  static constexpr int kLostBoxSeconds = 15;
  static constexpr int kConfirmSeconds = 5;
  static constexpr DWORD kEnterFailPauseMs = 2000;
  static constexpr int kPlayerLeftSeconds = 3;
  static constexpr DWORD kSkinPaintOptions = 128;
  static constexpr size_t kNoticePieceBytes = 1023;
  // A longer interval from the hall is taken as this (a day), so that the
  // timer's milliseconds cannot wrap.
  static constexpr uint32_t kMaxNoticeSeconds = 86400;

  CGameFrameWnd();
  ~CGameFrameWnd() override;

  // Virtual operations the mahjong and game frames override.
  virtual CDialogBar* GetDialogBar() { return nullptr; }
  CGameTableViewLink* GetTableView() override { return nullptr; }
  CGameChatPane* GetChatView() override { return nullptr; }
  CGamePlayerPane* GetPlayerView() override { return nullptr; }
  virtual void ApplySkin() {}
  virtual void OnServerLost();
  virtual void OnPlayerLeft(const hall_link::PlayerLeftRecord& left);
  virtual int ConfirmExit();
  virtual void StartPulseTimer(int seconds);
  virtual void StartDefaultPulse() { StartPulseTimer(kDefaultPulseSeconds); }

  // CGameFrameLink.
  HWND GetSafeHwnd() override { return m_hWnd; }
  void SetTableOpen(BOOL open) override { m_bTableOpen = open; }
  BOOL IsTableOpen() const { return m_bTableOpen; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void ActivateFrame(int show = -1) override;

  void StartNoticeDownload();
  void ApplySkinPath(const char* path);
  int GetTableViewWidth();
  int GetTableViewHeight();

  // The hall's WM_COPYDATA, with the payload as it came.
  void OnHallMessage(ULONG_PTR kind, std::span<const uint8_t> payload);
  // The notice job's thread: the download, called on a thread of its own.
  static void DownloadNotice(std::shared_ptr<NoticeJob> job);

 protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT cs);
  BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data);
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnNcDestroy();
  void OnClose();
  LRESULT OnTableInfoReady(WPARAM, LPARAM);
  LRESULT OnEnterGame(WPARAM, LPARAM);
  LRESULT OnServerMessage(WPARAM context, LPARAM record);
  LRESULT OnShowSkinMenu(WPARAM rect, LPARAM);
  LRESULT OnSkinChange(WPARAM command, LPARAM);
  LRESULT OnNoticeReady(WPARAM job, LPARAM);
  LRESULT OnUrlOpened(WPARAM job, LPARAM);
  LRESULT OnWindowLost(WPARAM, LPARAM);

  CGameApp* App();

 private:
  void OnWatcherJoined(std::span<const uint8_t> record);
  void OnHallPlayerLeft(std::span<const uint8_t> payload);
  void KillFrameTimer(UINT_PTR& id);

  UINT_PTR m_nHallAliveTimer = 0;
  UINT_PTR m_nNoticeTimer = 0;
  UINT_PTR m_nCloseTimer = 0;
  UINT_PTR m_nPulseTimer = 0;
  // The jobs whose ready message the frame has not yet read.
  std::vector<std::shared_ptr<NoticeJob>> m_notices;
  size_t m_nNoticeJobs = 0;  // made so far: names their temp files
  bool m_bNoticeSkipped = false;
  BOOL m_bTableOpen = TRUE;
  bool m_bAsking = false;      // the close waits for the player's answer
  bool m_bWindowLost = false;  // the display could not show the window again
};
