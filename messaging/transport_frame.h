// The transport frame, one per piece of a message:
//   L (4) | OzlTransportHead (52) | piece length n (4) | n piece bytes
// with L = 56 + n the number of bytes behind the length word. All words are
// 32-bit little-endian. Used by both ends of a connection.
#pragma once

#include "messaging/ozl_buffer.h"
#include "platform/core/wintypes.h"

constexpr UINT OZL_MAX_PIECE_SIZE = 4000;  // both ends work through a 4000-byte piece buffer
constexpr UINT OZL_HEAD_SIZE = 52;
constexpr UINT OZL_FRAME_OVERHEAD = OZL_HEAD_SIZE + 4;  // head and piece length
constexpr LONG OZL_EMPTY_FRAME_LENGTH = 24;  // an L the length check lets through

constexpr DWORD OZL_FRAME_MESSAGE = 1;
constexpr DWORD OZL_FRAME_RESPONSE = 2;

struct OzlTransportHead {
  DWORD dwFrameType = 0;     // OZL_FRAME_MESSAGE or OZL_FRAME_RESPONSE
  DWORD dwSerial = 0;        // per-connection count of pieces sent, from 1
  DWORD dwCrcFlag = 0;       // 1: dwCrc holds the frame's CRC-32
  DWORD dwCrc = 0;
  DWORD dwReserved16 = 0;
  DWORD dwReserved20 = 0;
  DWORD dwMsgId = 0;         // per-connection count of messages; a response carries its request's
  DWORD dwPieceIndex = 0;    // 1 for the first piece of a message
  DWORD dwLastPiece = 0;     // 1 on the last piece
  DWORD dwReserved36 = 0;
  DWORD dwNeedResponse = 0;  // the sender waits for a response
  DWORD dwReserved44 = 0;
  DWORD dwReserved48 = 0;

  static OzlTransportHead Decode(const BYTE* bytes);
  void Encode(BYTE* bytes) const;
};

// Byte offsets of the CRC fields within a frame (from the length word).
constexpr UINT OZL_FRAME_CRC_FLAG_OFFSET = 4 + 8;
constexpr UINT OZL_FRAME_CRC_OFFSET = 4 + 12;

// Appends one frame for `n` piece bytes. With `with_crc` the CRC-32 of the
// whole frame (computed while the CRC flag and field are 0) goes into the
// CRC field and 1 into the flag; `head` itself is not changed.
void OzlAppendFrame(COzlBuffer& out, const OzlTransportHead& head, const BYTE* piece, UINT n,
                    bool with_crc);

// L may be OZL_EMPTY_FRAME_LENGTH, or 57 up to max_piece + 56.
bool OzlIsFrameLengthValid(LONG length, UINT max_piece);

// `frame` points at the length word of L + 4 bytes. A frame without the CRC
// flag passes; otherwise the CRC flag and field are set to 0 (as the sender
// computed them) and the CRC over the frame must equal the one it carried.
bool OzlCheckFrameCrc(BYTE* frame, UINT length);
