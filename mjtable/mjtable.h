// The mahjong table client's foundation:
//
//   mj_game_app.h       CMJGameApp: the mahjong layer of the application object
//   seat_map.h          CMJSeatMap: chairs and view positions
//   game_info.h         CMJGameInfo: the hand as the table reads it
//   scene_link.h        what the router, the builders and the application call on the scene and panes
//   mj_table_pane.h     CMJTablePane: what the frame asks of a table pane, however it draws
//   game_requests.h     request ids, record sizes and MJRequestRecord
//   mj_connection.h     CMJConnection: the game requests and their answers
//   msg_router.h        CMJMsgRouter: server messages to the scene
//   request_builders.h  CMJRequestBuilders: own actions to game requests
//   seat_painter.h      CMJSeatPainter: who sits where, voice folders, name boxes,
//                       and the GDI table's names and dealer mark
//   skin_bitmap.h       CSkinBitmap: a skin picture the holder deletes
#pragma once

#include "mjtable/game_info.h"
#include "mjtable/game_requests.h"
#include "mjtable/mj_connection.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/mj_table_pane.h"
#include "mjtable/msg_router.h"
#include "mjtable/request_builders.h"
#include "mjtable/scene_link.h"
#include "mjtable/seat_map.h"
#include "mjtable/seat_painter.h"
#include "mjtable/skin_bitmap.h"
