// The game client framework:
//
//   game_app.h            CGameApp: the application class, start-up and exit
//   game_frame.h          CGameFrameWnd: the main frame and the hall link
//   game_skin.h           CGameSkin: the skins and the skin menu
//   skin_library.h        CSkinLibrary: the skin library's stand-in
//   comm_wait_dlg.h       CCommWaitDlg: the communication thread's wait window
//   countdown_dlg.h       CCountdownMsgDlg and CountdownMessageBox
//   text_utils.h, draw_utils.h, sound_utils.h, path_utils.h, platform_settings.h:
//                         the framework's utilities
//   app_services.h        CGameAppServices: what the framework needs of the application
//   frame_link.h          what the notification sink needs of the frame and its panes
//   game_channel.h        CGameChannel and the platform's requests
//   notify_sink.h         CGameNotifySink: the platform's notifications
//   comm_thread.h         CGameCommThread and the wait view it owns
//   comm_thread_control.h starting, driving and stopping the communication thread
//   proxy_socket.h, proxy_connector.h: connecting through a proxy
//   base64.h              CBase64
//   table_records.h, table_state.h: the hall's room, table and player records
//   worker_threads.h      CWorkerThreads: background jobs joined at exit
#pragma once

#include "framework/app_services.h"
#include "framework/base64.h"
#include "framework/comm_thread.h"
#include "framework/comm_thread_control.h"
#include "framework/comm_wait_dlg.h"
#include "framework/countdown_dlg.h"
#include "framework/draw_utils.h"
#include "framework/frame_link.h"
#include "framework/game_app.h"
#include "framework/game_channel.h"
#include "framework/game_frame.h"
#include "framework/game_skin.h"
#include "framework/notify_sink.h"
#include "framework/path_utils.h"
#include "framework/platform_settings.h"
#include "framework/proxy_connector.h"
#include "framework/proxy_socket.h"
#include "framework/skin_library.h"
#include "framework/sound_utils.h"
#include "framework/table_records.h"
#include "framework/table_state.h"
#include "framework/text_utils.h"
#include "framework/worker_threads.h"
