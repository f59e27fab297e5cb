/*
 * Answers the dialogs' questions by passing them on to the application, so the dialogs depend on
 * small interfaces and not on the application class. It keeps no game data: its one piece of state
 * is the handle of the open exit dialog, which the dialog side sets and the end of a hand uses.
 */
#include "game/app/qorv_dialog_site.h"

#include "framework/sound_utils.h"
#include "game/dialogs/exit_request_dlg.h"
#include "game/app/qorv_app.h"
#include "messaging/ozl_log.h"

CWnd* CQorvDialogSite::GetSettingsParent() { return app_.m_pMainWnd; }

void CQorvDialogSite::OnSettingsChanged(const GameSettings& settings) { app_.ApplySettings(settings); }

HWND CQorvDialogSite::GetMainWindow() { return app_.m_pMainWnd ? app_.m_pMainWnd->GetSafeHwnd() : nullptr; }

HWND CQorvDialogSite::GetHallWindow() { return app_.GetHallWnd(); }

HWND CQorvDialogSite::GetPlayerListPane() { return app_.GetPlayerListWindow(); }

HWND CQorvDialogSite::GetTableViewWindow() { return app_.GetTableViewWindow(); }

CString CQorvDialogSite::GetPlayerNameByChair(int chair) { return app_.GetPlayerNameByChair(chair); }

CString CQorvDialogSite::GetPortraitDir() { return app_.GetPortraitDir(); }

// The leading :: picks the framework's free function; without it the method would call itself
// without end.
void CQorvDialogSite::PlaySoundResource(UINT id) { ::PlaySoundResource(id); }

CString CQorvDialogSite::GetNameByUserId(DWORD user) { return app_.GetNameByUserId(uint32_t(user)); }

int CQorvDialogSite::GetPortraitId(DWORD user) { return int(app_.GetTableState().GetPortraitId(uint32_t(user))); }

int CQorvDialogSite::GetOwnExitRequests() { return app_.GetOwnExitRequests(); }

void CQorvDialogSite::SetOwnExitRequests(int count) { app_.SetOwnExitRequests(count); }

// The handle may outlive its window, hence the IsWindow test. The message is posted, not sent, so
// the router's hand-result step goes on without waiting for the dialog to handle it.
void CQorvDialogSite::OnHandOver() {
  if (exit_dialog_ && ::IsWindow(exit_dialog_)) ::PostMessage(exit_dialog_, CExitRequestDlg::kHandOverMessage, 0, 0);
}

int CQorvDialogSite::GetInfoField22() { return app_.Info().GetInfoField22(); }

int CQorvDialogSite::IsFreeExit() { return app_.GetTableState().IsFreeExit(); }

DWORD CQorvDialogSite::GetMyUserId() { return DWORD(app_.GetMyUserId()); }

void CQorvDialogSite::SendExitRequest(const char* reason) {
  CQorvConnection* connection = app_.GetQorvConnection();
  if (!connection) {
    OzlLog("exit request: no connection to send it on");
    return;
  }
  // A string_view must not be built from a null pointer, so a null reason is sent as an empty one.
  // The call's result is dropped: the dialog is not told of a failed send.
  connection->SendExitRequest(reason ? std::string_view(reason) : std::string_view());
}

void CQorvDialogSite::SendExitAnswer(DWORD requester, int agree) {
  CQorvConnection* connection = app_.GetQorvConnection();
  if (!connection) {
    OzlLog("exit answer: no connection to send it on");
    return;
  }
  // The record knows 1 (agree) and 0 (refuse) only.
  connection->SendExitAnswer(uint32_t(requester), agree ? 1 : 0);
}

void CQorvDialogSite::AppendChatLine(const char* markup) { app_.AppendChatLine(markup); }

int CQorvDialogSite::CountdownMessageBox(const CString& text, const char* ok_text, const char* cancel_text,
                                         int seconds, int icon) {
  return app_.CountdownMessageBox(text, ok_text, cancel_text, seconds, icon);
}
