// The mahjong table's main window and its panes:
//
//   mj_frame_wnd.h     CMJGameFrameWnd: the splitter layout, the pane getters, the ready fan-out
//   mj_table_view2.h   CMJGameTableView2: the engine-drawn table pane and its one-second tick
//   mj_chat_view.h     CMJGameChatView and its empty stand-in CMJChatView2
//   mj_player_view.h   CMJGamePlayerView: the player list with the see-hand permission
//   mj_operate_view.h  CMJOperateView: the rules, settings and close buttons
#pragma once

#include "mjtable/panes/mj_chat_view.h"
#include "mjtable/panes/mj_frame_wnd.h"
#include "mjtable/panes/mj_operate_view.h"
#include "mjtable/panes/mj_player_view.h"
#include "mjtable/panes/mj_table_view2.h"
