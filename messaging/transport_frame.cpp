/*
 * Writes and checks transport frames. Encode and Decode map the same fields to consecutive words,
 * so their two tables must keep one order. The CRC is taken with its flag and value words at 0:
 * the sender patches them in afterwards, and the check clears them before computing.
 */
#include "messaging/transport_frame.h"

#include "platform/core/le_bytes.h"
#include "messaging/crc32.h"


OzlTransportHead OzlTransportHead::Decode(const BYTE* b) {
  OzlTransportHead h;
  DWORD* fields[13] = {&h.dwFrameType, &h.dwSerial,       &h.dwCrcFlag,    &h.dwCrc,
                       &h.dwReserved16, &h.dwReserved20,  &h.dwMsgId,      &h.dwPieceIndex,
                       &h.dwLastPiece,  &h.dwReserved36,  &h.dwNeedResponse, &h.dwReserved44,
                       &h.dwReserved48};
  for (int i = 0; i < 13; ++i) *fields[i] = LoadLe32(b + 4 * i);
  return h;
}

void OzlTransportHead::Encode(BYTE* b) const {
  const DWORD fields[13] = {dwFrameType,  dwSerial,     dwCrcFlag,   dwCrc,         dwReserved16,
                            dwReserved20, dwMsgId,      dwPieceIndex, dwLastPiece, dwReserved36,
                            dwNeedResponse, dwReserved44, dwReserved48};
  for (int i = 0; i < 13; ++i) StoreLe32(b + 4 * i, fields[i]);
}

void OzlAppendFrame(COzlBuffer& out, const OzlTransportHead& head, const BYTE* piece, UINT n,
                    bool with_crc) {
  BYTE prefix[4 + OZL_FRAME_OVERHEAD];
  OzlTransportHead sent = head;
  sent.dwCrcFlag = 0;
  sent.dwCrc = 0;
  StoreLe32(prefix, OZL_FRAME_OVERHEAD + n);
  sent.Encode(prefix + 4);
  StoreLe32(prefix + 4 + OZL_HEAD_SIZE, n);

  // An offset is kept instead of a pointer, so the frame is still found if the appends move the
  // buffer's bytes.
  UINT start = out.GetSize();
  out.Append(prefix, sizeof prefix);
  out.Append(piece, n);
  if (!with_crc) return;
  CCrc32 crc;
  BYTE* frame = out.GetAt(start);
  DWORD value = crc.Compute(frame, sizeof prefix + n);
  StoreLe32(frame + OZL_FRAME_CRC_FLAG_OFFSET, 1);
  StoreLe32(frame + OZL_FRAME_CRC_OFFSET, value);
}

bool OzlIsFrameLengthValid(LONG length, UINT max_piece) {
  if (length == OZL_EMPTY_FRAME_LENGTH) return true;
  // A max_piece of 4000 admits 57 to 4056; the 64-bit sum cannot wrap for a large max_piece.
  return length > LONG(OZL_FRAME_OVERHEAD) && int64_t(length) <= int64_t(max_piece) + OZL_FRAME_OVERHEAD;
}

bool OzlCheckFrameCrc(BYTE* frame, UINT length) {
  if (LoadLe32(frame + OZL_FRAME_CRC_FLAG_OFFSET) == 0) return true;
  DWORD carried = LoadLe32(frame + OZL_FRAME_CRC_OFFSET);
  // This changes the caller's frame: a second check would see flag 0 and pass.
  StoreLe32(frame + OZL_FRAME_CRC_FLAG_OFFSET, 0);
  StoreLe32(frame + OZL_FRAME_CRC_OFFSET, 0);
  CCrc32 crc;
  // `length` leaves out the length word, which the CRC covers, hence the 4.
  return crc.Compute(frame, length + 4) == carried;
}
