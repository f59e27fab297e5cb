// The game's dialogs as the application and the main frame use them: the
// settings dialog, the player-detail popup and the exit exchange (the
// request dialog, the penalty and keep-playing boxes, the vote popup and
// its answer). Each entry point asks for what it needs through a small site
// interface that the application implements, so no dialog keeps the
// application, the frame or the game info.
//
//   CQorvApp::DoSettingsDialog   -> DoSettingsDialog(site, settings)
//   CQorvApp::ShowPlayerDetail   -> CPlayerDetailPopup::Show(record)
//   CMainFrame::ConfirmExit      -> RunExitCheck(site, frame), or its
//                                   dialog alone: RunExitRequestDialog
//   CMainFrame::ShowExitVote     -> ShowExitVote(site, frame, requester, reason),
//                                   or the popup alone: PopupExitVote
//   CMainFrame::OnExitVoteAnswer -> AnswerExitVote(site, requester, agree)
#pragma once

#include <cstdint>
#include <span>

#include "framework/table_records.h"
#include "framework/uikit/kit_application.h"
#include "game/dialogs/game_settings.h"
#include "platform/afx/wnd.h"

// ---- Settings ----

class ISettingsSite {
 public:
  virtual ~ISettingsSite() = default;
  // The window the dialog is modal to (the main window); null for none.
  virtual CWnd* GetSettingsParent() = 0;
  // After OK, with the new values already in place: the application
  // rebuilds the voice folders so that a new sound type is heard at once.
  virtual void OnSettingsChanged(const GameSettings& settings) = 0;
};

// Runs the settings dialog over `settings`. IDOK: the four values are the
// dialog's and the site was told; IDCANCEL: nothing changed; -1: the dialog
// could not be made (logged), nothing changed. The values reach the ini
// file only when the application saves them (SaveGameSettings).
INT_PTR DoSettingsDialog(ISettingsSite& site, GameSettings& settings);

// ---- Player details ----

class IPlayerDetailSite {
 public:
  virtual ~IPlayerDetailSite() = default;
  // The main window: the popup's owner and the window the hall answers.
  virtual HWND GetMainWindow() = 0;
  // The hall's window, target of the refresh request; null when unknown.
  virtual HWND GetHallWindow() = 0;
  // The popup stands left of the player list, level with the table view;
  // either may be null, and then the popup keeps its place.
  virtual HWND GetPlayerListPane() = 0;
  virtual HWND GetTableViewWindow() = 0;
  // The name at a chair, for a watcher's record.
  virtual CString GetPlayerNameByChair(int chair) = 0;
  // The portrait folder, ending in a separator.
  virtual CString GetPortraitDir() = 0;
  virtual void PlaySoundResource(UINT id) = 0;
};

// ---- Exit exchange ----

// What the exit dialogs need of the application, the game info, the
// connection and the chat. The kit's part (names, portraits, the answer
// sound) serves the vote popup.
class IExitSite : public IKitApplication {
 public:
  // Exit requests the own chair has made in this game (the game info's
  // per-chair count), and its update after a request.
  virtual int GetOwnExitRequests() = 0;
  virtual void SetOwnExitRequests(int count) = 0;
  // The game info's mode flag (its word 22): no forced exit.
  virtual int GetInfoField22() = 0;
  // The room lets nobody leave a running game (flag 0x4000).
  virtual int IsFreeExit() = 0;
  virtual DWORD GetMyUserId() = 0;
  // Requests 400006 and 400007; neither waits.
  virtual void SendExitRequest(const char* reason) = 0;
  virtual void SendExitAnswer(DWORD requester, int agree) = 0;
  virtual void AppendChatLine(const char* markup) = 0;
  virtual int CountdownMessageBox(const CString& text, const char* ok_text, const char* cancel_text, int seconds,
                                  int icon) = 0;
  // The request dialog while it is open (null once it is gone), so that
  // the hand's end can close it.
  virtual void SetOpenExitDialog(HWND) {}
};

// The request dialog alone, modal to `parent`: IDOK a forced exit, IDCANCEL
// the player stays (a request sent, or he chose to keep playing), -1 the
// dialog could not be made (logged).
INT_PTR RunExitRequestDialog(IExitSite& site, CWnd* parent);

// The main frame's exit check while a game runs: TRUE lets the window close.
// While requests are left: sound 29015 and the request dialog (-1 keeps the
// player; the hand's end while it is open lets the window close); then the keep-playing box where the room bars leaving, else the
// penalty warning, which closes unless cancelled.
BOOL RunExitCheck(IExitSite& site, CWnd* frame);

// The vote popup alone over the foreground window, its answer posted to
// `owner` as WM_EXIT_VOTE_ANSWER. The reason is the record's 64-byte field
// (read up to its first NUL). Answers the popup's window, which deletes
// itself once it has sunk; null when the popup could not be made (logged).
HWND PopupExitVote(IKitApplication& application, CWnd* owner, DWORD requester, std::span<const char> reason);

// Message 400006 of another player: sound 29015 and the vote popup.
HWND ShowExitVote(IExitSite& site, CWnd* frame, DWORD requester, std::span<const char> reason);

// The frame's handler of WM_EXIT_VOTE_ANSWER: the chat line and request 400007.
void AnswerExitVote(IExitSite& site, DWORD requester, int agree);
