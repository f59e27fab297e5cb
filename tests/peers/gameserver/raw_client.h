// A client of the stand-in server built from the messaging library alone:
// writes hellos and requests as frames (or spoiled frames), reads replies
// and notifications back. Waits use poll, which takes any descriptor value.
#pragma once

#include <poll.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "messaging/frame_reader.h"
#include "messaging/message_assembler.h"
#include "messaging/message_codec.h"
#include "messaging/transform_flags.h"
#include "messaging/transport_frame.h"
#include "peers/gameserver/server/protocol.h"
#include "platform/core/le_bytes.h"
#include "platform/core/time.h"
#include "platform/net/winsock.h"

namespace gameserver_test {

using gameserver::kChannelKey;

inline const std::string kGreeting("Hello! Game Channel.", 21);

// A loopback port nobody listens on now, for a server program to take.
inline int FreePort() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof a;
  const bool bound = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0;
  closesocket(s);
  return bound ? ntohs(a.sin_port) : 0;
}

struct Reply {
  uint32_t type = 0;
  uint32_t msgId = 0;
  uint32_t code = 0;
  std::vector<uint8_t> body;
};

class RawClient {
 public:
  // Connected from `from` (a loopback address, host order): every address
  // of 127.0.0.0/8 reaches the server's.
  explicit RawClient(int port, uint32_t from = INADDR_LOOPBACK) {
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(from);
    const bool bound = from == INADDR_LOOPBACK || bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    connected_ = bound && connect(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawClient() { closesocket(socket_); }
  bool connected() const { return connected_; }

  void Hello(uint32_t declared, const std::string& text) {
    std::vector<uint8_t> b(4 + text.size());
    StoreLe32(b.data(), declared);
    std::copy(text.begin(), text.end(), b.begin() + 4);
    Write(b);
  }
  // One message as frames; `mangle` may spoil the frames before they go.
  void Request(uint32_t code, const std::vector<uint8_t>& body, bool need_reply,
               void (*mangle)(std::vector<uint8_t>&) = nullptr, DWORD compress = 0) {
    std::vector<uint8_t> bytes = Frames(code, body, need_reply, compress);
    if (mangle) mangle(bytes);
    Write(bytes);
  }
  // The frames of one request, as Request would write them.
  std::vector<uint8_t> Frames(uint32_t code, const std::vector<uint8_t>& body, bool need_reply, DWORD compress = 0) {
    return RequestFrames(code, body, need_reply, compress, ++id_, serial_);
  }
  // The frames of one request with message id `id`, their serials counted
  // on from `serial`; a test makes large ones before it connects.
  static std::vector<uint8_t> RequestFrames(uint32_t code, const std::vector<uint8_t>& body, bool need_reply,
                                            DWORD compress, uint32_t id, uint32_t& serial) {
    OzlMsgRecord record;
    record.SetCode(code);
    record.SetBody(body.data(), LONG(body.size()));
    COzlBuffer pieces;
    OzlPackMessage(record, OzlTransformSettings{kChannelKey, 128, OZL_CIPHER_AES, compress}, 4000, pieces);
    COzlBuffer out;
    OzlTransportHead head;
    head.dwFrameType = OZL_FRAME_MESSAGE;
    head.dwMsgId = id;
    head.dwNeedResponse = need_reply;
    std::span<const BYTE> s = pieces.View();
    while (s.size() > 4) {
      uint32_t n = LoadLe32(s.data());
      s = s.subspan(4);
      head.dwSerial = ++serial;
      ++head.dwPieceIndex;
      head.dwLastPiece = s.size() - n < 5;
      OzlAppendFrame(out, head, s.data(), n, true);
      s = s.subspan(n);
    }
    return std::vector<uint8_t>(out.View().begin(), out.View().end());
  }
  void Write(const std::vector<uint8_t>& b) { send(socket_, reinterpret_cast<const char*>(b.data()), int(b.size()), 0); }
  // Writes `b` up to `times` times, until the server closes the connection;
  // how many times it went out whole.
  int WriteRepeatedly(const std::vector<uint8_t>& b, int times) {
    for (int i = 0; i < times; ++i)
      for (size_t done = 0; done < b.size();) {
        int n = send(socket_, reinterpret_cast<const char*>(b.data()) + done, int(b.size() - done), 0);
        if (n <= 0) return i;
        done += size_t(n);
      }
    return times;
  }

  // The wait for a message that is due is long: it only ends a run that went wrong.
  std::optional<Reply> Read(int timeout_ms = 15000) {
    DWORD start = GetTickCount();
    for (;;) {
      OzlCutFrames(in_, 4000, [&](BYTE* frame, UINT length) {
        OzlTransportHead head = OzlTransportHead::Decode(frame);
        OzlMessageAssembler& assembler = head.dwFrameType == 2 ? responses_ : messages_;
        OzlTransportHead as_message = head;
        as_message.dwFrameType = 1;
        if (assembler.Offer(as_message, {frame + 56, length - 56}, {}) != OzlMessageAssembler::Result::kComplete)
          return true;
        std::unique_ptr<OzlMsgContext> context;
        std::unique_ptr<OzlMsgRecord> record;
        const COzlBuffer& b = assembler.Buffer();
        if (OzlUnpackMessage(b.GetAt(0), b.GetSize(), context, record, kChannelKey, 128, OZL_CIPHER_AES, 0, 4000)) {
          got_.push_back(Reply{head.dwFrameType, head.dwMsgId, record->GetCode(),
                               std::vector<uint8_t>(record->pBody, record->pBody + record->nBodyLen)});
        }
        assembler.Reset();
        return true;
      });
      if (!got_.empty()) {
        Reply first = got_.front();
        got_.erase(got_.begin());
        return first;
      }
      int left = timeout_ms - int(GetTickCount() - start);
      if (left <= 0) return std::nullopt;
      if (!Readable(20)) continue;
      char chunk[8192];
      int n = recv(socket_, chunk, sizeof chunk, 0);
      if (n <= 0) return std::nullopt;
      in_.Append(chunk, UINT(n));
    }
  }
  // Takes the frames of one message off the wire without joining them
  // (joining a large message costs the client far more than the server);
  // the number of piece bytes, or 0 when the stream ended first.
  size_t SkipMessage(int timeout_ms = 10000) {
    DWORD start = GetTickCount();
    size_t bytes = 0;
    bool last = false;
    while (!last) {
      // The cut stops at the message's last frame: the next message's
      // frames stay for the next call.
      OzlCutFrames(in_, 4000, [&](BYTE* frame, UINT length) {
        OzlTransportHead head = OzlTransportHead::Decode(frame);
        bytes += length - 56;
        last = head.dwLastPiece != 0;
        return !last;
      });
      if (last) break;
      if (int(GetTickCount() - start) > timeout_ms) return 0;
      if (!Readable(20)) continue;
      char chunk[65536];
      int n = recv(socket_, chunk, sizeof chunk, 0);
      if (n <= 0) return 0;
      in_.Append(chunk, UINT(n));
    }
    return bytes;
  }
  // True when the server has closed this connection.
  bool ClosedByServer(int timeout_ms = 3000) {
    DWORD start = GetTickCount();
    while (int(GetTickCount() - start) < timeout_ms) {
      if (!Readable(20)) continue;
      char chunk[256];
      if (recv(socket_, chunk, sizeof chunk, 0) <= 0) return true;
    }
    return false;
  }

 private:
  bool Readable(int timeout_ms) {
    pollfd p{int(socket_), POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) == 1;
  }

  SOCKET socket_;
  bool connected_ = false;
  uint32_t id_ = 0, serial_ = 0;
  COzlBuffer in_;
  OzlMessageAssembler messages_, responses_;
  std::vector<Reply> got_;
};

}  // namespace gameserver_test
