/*
 * Routes each server notification to its handler, which updates the player records, tells the main
 * frame's panes or talks to the hall. Handlers that read the body first check its length with
 * HasBytes and drop the notification if it is too short. Dispatch returns early without an
 * application, so the handlers use m_pApp unchecked and must be reached through it. The frame and
 * its panes can be absent at any time and are tested at each use.
 */
#include "framework/notify_sink.h"

#include "messaging/ozl_log.h"
#include "platform/core/le_bytes.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

using namespace platform_notify;

namespace {

// A word the caller has made sure the body holds (HasBytes).
uint32_t Word(std::span<const uint8_t> body, size_t offset) { return LoadLe32(body, offset); }

}  // namespace

bool CGameNotifySink::HasBytes(DWORD code, std::span<const uint8_t> body, size_t needed) {
  // An empty body is refused even when nothing is needed.
  if (body.size() >= needed && !body.empty()) return true;
  OzlLog("notification %u of %zu bytes refused (%zu needed)", unsigned(code), body.size(), needed);
  return false;
}

CGameFrameLink* CGameNotifySink::GetMainFrame() { return m_pApp ? m_pApp->GetMainFrame() : nullptr; }

void CGameNotifySink::Dispatch(DWORD code, std::span<const uint8_t> body) {
  if (!m_pApp) return;
  switch (code) {
    case kPlayerData: OnPlayerDataUpdate(body); break;
    case kSessionClosed: OnSessionClosed(body); break;
    case kChat: OnChat(body); break;
    case kCall: OnCall(body); break;
    case kHallForward: OnHallForward(body); break;
    case kWatcherLeft: OnWatcherLeft(body); break;
    case kSilverShort: OnSilverShort(body); break;
    case kScoreShort: OnScoreShort(body); break;
    case kScoreOverLimit: OnScoreOverLimit(body); break;
    default: break;
  }
}

void CGameNotifySink::OnPlayerDataUpdate(std::span<const uint8_t> body) {
  if (!HasBytes(kPlayerData, body, kPlayerDataHead)) return;
  // The count comes from the server. It is compared with the remaining bytes divided by the entry
  // size, because multiplying a huge count could wrap; HasBytes has already made sure the
  // subtraction cannot go below zero.
  const uint32_t count = Word(body, 0);
  // The whole table of entries must be there before any of it is used.
  if (count > (body.size() - kPlayerDataHead) / kPlayerDataEntry) {
    OzlLog("notification %u announces %u entries in %zu bytes: refused", unsigned(kPlayerData),
           unsigned(count), body.size());
    return;
  }
  LeReader entries(body, kPlayerDataHead);
  for (uint32_t i = 0; i < count; ++i) {
    // Each entry gets a reader of its own, so the outer one moves on by a full entry even when the
    // user is unknown and the rest is skipped.
    LeReader entry(entries.Bytes(kPlayerDataEntry));
    const uint32_t userId = entry.U32();
    entry.Skip(4);
    const int32_t score = entry.I32();
    const int32_t silver = entry.I32();
    const uint32_t silverExtra = entry.U32();
    // The five words before it take 20 bytes, so the title runs from byte 20 to the end of the
    // entry.
    const auto titleField = entry.Rest();
    PlayerRecord* record = m_pApp->FindUserRecord(userId);
    if (!record) continue;
    record->SetScore(score);
    record->SetSilver(silver);
    record->SetSilverExtra(silverExtra);
    // The title may fill its part of the entry unterminated; the record's
    // field takes what fits, cut on a character boundary.
    record->SetLevelTitle(table_records_detail::ReadText(titleField.data(), titleField.size()));
  }
  // The pane is called after the records are updated, so it finds the new values in them.
  CGameFrameLink* frame = GetMainFrame();
  if (frame && frame->GetPlayerView()) frame->GetPlayerView()->UpdateUserData(body);
}

// The table is marked closed before the view hears of the game's end, so a check made from there
// already sees it closed. The connection is closed even when there is no frame.
void CGameNotifySink::OnSessionClosed(std::span<const uint8_t>) {
  if (CGameFrameLink* frame = GetMainFrame()) {
    frame->SetTableOpen(FALSE);
    if (frame->GetTableView()) frame->GetTableView()->OnGameOver();
  }
  m_pApp->ShowWaitText(nullptr);
  m_pApp->CloseConnection();
}

void CGameNotifySink::OnChat(std::span<const uint8_t> body) {
  if (!HasBytes(kChat, body, kChatRecordBytes)) return;
  CGameFrameLink* frame = GetMainFrame();
  // Only the fixed record is passed on; any bytes after it are cut off.
  if (frame && frame->GetChatView()) frame->GetChatView()->ShowChat(body.first(kChatRecordBytes));
}

void CGameNotifySink::OnCall(std::span<const uint8_t> body) {
  if (!HasBytes(kCall, body, kCallRecordBytes)) return;
  CGameFrameLink* frame = GetMainFrame();
  if (frame && frame->GetChatView()) frame->GetChatView()->ShowCall(body);
  // The word at offset 16 is compared with this player's id, so kCallRecordBytes must stay at
  // least 20. The sound does not depend on a chat pane being there.
  if (Word(body, 16) == m_pApp->GetMyUserId()) m_pApp->PlaySoundEffect(kCalledSound, 1);
}

void CGameNotifySink::OnHallForward(std::span<const uint8_t> body) {
  if (!HasBytes(kHallForward, body, 4)) return;
  CGameFrameLink* frame = GetMainFrame();
  HWND frame_window = frame ? frame->GetSafeHwnd() : nullptr;
  // A null window would post to this very thread: without a hall, drop it.
  HWND hall = m_pApp->GetHallWnd();
  // Posting does not wait for the hall's process. A missing hall window and a failed post end in
  // the same log line.
  if (!hall || !PostMessage(hall, WM_HALL_RELAY, WPARAM(frame_window), LPARAM(Word(body, 0))))
    OzlLog("notification %u: no hall window to relay to", unsigned(kHallForward));
}

void CGameNotifySink::OnWatcherLeft(std::span<const uint8_t> body) {
  if (!HasBytes(kWatcherLeft, body, 4)) return;
  PlayerRecord* record = m_pApp->FindUserRecord(Word(body, 0));
  if (!record) return;
  CGameFrameLink* frame = GetMainFrame();
  if (!frame) return;
  // The chat is told first, while the player pane has not yet been asked to drop the user.
  if (frame->GetChatView()) frame->GetChatView()->ShowWatcherLeave(*record);
  if (frame->GetPlayerView()) frame->GetPlayerView()->RemoveUser(*record);
}

// The format must hold exactly one %s, for the name of the user whose id is the first word. The
// caller must have checked that those 4 bytes are there.
void CGameNotifySink::ShowGameEndNotice(std::span<const uint8_t> body, const char* format) {
  CString text;
  text.Format(format, m_pApp->GetNameByUserId(Word(body, 0)).GetString());
  m_pApp->CountdownMessageBox(text, "确定", "取消", 5, 0);
  // Whatever the answer, the table's game is over for this client.
  CGameFrameLink* frame = GetMainFrame();
  // The frame is looked up only after the box returns, as it may have gone in the meantime.
  // Posting WM_CLOSE lets this handler finish before the close begins.
  if (frame && frame->GetSafeHwnd()) PostMessage(frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

// This notice and the two after it have the same body, a user id, and differ only in their text.
void CGameNotifySink::OnSilverShort(std::span<const uint8_t> body) {
  if (HasBytes(kSilverShort, body, 4)) ShowGameEndNotice(body, "%s的银子不够了，这一桌游戏结束。");
}

void CGameNotifySink::OnScoreShort(std::span<const uint8_t> body) {
  if (HasBytes(kScoreShort, body, 4)) ShowGameEndNotice(body, "%s的积分不够了，这一桌游戏结束。");
}

void CGameNotifySink::OnScoreOverLimit(std::span<const uint8_t> body) {
  if (HasBytes(kScoreOverLimit, body, 4)) ShowGameEndNotice(body, "%s的积分超出限制，这一桌游戏结束。");
}
