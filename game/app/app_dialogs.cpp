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
  // Kept at once: a file that cannot take them is told while the player
  // is still at the table, not only in the log at exit.
  if (::DoSettingsDialog(m_dialogSite, edited) == IDOK) SaveGameSettings();
}

void CQorvApp::ApplySettings(const GameSettings& settings) {
  SetSettings(settings);
  m_painter.BuildVoiceFolders();
}

BOOL CQorvApp::RunExitCheck(CWnd* frame) { return ::RunExitCheck(m_dialogSite, frame); }

HWND CQorvApp::ShowExitVote(CWnd* owner, uint32_t requester_id, std::span<const char, 64> reason) {
  if (IsExitVoteOpen(requester_id)) return m_exitVotes[requester_id];
  HWND popup = ::ShowExitVote(m_dialogSite, owner, DWORD(requester_id), reason);
  if (popup) m_exitVotes[requester_id] = popup;
  return popup;
}

bool CQorvApp::IsExitVoteOpen(uint32_t requester_id) {
  // Popups that went (answered or timed out) leave their entries behind.
  std::erase_if(m_exitVotes, [](const auto& vote) { return !::IsWindow(vote.second); });
  return m_exitVotes.count(requester_id) != 0;
}

void CQorvApp::CloseExitVotes() {
  std::map<uint32_t, HWND> open;
  open.swap(m_exitVotes);
  for (const auto& [requester, popup] : open)
    if (::IsWindow(popup)) ::DestroyWindow(popup);
}
