// The main frame's side of the exit exchange: the check when the window is
// closed during a game, the vote popup for another player's request and the
// answer to it.
#include "framework/draw_utils.h"
#include "game/dialogs/dialogs.h"
#include "game/dialogs/exit_request_dlg.h"
#include "game/dialogs/exit_vote_dlg.h"
#include "messaging/ozl_log.h"

namespace {

constexpr UINT kExitSound = 29015;
constexpr int kBoxSeconds = 5;
constexpr int kNoIcon = 0;
constexpr int kQuestionOkCancel = 33;  // MB_OKCANCEL | MB_ICONQUESTION
constexpr COLORREF kVoteColour = 0x808000;
constexpr int kVoteWidth = 200;
constexpr int kVoteHeight = 115;
constexpr int kVoteHoldSeconds = 30;

constexpr char kKeepPlaying[] =
    "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
constexpr char kPenaltyWarning[] = "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";

}  // namespace

INT_PTR RunExitRequestDialog(IExitSite& site, CWnd* parent) {
  CExitRequestDlg dialog(parent, site);
  const INT_PTR result = dialog.DoModal();
  if (result == -1) OzlLog("exit request dialog %u cannot be made", CExitRequestDlg::kTemplateId);
  return result;
}

BOOL RunExitCheck(IExitSite& site, CWnd* frame) {
  if (site.GetOwnExitRequests() < CExitRequestDlg::kMaxRequests) {
    site.PlaySoundResource(kExitSound);
    // Without the dialog the player cannot choose: he stays in the game.
    const INT_PTR answer = RunExitRequestDialog(site, frame);
    return answer == IDOK || answer == CExitRequestDlg::kHandOver;
  }
  if (site.IsFreeExit()) {
    site.CountdownMessageBox(kKeepPlaying, "确定", "取消", kBoxSeconds, kNoIcon);
    return FALSE;
  }
  return site.CountdownMessageBox(kPenaltyWarning, "确定", "取消", kBoxSeconds, kQuestionOkCancel) != IDCANCEL;
}

HWND PopupExitVote(IKitApplication& application, CWnd* owner, DWORD requester, std::span<const char> reason) {
  auto* popup = new CExitVoteDlg(owner, &application);
  popup->SetRequester(requester);
  popup->SetReason(reason);
  popup->SetBackColor(kVoteColour);
  popup->SetFillColor(kVoteColour);
  popup->SetSize(ScaleByDpiX(kVoteWidth), ScaleByDpiY(kVoteHeight));
  popup->SetHoldSeconds(kVoteHoldSeconds);
  // On failure the popup has deleted itself.
  if (!popup->Popup(CExitVoteDlg::kTemplateId, CWnd::GetForegroundWindow())) {
    OzlLog("exit vote popup %u cannot be made", CExitVoteDlg::kTemplateId);
    return nullptr;
  }
  return popup->m_hWnd;
}

HWND ShowExitVote(IExitSite& site, CWnd* frame, DWORD requester, std::span<const char> reason) {
  site.PlaySoundResource(kExitSound);
  return PopupExitVote(site, frame, requester, reason);
}

void AnswerExitVote(IExitSite& site, DWORD requester, int agree) {
  CString line;
  line.Format(" <c=%d>%s%s%s的退出请求 \r\n", int(CExitRequestDlg::kChatColour),
              LPCSTR(site.GetNameByUserId(site.GetMyUserId())), agree ? "答应" : "拒绝",
              LPCSTR(site.GetNameByUserId(requester)));
  site.AppendChatLine(line);
  site.SendExitAnswer(requester, agree);
}
