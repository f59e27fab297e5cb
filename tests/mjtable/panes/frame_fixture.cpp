/*
 * Gives the recording panes their runtime classes and, instead of showing the person menu, counts
 * it and stores the watch entry's text and greyed state; a menu without that entry leaves the
 * earlier values.
 */
#include "tests/mjtable/panes/frame_fixture.h"

#include "platform/afx/menu_flags.h"

namespace mj_test {

IMPLEMENT_DYNCREATE(RecordingChat, CMJGameChatView)
IMPLEMENT_DYNAMIC(MissingPane, CGameFormView)
IMPLEMENT_DYNCREATE(RecordingPlayers, CMJGamePlayerView)

void RecordingPlayers::TrackPersonMenu(COwnerDrawMenu& popup, CPoint) {
  ++watch.menus;
  for (UINT i = 0; i < popup.GetMenuItemCount(); ++i) {
    if (popup.GetMenuItemID(int(i)) != kCmdAllowWatch) continue;
    const MenuItemData* item = popup.ItemData(int(i));
    watch.text = item ? item->text : std::wstring();
    watch.grayed = (popup.GetMenuState(i, MF_BYPOSITION) & MF_GRAYED) != 0;
  }
}

}  // namespace mj_test
