// The game client framework, as far as it stands:
//
//   app_services.h        CGameAppServices: what the framework needs of the application
//   frame_link.h          what the notification sink needs of the frame and its panes
//   game_channel.h        CGameChannel and the platform's requests
//   notify_sink.h         CGameNotifySink: the platform's notifications
//   comm_thread.h         CGameCommThread and the wait view it owns
//   comm_thread_control.h starting, driving and stopping the communication thread
//   proxy_socket.h, proxy_connector.h: connecting through a proxy
//   base64.h              CBase64
//   table_records.h, table_state.h: the hall's room, table and player records
#pragma once

#include "framework/app_services.h"
#include "framework/base64.h"
#include "framework/comm_thread.h"
#include "framework/comm_thread_control.h"
#include "framework/frame_link.h"
#include "framework/game_channel.h"
#include "framework/notify_sink.h"
#include "framework/proxy_connector.h"
#include "framework/proxy_socket.h"
#include "framework/table_records.h"
#include "framework/table_state.h"
