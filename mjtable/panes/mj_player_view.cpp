/*
 * Lets a seated player switch a watcher's sight of his hand on and off. BuildWatchMenu sets up the
 * menu line, OnWatchCommand turns a choice into WM_SEEHAND_ANSWER with the opposite of the present
 * state, and OnToggleWatch sends the answer, updates the allowed set and tells the panes.
 */
#include "mjtable/panes/mj_player_view.h"

#include "framework/game_app.h"
#include "framework/uikit/bitmap_btn_dlg.h"
#include "mjtable/mj_connection.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene_link.h"
#include "platform/afx/menu_flags.h"
#include "platform/core/le_bytes.h"

IMPLEMENT_DYNCREATE(CMJGamePlayerView, CGamePlayerView)

BEGIN_MESSAGE_MAP(CMJGamePlayerView, CGamePlayerView)
  ON_COMMAND(CGamePlayerView::kCmdAllowWatch, OnWatchCommand)
  ON_MESSAGE(WM_SEEHAND_ANSWER, OnToggleWatch)
END_MESSAGE_MAP()

namespace {

CMJGameApp* MJApp() { return dynamic_cast<CMJGameApp*>(GetGameApp()); }

}  // namespace

void CMJGamePlayerView::BuildWatchMenu(int row, COwnerDrawMenu& menu) {
  // Greyed first and enabled only at the end, so each early return leaves the command shut. The
  // text changes for a watcher at any chair, but only one at the user's own chair can be switched.
  menu.EnableMenuItem(kCmdAllowWatch, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
  CGamePaneApp* app = GetApp();
  if (!app || app->IsWatching()) return;
  const TableState& table = app->GetTableState();
  const uint32_t user = GetContextUser();
  if (!table.IsWatcher(user)) return;
  const bool own_watcher = table.GetChairByUserId(user) == app->GetMyChair();
  CString text;
  text.Format(IsWatchAllowed(user) ? "禁止%s看牌" : "允许%s看牌", List().GetItemText(row, 0).GetString());
  menu.ModifyODMenu(text.GetString(), kCmdAllowWatch);
  if (own_watcher) menu.EnableMenuItem(kCmdAllowWatch, MF_BYCOMMAND | MF_ENABLED);
}

void CMJGamePlayerView::OnWatchCommand() {
  const uint32_t user = GetContextUser();
  if (RowOf(user) < 0) return;
  SendMessage(WM_SEEHAND_ANSWER, WPARAM(user), IsWatchAllowed(user) ? 0 : 1);
}

LRESULT CMJGamePlayerView::OnToggleWatch(WPARAM wparam, LPARAM lparam) {
  CMJGameApp* app = MJApp();
  CMJConnection* connection = app ? app->GetConnection() : nullptr;
  const uint32_t user = uint32_t(wparam);
  const int allow = lparam ? 1 : 0;
  // The set changes only after the send succeeds, so a failed send leaves the old permission in
  // place.
  if (!connection || !connection->SendSeeHandReply(user, allow)) return 0;
  DropWaitingAsk(user);  // answered: a popup still to come for him would ask again
  if (allow) WatchAllowed().insert(user);
  else WatchAllowed().erase(user);
  // Six of the ten words are filled; bytes 24 to 39 stay zero. The panes are handed this local
  // array, which lives only until the method returns.
  uint8_t record[kAnswerRecordBytes] = {};
  StoreLe32(record, app->GetMyUserId());
  StoreLe32(record + 4, app->GetRoomId());
  StoreLe32(record + 8, app->GetTableNo());
  StoreLe32(record + 12, uint32_t(app->GetMyChair()));
  StoreLe32(record + 16, user);
  StoreLe32(record + 20, uint32_t(allow));
  if (CMJPanesLink* panes = app->GetPanes()) panes->ShowSeeHandAnswer(record);
  return 0;
}
