// The messaging library: the transport every message to and from the game
// server takes, and the small utilities other subsystems call.
//
//   ozl_buffer.h        COzlBuffer, the growable byte buffer
//   msg_record.h        OzlMsgRecord, OzlMsgContext, WM_OZL_MESSAGE
//   transport_frame.h   the 52-byte transport head and frames with CRC-32
//   crc32.h             CCrc32 (zlib's CRC-32)
//   split_join.h        cutting a message into pieces and joining them
//   frame_reader.h      cutting received bytes into frames
//   message_assembler.h joining the pieces of incoming messages
//   message_codec.h     record <-> pieces, through the transform
//   pack_transform.h    CPackTransform: zlib step and AES step with step heads
//   rijndael.h          CRijndael, AES-128/192/256 and the buffer cipher
//   pack_cipher.h, pack_compressor.h, zlib_streams.h: the steps' holders
//   ozl_socket.h        COzlSocket, the TCP client end with its worker thread
//   ozl_connection.h    COzlConnection, one connection's state
//   net_utils.h         address resolution, the connected test
//   ozl_log.h           the daily file log
//   launch_record.h     the command line the hall starts the client with
//   hall_messages.h     messages between the hall and the client, status record
//   hall_records.h      room, player and table records of the hall's messages
//   text_path.h, module_path.h, random_id.h, os_version_flags.h,
//   connection_key.h    path, text, id and system helpers
//   sync_guards.h       lock and counter scope guards
//
// Frames, pieces, reassembly and the transform work the same on either end
// of a connection, so a server can use them too.
#pragma once

#include "messaging/connection_key.h"
#include "messaging/crc32.h"
#include "messaging/frame_reader.h"
#include "messaging/hall_messages.h"
#include "messaging/hall_records.h"
#include "messaging/launch_record.h"
#include "messaging/message_assembler.h"
#include "messaging/message_codec.h"
#include "messaging/module_path.h"
#include "messaging/msg_record.h"
#include "messaging/net_utils.h"
#include "messaging/os_version_flags.h"
#include "messaging/ozl_buffer.h"
#include "messaging/ozl_log.h"
#include "messaging/ozl_socket.h"
#include "messaging/pack_transform.h"
#include "messaging/split_join.h"
#include "messaging/random_id.h"
#include "messaging/rijndael.h"
#include "messaging/sync_guards.h"
#include "messaging/text_path.h"
#include "messaging/transform_flags.h"
#include "messaging/transport_frame.h"
#include "messaging/zlib_streams.h"
