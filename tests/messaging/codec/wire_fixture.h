// Helpers shared by the codec tests: a key and the sender's side of a
// message (record -> pieces -> frames) as bytes.
#pragma once

#include <vector>

#include "messaging/message_codec.h"
#include "messaging/transform_flags.h"
#include "messaging/transport_frame.h"

namespace test_wire {

inline const BYTE kKey[16] = {0x51, 0x6f, 0x72, 0x76, 0x20, 0x6b, 0x65, 0x79,
                              0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

inline OzlTransformSettings Settings(DWORD cipher, DWORD compress) {
  return OzlTransformSettings{kKey, 128, cipher, compress};
}

inline std::vector<BYTE> Body(size_t n) {
  std::vector<BYTE> body(n);
  for (size_t i = 0; i < n; ++i) body[i] = BYTE((i * 131) ^ (i >> 9));
  return body;
}

inline void FillRecord(OzlMsgRecord& record, DWORD code, const std::vector<BYTE>& body) {
  record.SetCode(code);
  record.SetBody(body.data(), LONG(body.size()));
}

// All frames of one message, as a sender writes them.
inline std::vector<BYTE> Frames(const COzlBuffer& pieces, DWORD type, DWORD msg_id, bool crc,
                                DWORD need_response = 0) {
  COzlBuffer out;
  std::span<const BYTE> stream = pieces.View();
  OzlTransportHead head;
  head.dwFrameType = type;
  head.dwMsgId = msg_id;
  head.dwNeedResponse = need_response;
  while (stream.size() > 4) {
    UINT n = UINT(stream[0]) | (UINT(stream[1]) << 8) | (UINT(stream[2]) << 16) | (UINT(stream[3]) << 24);
    stream = stream.subspan(4);
    ++head.dwSerial;
    ++head.dwPieceIndex;
    head.dwLastPiece = stream.size() - n < 5 ? 1 : 0;
    OzlAppendFrame(out, head, stream.data(), n, crc);
    stream = stream.subspan(n);
  }
  auto view = out.View();
  return std::vector<BYTE>(view.begin(), view.end());
}

}  // namespace test_wire
