#include "game/app/unattended_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "game/app/qorv_app.h"
#include "game/app/shot_report.h"
#include "game/dialogs/result_dlg.h"
#include "framework/game_frame.h"
#include "game/frame/main_frame.h"
#include "game/rules/game_records.h"
#include "messaging/ozl_log.h"
#include "platform/core/file_writes.h"
#include "platform/display/display.h"

namespace {

constexpr int kChairs = 4;
constexpr int kMaxHands = 100000;

}  // namespace

void CUnattendedRun::Configure(CQorvApp* app) {
  const char* hands = std::getenv(kHandsVariable);
  const char* shots = std::getenv(kShotsVariable);
  const char* see_hand = std::getenv(kSeeHandVariable);
  int count = 0;
  if (hands && std::strcmp(hands, kEndlessHands) == 0) {
    // Plays on until it is stopped.
    count = std::numeric_limits<int>::max();
  } else if (hands && *hands) {
    char* end = nullptr;
    const long n = std::strtol(hands, &end, 10);
    if (end && *end == '\0' && n > 0 && n <= kMaxHands)
      count = int(n);
    else
      OzlLog("%s=%s is not a count of hands: ignored", kHandsVariable, hands);
  }
  SeeHandAnswer answer = SeeHandAnswer::kAsk;
  if (see_hand && *see_hand) {
    if (std::strcmp(see_hand, "allow") == 0)
      answer = SeeHandAnswer::kAllow;
    else if (std::strcmp(see_hand, "forbid") == 0)
      answer = SeeHandAnswer::kForbid;
    else
      OzlLog("%s=%s is neither allow nor forbid: ignored", kSeeHandVariable, see_hand);
  }
  Configure(app, count, shots ? shots : "", answer);
  if (const char* report = std::getenv(kTableReportVariable); report && *report) ReportTableTo(report);
}

void CUnattendedRun::Configure(CQorvApp* app, int hands, std::string shots_folder, SeeHandAnswer see_hand) {
  m_pApp = app;
  m_nHands = hands > 0 ? hands : 0;
  m_shots = std::move(shots_folder);
  m_seeHand = see_hand;
  if (m_pApp && IsActive()) m_pApp->Scene().SetFrameHook([this] { OnFrame(); });
}

void CUnattendedRun::PressStart() {
  if (!m_pApp || m_nHands <= 0 || m_pApp->IsWatching()) return;
  // A table whose game was ended by the server takes no start any more.
  auto* frame = dynamic_cast<CGameFrameWnd*>(m_pApp->m_pMainWnd);
  if (!frame || !frame->IsTableOpen()) return;
  m_pApp->Scene().OnStartPressed();
}

void CUnattendedRun::OnTableEntered() {
  if (m_pApp) m_nOwnEntityMark = m_pApp->Scene().Entities().LastEntityId();
  // Back in a running hand: no start until it ends.
  if (!ReportRejoined()) PressStart();
}

void CUnattendedRun::BeforeNewHand() {
  if (!m_bResultShotDue) return;
  TakeResultPictures();
  m_bNextHandCame = true;
}

void CUnattendedRun::OnNewHand() {
  ++m_nDeals;
  m_bDealShotDue = true;
  m_bSeenShotDue = false;
  if (!m_pApp || m_nHands <= 0 || m_pApp->IsWatching()) return;
  CQorvTableScene& scene = m_pApp->Scene();
  if (!scene.IsAutoPlayOn()) scene.SetAutoPlay();
}

void CUnattendedRun::OnTileThrown() {
  // The clock shows once the deal and its flowers have been shown.
  if (m_pApp && m_pApp->Scene().Clock().bVisible) SaveDealShot();
  if (m_bSeenShotDue) {
    m_bSeenShotDue = false;
    SaveShot("seen", m_nDeals);
  }
  if (m_bRejoinShotDue) {
    m_bRejoinShotDue = false;
    SaveShot("rejoined", 1);
  }
}

void CUnattendedRun::SaveDealShot() {
  if (!m_bDealShotDue) return;
  m_bDealShotDue = false;
  SaveShot("deal", m_nDeals);
  AskToSeeHand();
}

std::string CUnattendedRun::FormatHand(int hand, int own_chair, std::span<const uint8_t> hand_result) {
  HandResultRecord result;
  if (hand_result.size() >= result.bytes().size())
    std::copy_n(hand_result.begin(), result.bytes().size(), result.bytes().begin());
  const int own = own_chair >= 0 && own_chair < kChairs ? result.Points(own_chair) : 0;
  std::string line = "hand " + std::to_string(hand) + ": " + std::to_string(own) + " points";
  for (int c = 0; c < kChairs; ++c) line += " " + std::to_string(result.Points(c));
  line += " silver";
  for (int c = 0; c < kChairs; ++c) line += " " + std::to_string(result.Silver(c));
  return line;
}

void CUnattendedRun::OnHandResult(std::span<const uint8_t> hand_result) {
  ++m_nResults;
  if (!IsActive() || !m_pApp) return;
  m_pending = FormatHand(m_nResults, m_pApp->GetMyChair(), hand_result);
  m_bResultShotDue = true;
  m_bNextHandCame = false;
  // The picture and the end wait until the result is on the screen.
  if (m_pApp->m_pMainWnd) m_pApp->m_pMainWnd->PostMessage(WM_QORV_RESULT_SHOWN, 0, 0);
}

void CUnattendedRun::TakeResultPictures() {
  if (!m_bResultShotDue) return;
  m_bResultShotDue = false;
  // A hand that ended before a throw after its deal has the deal's picture now.
  SaveDealShot();
  SaveShot("result", m_nResults);
  SaveResultDialogShot(m_nResults);
  if (!m_pending.empty()) {
    // The tally has its column for the hand by now: the router adds it with
    // the result, before the result is on the screen.
    auto* frame = dynamic_cast<CMainFrame*>(m_pApp->m_pMainWnd);
    m_lines.push_back(m_pending + " tally columns " + std::to_string(frame ? frame->GetTallyHandCount() : 0));
    m_pending.clear();
    PrintLine(m_lines.back());
  }
}

void CUnattendedRun::AfterResultShown() {
  if (!m_pApp || m_bDone || m_nBetweenFramesLeft > 0) return;
  TakeResultPictures();
  if (m_nHands <= 0) return;
  // A table already in its next hand needs neither a restart nor a start.
  if (m_nResults < m_nHands && m_bNextHandCame) return;
  // The table cleared as a confirmed result clears it. A seated player's
  // picture of it waits for the frame that draws it; then the next hand,
  // or the end.
  m_pApp->Scene().RestartTable();
  if (m_shots.empty() || m_pApp->IsWatching())
    AfterRestart();
  else
    m_nBetweenFramesLeft = kFramesUntilRestartDrawn;
}

void CUnattendedRun::AfterRestart() {
  if (m_nResults < m_nHands) {
    PressStart();
    return;
  }
  m_bDone = true;
  m_pApp->PostCloseToMainWindow();
}

void CUnattendedRun::OnFrame() {
  if (m_nBetweenFramesLeft > 0 && --m_nBetweenFramesLeft == 0) {
    SaveShot("between", m_nResults);
    AfterRestart();
  }
  WriteReport();
}

void CUnattendedRun::WriteReport() {
  if (m_reportPath.empty()) return;
  std::string now = shot_report::DescribePlay(*m_pApp);
  if (now.empty() || now == m_lastReport) return;
  // Whole or not at all, so that a watcher never reads half a file.
  if (WriteFileWhole(m_reportPath, now)) m_lastReport = std::move(now);
}

void CUnattendedRun::ReportTableTo(std::string path) {
  m_reportPath = std::move(path);
  if (!m_pApp) return;
  m_pApp->Scene().SetFrameHook([this] { OnFrame(); });
  // A parked table draws no frame for a change beside it (a chat line).
  m_pApp->Scene().SetParkedIdleHook([this] { WriteReport(); });
}

void CUnattendedRun::SaveShot(const char* kind, int number) {
  if (m_shots.empty() || !m_pApp || !m_pApp->m_pMainWnd) return;
  const std::string stem = m_shots + "/" + kind + "-" + std::to_string(number);
  // The table's last changes may not have reached an engine frame yet (the
  // server's messages can come faster than frames), and what is still to
  // be painted is painted first: a hand may end before the first paint.
  CQorvTableScene& scene = m_pApp->Scene();
  auto* frame = dynamic_cast<CGameFrameWnd*>(m_pApp->m_pMainWnd);
  CWnd* table = frame ? dynamic_cast<CWnd*>(frame->GetTableView()) : nullptr;
  if (scene.IsScreenReady() && table) {
    scene.Present();
    table->Invalidate(FALSE);
  }
  m_pApp->m_pMainWnd->UpdateWindow();
  NoteShot(stem, display::SavePng(m_pApp->m_pMainWnd->GetSafeHwnd(), stem + ".png") &&
                    WriteFileWhole(stem + ".json", shot_report::DescribeMainWindow(*m_pApp, m_nOwnEntityMark)));
  if (m_cloth == shot_report::ClothShot::kNotYet) {
    m_cloth = shot_report::SaveTableCloth(*m_pApp, m_shots + "/cloth.png");
    if (m_cloth == shot_report::ClothShot::kNotSaved) OzlLog("%s/cloth.png not saved", m_shots.c_str());
  }
}

void CUnattendedRun::NoteShot(const std::string& stem, bool saved) {
  if (saved) {
    m_shotFailures.Succeeded();
  } else if (m_shotFailures.Failed()) {
    OzlLog("screenshot %s not saved, nor the next ones until one is", (stem + ".png").c_str());
  }
}

void CUnattendedRun::SaveResultDialogShot(int number) {
  CResultDlg* dialog = m_shots.empty() || !m_pApp ? nullptr : m_pApp->Scene().GetResultDlg();
  if (!dialog || !dialog->GetSafeHwnd() || !::IsWindowVisible(dialog->GetSafeHwnd())) return;
  const std::string stem = m_shots + "/result-" + std::to_string(number) + "-dialog";
  dialog->UpdateWindow();
  NoteShot(stem, display::SavePng(dialog->GetSafeHwnd(), stem + ".png") &&
                    WriteFileWhole(stem + ".json", shot_report::DescribeResultDialog(*dialog)));
}
