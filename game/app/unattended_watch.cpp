// The unattended run's see-hand exchange and its report of a rejoined hand.
#include <algorithm>
#include <cstdio>

#include "framework/game_frame.h"
#include "framework/panes/game_player_view.h"
#include "framework/uikit/bitmap_btn_dlg.h"
#include "game/app/qorv_app.h"
#include "game/app/unattended_run.h"
#include "mjtable/game_info.h"
#include "mjtable/panes/mj_frame_wnd.h"
#include "mjtable/seat_map.h"
#include "platform/core/gbk.h"
#include "platform/core/le_bytes.h"

namespace {

// The see-hand answer's words: the watcher, then the permission.
constexpr size_t kAnswerWatcherAt = 16;
constexpr size_t kAnswerAllowedAt = 20;

// The own seat's standing tiles fill the hand's records from the second on.
std::string OwnHandText(CQorvTableScene& scene) {
  const int standing = std::max(scene.CountHandRecords(kMJViewOwn), 0);
  return std::to_string(standing) + " tiles standing, " + (scene.KnowsHand(kMJViewOwn) ? "face up" : "face down");
}

}  // namespace

void CUnattendedRun::PrintLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string CUnattendedRun::WatchedHandLine(const char* event) const {
  CQorvTableScene& scene = m_pApp->Scene();
  return "watched hand " + std::to_string(m_nDeals) + ": " + event + ", " + OwnHandText(scene) + OwnHandArea();
}

// Where the own hand stands in the main window's pictures.
std::string CUnattendedRun::OwnHandArea() const {
  auto* frame = dynamic_cast<CMJGameFrameWnd*>(m_pApp->m_pMainWnd);
  CWnd* table = frame ? frame->GetTablePane() : nullptr;
  if (!table || !table->GetSafeHwnd()) return {};
  const RECT area = m_pApp->Scene().GetHandAreaRect(kMJViewOwn);
  POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
  ::MapWindowPoints(table->GetSafeHwnd(), frame->GetSafeHwnd(), corners, 2);
  return " in " + std::to_string(corners[0].x) + " " + std::to_string(corners[0].y) + " " +
         std::to_string(corners[1].x) + " " + std::to_string(corners[1].y);
}

// A watcher in a run looks at the watched hand as it was dealt, then asks.
void CUnattendedRun::AskToSeeHand() {
  if (!m_pApp || m_nHands <= 0 || !m_pApp->IsWatching()) return;
  PrintLine(WatchedHandLine("dealt"));
  m_pApp->Scene().AskToSeeHand();
}

// The seated player answers as the run was told to, as the popup would,
// and says whom the popup names; left to the player, the run says whose
// popup stands and how many asks wait for theirs.
void CUnattendedRun::OnSeeHandAsk(uint32_t asker) {
  if (!m_pApp || !IsActive() || m_pApp->IsWatching()) return;
  // Asks the player turned away never reach him: no answer either.
  if (m_pApp->IsRejectingSeeHand() || m_pApp->IsUnwelcome(asker)) return;
  auto* frame = dynamic_cast<CGameFrameWnd*>(m_pApp->m_pMainWnd);
  auto* players = frame ? dynamic_cast<CGamePlayerView*>(frame->GetPlayerView()) : nullptr;
  if (!players || !players->GetSafeHwnd()) return;
  if (m_seeHand == SeeHandAnswer::kAsk) {
    PrintLine("see-hand ask of " + std::to_string(asker) + ": the popup of " + std::to_string(players->SeeHandAsker()) +
              " stands, " + std::to_string(players->WaitingSeeHandAsks().size()) + " wait");
    return;
  }
  const std::string name = GbkToUtf8(players->SeeHandAskerName(asker).str());
  PrintLine("see-hand ask of " + std::to_string(asker) + " names \"" + name + "\"");
  players->PostMessage(WM_SEEHAND_ANSWER, WPARAM(asker), m_seeHand == SeeHandAnswer::kAllow ? 1 : 0);
}

void CUnattendedRun::OnSeeHandAnswer(std::span<const uint8_t> answer) {
  if (!m_pApp || !m_pApp->IsWatching() || !IsActive() || answer.size() < kAnswerAllowedAt + 4) return;
  if (LoadLe32(answer.data() + kAnswerWatcherAt) != m_pApp->GetMyUserId()) return;
  // An allowed watcher's tiles follow the answer; a refusal is all he gets.
  if (LoadLe32(answer.data() + kAnswerAllowedAt) == 0) PrintLine(WatchedHandLine("refused"));
}

void CUnattendedRun::OnTilesDealt() {
  if (!m_pApp || !m_pApp->IsWatching() || !IsActive()) return;
  // The hand's sort runs first: the picture waits for the next throw.
  m_bSeenShotDue = true;
  PrintLine(WatchedHandLine("shown"));
}

bool CUnattendedRun::ReportRejoined() {
  if (!m_pApp || !IsActive() || m_pApp->IsWatching() || !m_pApp->IsRejoined()) return false;
  CMJGameInfo* info = m_pApp->GetGameInfo();
  if (!info || !info->IsHandRunning()) return false;
  CQorvTableScene& scene = m_pApp->Scene();
  // The table is painted later: the picture waits for the next throw.
  m_bRejoinShotDue = true;
  PrintLine("rejoined hand: " + OwnHandText(scene) + OwnHandArea());
  if (m_nHands > 0 && !scene.IsAutoPlayOn()) scene.SetAutoPlay();
  return true;
}
