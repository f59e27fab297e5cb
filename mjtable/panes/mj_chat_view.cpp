/*
 * Adds the mahjong table's lines to the framework's chat pane, and supplies a plain white pane for
 * use in its place. When the game is ready the pane writes the state text and, during a hand, the
 * round header; later lines are added as the frame calls the Show methods. Header and result texts
 * come from the game info, which must be up to date by then, while the start and see-hand lines
 * are built from the server's record and the names in the table state.
 */
#include "mjtable/panes/mj_chat_view.h"

#include "framework/game_app.h"
#include "framework/panes/pane_messages.h"
#include "messaging/ozl_log.h"
#include "mjtable/game_info.h"
#include "mjtable/mj_game_app.h"
#include "platform/core/le_bytes.h"

IMPLEMENT_DYNCREATE(CMJGameChatView, CGameChatView)

BEGIN_MESSAGE_MAP(CMJGameChatView, CGameChatView)
  ON_MESSAGE(WM_GAME_READY, OnMJGameReady)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CMJChatView2, CGameFormView)

BEGIN_MESSAGE_MAP(CMJChatView2, CGameFormView)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

constexpr size_t kStartedUserWord = 0;
constexpr size_t kAnswerPlayerWord = 0;
constexpr size_t kAnswerWatcherWord = 4;
constexpr size_t kAnswerAllowWord = 5;

// Null when the running application is not the mahjong one; the lines that need the game info are
// then left out.
CMJGameApp* MJApp() { return dynamic_cast<CMJGameApp*>(GetGameApp()); }

CMJGameInfo* GameInfo() {
  CMJGameApp* app = MJApp();
  return app ? app->GetGameInfo() : nullptr;
}

// Word `n` of a record from the server; false when the record is too short.
bool ReadWord(std::span<const uint8_t> record, size_t n, uint32_t& value) {
  // Word n ends at byte 4 * (n + 1), so word 5 needs a record of 24 bytes. On failure the value is
  // left as it was.
  if (record.size() < 4 * (n + 1)) return false;
  value = LoadLe32(record.data() + 4 * n);
  return true;
}

}  // namespace

CMJGameChatView::CMJGameChatView() : CGameChatView(kTemplateId) {}

void CMJGameChatView::OnInitialUpdate() {
  CGameChatView::OnInitialUpdate();
  Relayout(kLayoutMode);
  SetFaceButtonBitmap(kFaceIcon);
}

LRESULT CMJGameChatView::OnMJGameReady(WPARAM wparam, LPARAM lparam) {
  // The framework's handling comes first, so the table's lines follow whatever it adds.
  OnGameReady(wparam, lparam);
  CMJGameInfo* info = GameInfo();
  if (!info) return 0;
  AppendLine(info->GetStateText());
  // Between hands there is no header to show; the next one comes when the router has stored new
  // hand data.
  if (info->IsHandRunning()) ShowRoundHeader();
  return 0;
}

void CMJGameChatView::ShowRoundHeader() {
  if (CMJGameInfo* info = GameInfo()) AppendLine(info->FormatRoundHeader());
}

void CMJGameChatView::ShowHandResultText(std::span<const uint8_t>) {
  // Relies on the router having stored the result in the game info before it calls the panes.
  if (CMJGameInfo* info = GameInfo()) AppendLine(info->GetHandResultText());
}

void CMJGameChatView::ShowPlayerStarted(std::span<const uint8_t> record) {
  uint32_t user = 0;
  if (!ReadWord(record, kStartedUserWord, user)) {
    OzlLog("start line refused: %zu bytes", record.size());
    return;
  }
  CGamePaneApp* app = GetApp();
  if (!app) return;
  CString line;
  // The colour goes into the tag as a decimal number: 0x808080 becomes <c=8421504>.
  line.Format("<c=%d> %s 已经开始\r\n", int(kStartedColour), app->GetTableState().GetLabelByUserId(user).GetString());
  AppendLine(line);
}

void CMJGameChatView::ShowSeeHandAnswer(std::span<const uint8_t> record) {
  uint32_t player = 0, watcher = 0, allow = 0;
  // All three words must be readable before a line is made, so a short record adds nothing to the
  // chat.
  if (!ReadWord(record, kAnswerPlayerWord, player) || !ReadWord(record, kAnswerWatcherWord, watcher) ||
      !ReadWord(record, kAnswerAllowWord, allow)) {
    OzlLog("see-hand line refused: %zu bytes", record.size());
    return;
  }
  CGamePaneApp* app = GetApp();
  if (!app) return;
  const TableState& table = app->GetTableState();
  CString line;
  line.Format(" <c=%d>%s%s%s看牌 \r\n", int(kSeeHandColour), table.GetNameByUserId(player).GetString(),
              allow ? "允许" : "禁止", table.GetNameByUserId(watcher).GetString());
  AppendLine(line);
}

BOOL CMJChatView2::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, kWhite);
  // TRUE tells Windows the background is done, so it is not erased again with the class brush.
  return TRUE;
}
