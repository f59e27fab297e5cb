// The application's dialogs: the player-detail popup, the settings dialog
// and the two exit dialogs. Each is a placeholder that keeps the game
// playable until its dialog class is wired in here: the detail and the
// settings show nothing, the exit request lets the player leave (as its
// force-exit button does), and a vote popup is never answered (as one
// left to run out).
#include "game/app/qorv_app.h"
#include "messaging/ozl_log.h"
#include "platform/afx/wnd.h"

void CQorvApp::ShowPlayerDetail(const PlayerRecord& player) {
  // A watcher's detail names the player it watches (the record's text at 192).
  const CString watched = player.Watching() ? GetPlayerNameByChair(player.Chair()) : CString();
  OzlLog("player detail of user %u (watching \"%s\"): no popup yet", unsigned(player.UserId()), watched.GetString());
}

void CQorvApp::DoSettingsDialog() { OzlLog("settings dialog: not available yet"); }

void CQorvApp::ApplySettings(const Settings& settings) {
  m_settings = settings;
  m_painter.BuildVoiceFolders();
}

INT_PTR CQorvApp::RunExitRequestDialog(CWnd*) {
  OzlLog("exit request dialog: not available yet; leaving as a forced exit");
  return IDOK;
}

void CQorvApp::PopupExitVote(CWnd*, uint32_t requester_id, std::span<const char, 64>) {
  OzlLog("exit vote of user %u: no popup yet", unsigned(requester_id));
}
