// The application's dialogs: the player-detail popup, the settings dialog
// and the exit exchange, each run by the game's dialogs through the
// application's dialog site.
#include "game/app/qorv_app.h"
#include "game/dialogs/dialogs.h"
#include "messaging/ozl_log.h"

void CQorvApp::ShowPlayerDetail(const PlayerRecord& player) {
  if (!m_playerDetail.Show(player)) OzlLog("player detail of user %u cannot be shown", unsigned(player.UserId()));
}

void CQorvApp::DoSettingsDialog() {
  // The dialog works on a copy: Cancel leaves the application's values alone.
  GameSettings edited = m_settings;
  ::DoSettingsDialog(m_dialogSite, edited);
}

void CQorvApp::ApplySettings(const GameSettings& settings) {
  SetSettings(settings);
  m_painter.BuildVoiceFolders();
}

BOOL CQorvApp::RunExitCheck(CWnd* frame) { return ::RunExitCheck(m_dialogSite, frame); }

HWND CQorvApp::ShowExitVote(CWnd* owner, uint32_t requester_id, std::span<const char, 64> reason) {
  return ::ShowExitVote(m_dialogSite, owner, DWORD(requester_id), reason);
}
