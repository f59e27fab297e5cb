// CMJGamePlayerView: the player list with the table's see-hand permission.
// A seated player allows or forbids each watcher of his own chair to see
// his hand, from the person menu or from the see-hand request popup; the
// answer goes to the server, the pane keeps the allowed watchers for its
// life, and the chat gets a line.
#pragma once

#include <cstdint>

#include "framework/panes/game_player_view.h"

class CMJGamePlayerView : public CGamePlayerView {
  DECLARE_DYNCREATE(CMJGamePlayerView)

 public:
  static constexpr UINT kTemplateId = 144;
  // The see-hand answer's record: ten words.
  static constexpr size_t kAnswerRecordBytes = 40;

  CMJGamePlayerView() : CGamePlayerView(kTemplateId) {}

  int IsSilverFirst() override { return 1; }
  void BuildWatchMenu(int row, COwnerDrawMenu& menu) override;
  bool IsWatchAllowed(uint32_t user) { return WatchAllowed().count(user) != 0; }

 protected:
  void OnWatchCommand();
  // wParam the watcher's user id, lParam non-zero to allow.
  LRESULT OnToggleWatch(WPARAM user, LPARAM allow);
  DECLARE_MESSAGE_MAP()
};
