// CQorvDialogSite: what the game's dialogs ask of the application (its
// windows, names, portraits, sounds, the exit counters, the connection and
// the chat), answered from the application. One member of the application
// serves the settings dialog, the player-detail popup and the exit dialogs.
#pragma once

#include "game/dialogs/dialogs.h"

class CQorvApp;

class CQorvDialogSite : public ISettingsSite, public IPlayerDetailSite, public IExitSite {
 public:
  explicit CQorvDialogSite(CQorvApp& app) : app_(app) {}

  // ISettingsSite.
  CWnd* GetSettingsParent() override;
  void OnSettingsChanged(const GameSettings& settings) override;

  // IPlayerDetailSite.
  HWND GetMainWindow() override;
  HWND GetHallWindow() override;
  HWND GetPlayerListPane() override;
  HWND GetTableViewWindow() override;
  CString GetPlayerNameByChair(int chair) override;

  // IPlayerDetailSite and IKitApplication.
  CString GetPortraitDir() override;
  void PlaySoundResource(UINT id) override;

  // IKitApplication.
  CString GetNameByUserId(DWORD user) override;
  int GetPortraitId(DWORD user) override;

  // IExitSite.
  int GetOwnExitRequests() override;
  void SetOwnExitRequests(int count) override;
  int GetInfoField22() override;
  int IsFreeExit() override;
  DWORD GetMyUserId() override;
  void SendExitRequest(const char* reason) override;
  void SendExitAnswer(DWORD requester, int agree) override;
  void AppendChatLine(const char* markup) override;
  int CountdownMessageBox(const CString& text, const char* ok_text, const char* cancel_text, int seconds,
                          int icon) override;
  void SetOpenExitDialog(HWND dialog) override { exit_dialog_ = dialog; }

  // The hand ended: an open exit request dialog asks no more.
  void OnHandOver();

 private:
  CQorvApp& app_;
  HWND exit_dialog_ = nullptr;
};
