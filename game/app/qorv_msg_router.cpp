/*
 * Takes server messages by code and carries them to the frame, panes, scene and run hooks. The two
 * exit-vote codes are size-checked and handled here, and the others go to the mahjong router. Most
 * of the overridden handlers let that router work first and then call the hooks, so a hook sees
 * the table after the change. The hand result is the exception: its whole sequence is written out
 * here.
 */
#include "game/app/qorv_msg_router.h"

#include <array>

#include "framework/frame_link.h"
#include "game/app/qorv_app.h"
#include "game/app/qorv_frame_link.h"
#include "game/app/run_hooks.h"
#include "game/rules/game_records.h"
#include "game/scene/qorv_table_scene.h"
#include "messaging/ozl_log.h"
#include "mjtable/game_info.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene_link.h"
#include "platform/afx/win_thread.h"
#include "platform/core/le_bytes.h"

using namespace qorv_message;

namespace {

// The exit vote and the tally are reached by a cast from the general main frame; a frame that does
// not implement CQorvFrameLink gives null, and callers then skip those steps.
CQorvFrameLink* QorvFrame(CMJGameApp* app) {
  return app ? dynamic_cast<CQorvFrameLink*>(app->GetMainFrame()) : nullptr;
}

}  // namespace

void CQorvMsgRouter::Dispatch(DWORD code, std::span<const uint8_t> body) {
  if (code != kExitRequest && code != kExitAnswer) {
    CMJMsgRouter::Dispatch(code, body);
    return;
  }
  const size_t needed = code == kExitRequest ? ExitRequestRecord::kSize : ExitAnswerRecord::kSize;
  // Longer bodies pass; a short one is logged and dropped before a handler sees it.
  if (body.size() < needed) {
    OzlLog("game message %u refused: %zu bytes, %zu needed", unsigned(code), body.size(), needed);
    return;
  }
  if (code == kExitRequest)
    OnExitRequest(body);
  else
    OnExitAnswer(body);
}

void CQorvMsgRouter::AppendChat(const char* markup) {
  if (CMJGameApp* app = GetMJApp()) app->AppendChatLine(markup);
}

void CQorvMsgRouter::OnExitRequest(std::span<const uint8_t> body) {
  ExitRequestRecord record;
  if (!record.ReadBody(body)) return;
  CMJGameApp* app = GetMJApp();
  if (!app) return;
  CQorvFrameLink* frame = QorvFrame(app);
  // A requester has one vote at a time: more requests while it is open
  // cost neither a popup nor a chat line.
  if (frame && frame->IsExitVoteOpen(record.RequesterId())) return;
  // The field is NUL-padded text; the popup gets it NUL-terminated.
  std::array<char, CQorvFrameLink::kReasonBytes> reason{};
  // The array starts as 64 zeros, so a reason of 5 bytes is followed by 59 of them.
  const std::string text = record.Reason();
  std::copy(text.begin(), text.end(), reason.begin());
  if (frame) frame->ShowExitVote(record.RequesterId(), reason);
  CString line;
  // The colour is written into the tag in decimal: 0x2C5858 becomes 2906200.
  line.Format(" <c=%d>%s请求退出 \r\n", int(kExitVoteColour), app->GetNameByUserId(record.RequesterId()).GetString());
  AppendChat(line);
}

void CQorvMsgRouter::OnExitAnswer(std::span<const uint8_t> body) {
  ExitAnswerRecord record;
  if (!record.ReadBody(body)) return;
  CMJGameApp* app = GetMJApp();
  if (!app) return;
  CString line;
  line.Format(" <c=%d>%s%s%s的退出请求 \r\n", int(kExitVoteColour),
              app->GetNameByUserId(record.AnswererId()).GetString(), record.Agrees() ? "答应" : "拒绝",
              app->GetNameByUserId(record.RequesterId()).GetString());
  AppendChat(line);
}

void CQorvMsgRouter::OnSessionClosed(std::span<const uint8_t> body) {
  CMJGameApp* app = GetMJApp();
  // Without a running thread or a main window there is nobody to tell.
  if (!AfxGetThread() || !app || !app->GetMainFrame()) {
    // Calls the bottom sink's version directly, passing over the mahjong router's handling, which
    // line of work is left to the normal case below.
    CGameNotifySink::OnSessionClosed(body);
    return;
  }
  CMJMsgRouter::OnSessionClosed(body);
}

void CQorvMsgRouter::OnHandData(std::span<const uint8_t> body) {
  // Must come before the base call, which takes the new hand: the hook is promised the screen as
  // the last hand left it.
  if (m_pHooks) m_pHooks->BeforeNewHand();
  CMJMsgRouter::OnHandData(body);
  if (m_pHooks) m_pHooks->OnNewHand();
}

void CQorvMsgRouter::OnTileThrown(std::span<const uint8_t> body) {
  CMJMsgRouter::OnTileThrown(body);
  if (m_pHooks) m_pHooks->OnTileThrown();
}

void CQorvMsgRouter::OnSeeHandAsk(std::span<const uint8_t> body) {
  CMJMsgRouter::OnSeeHandAsk(body);
  // The asker's id is the first 4 bytes, little-endian; a shorter body still goes to the base but
  // not to the hook.
  if (m_pHooks && body.size() >= 4) m_pHooks->OnSeeHandAsk(LoadLe32(body.data()));
}

void CQorvMsgRouter::OnSeeHandAnswer(std::span<const uint8_t> body) {
  CMJMsgRouter::OnSeeHandAnswer(body);
  if (m_pHooks) m_pHooks->OnSeeHandAnswer(body);
}

void CQorvMsgRouter::OnTilesDealt(std::span<const uint8_t> body) {
  CMJMsgRouter::OnTilesDealt(body);
  if (m_pHooks) m_pHooks->OnTilesDealt();
}

// The mahjong layer's steps, with the tally's column right after the
// chat's result line.
void CQorvMsgRouter::OnHandResult(std::span<const uint8_t> body) {
  // The base handler is not called, so a step added to it does not take effect here by itself.
  CMJGameApp* app = GetMJApp();
  if (!app) return;
  // Stored first, so that the panes, view and scene called below find this hand's result in the
  // game info.
  if (CMJGameInfo* info = app->GetGameInfo()) info->SetHandResult(body);
  CMJPanesLink* panes = app->GetPanes();
  if (panes) {
    panes->UpdateResults(body);
    panes->ShowHandResultText(body);
  }
  if (CQorvFrameLink* frame = QorvFrame(app)) frame->AddTallyHand(body);
  CGameFrameLink* frame = app->GetMainFrame();
  if (frame)
    if (CGameTableViewLink* view = frame->GetTableView()) view->OnGameOver();
  if (CMJSceneLink* scene = app->GetGameScene()) scene->OnHandResult(body);
  if (panes && frame && frame->GetSafeHwnd()) panes->EnterTable();
  // Leaving is no longer a forced exit.
  if (auto* qorv = dynamic_cast<CQorvApp*>(app)) qorv->DialogSite().OnHandOver();
  // Last, so the hook runs once the panes, tally, scene and exit dialog have all been told.
  if (m_pHooks) m_pHooks->OnHandResult(body);
}

void CQorvMsgRouter::OnPlayerStarted(std::span<const uint8_t> body) {
  CMJMsgRouter::OnPlayerStarted(body);
  CMJGameApp* app = GetMJApp();
  if (auto* scene = app ? dynamic_cast<CQorvTableScene*>(app->GetGameScene()) : nullptr)
    scene->RedrawSeat(int32_t(LoadLe32(body.data() + 12)));
}
