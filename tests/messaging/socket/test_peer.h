// A small server for the socket tests, on 127.0.0.1 through the platform's
// sockets: it accepts one client, reads its hello and its messages, and
// writes responses and notifications as the game server would.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/le_bytes.h"
#include "messaging/frame_reader.h"
#include "messaging/message_assembler.h"
#include "messaging/message_codec.h"
#include "messaging/transform_flags.h"
#include "messaging/transport_frame.h"
#include "platform/core/time.h"
#include "platform/net/winsock.h"
#include "support/loopback.h"

namespace test_peer {

// Plays the server end of one loopback connection for a test. Accept has to succeed before
// anything is read or written. Incoming bytes gather in in_, from which ReadHello and then
// ReadMessage take theirs off the front, so bytes left by one call serve the next. Outgoing
// messages are packed and cut into frames by Frames and written by WriteAll, with kKey used in
// both directions.
inline const BYTE kKey[16] = {0x51, 0x6f, 0x72, 0x76, 0x20, 0x6b, 0x65, 0x79,
                              0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

// Mixing in i >> 9 is needed because i * 131 repeats every 256 bytes: with salt 0, byte 0 is 0 and
// byte 512 is 1, so blocks put back in the wrong order can show up.
inline std::vector<BYTE> Body(size_t n, unsigned salt = 0) {
  std::vector<BYTE> body(n);
  for (size_t i = 0; i < n; ++i) body[i] = BYTE((i * 131 + salt) ^ (i >> 9));
  return body;
}

struct Received {
  OzlTransportHead lastHead;  // head of the message's last piece
  // Heads of the frames that passed the CRC check during one ReadMessage call, in order of
  // arrival.
  std::vector<OzlTransportHead> heads;
  std::unique_ptr<OzlMsgRecord> record;
};

class Peer {
 public:
  explicit Peer(int receive_buffer = 0) : listener_(receive_buffer) {}
  ~Peer() { CloseClient(); }
  int port() const { return listener_.port; }

  bool Accept(int timeout_ms = 5000) {
    // Waiting here first keeps the accept below from blocking when no client connects.
    if (!Readable(listener_.handle, timeout_ms)) return false;
    client_ = listener_.Accept();
    return client_ != INVALID_SOCKET;
  }
  void CloseClient() {
    if (client_ != INVALID_SOCKET) closesocket(client_);
    // Resetting the handle keeps the destructor from closing the socket again after a test has
    // closed it.
    client_ = INVALID_SOCKET;
  }

  // The hello frame: a length word and that many bytes.
  std::optional<std::string> ReadHello(int timeout_ms = 5000) {
    if (!Fill(4, timeout_ms)) return std::nullopt;
    UINT n = LoadLe32(in_.GetAt(0));
    // The length word is still in in_, so it counts towards the total. On a time-out nothing has
    // been discarded, and a later call starts again at the same word.
    if (!Fill(4 + n, timeout_ms)) return std::nullopt;
    std::string hello(reinterpret_cast<const char*>(in_.GetAt(4)), n);
    in_.Discard(4 + n);
    return hello;
  }

  // The next whole message from the client, or nothing on time-out or EOF.
  std::optional<Received> ReadMessage(int timeout_ms = 5000) {
    // One time budget covers the whole message: with 5000 ms and 1200 gone, the next read may wait
    // 3800. The unsigned difference stays right when the tick count wraps.
    DWORD start = GetTickCount();
    Received result;
    bool done = false;
    auto handler = [&](BYTE* frame, UINT length) {
      crc_flags_.push_back(LoadLe32(frame + 8));  // before the check zeroes it
      if (!OzlCheckFrameCrc(frame - 4, length)) return false;
      OzlTransportHead head = OzlTransportHead::Decode(frame);
      result.heads.push_back(head);
      auto r = assembler_.Offer(head, {frame + OZL_FRAME_OVERHEAD, length - OZL_FRAME_OVERHEAD}, {});
      if (r == OzlMessageAssembler::Result::kComplete) {
        std::unique_ptr<OzlMsgContext> context;
        const COzlBuffer& b = assembler_.Buffer();
        // If unpacking fails, done stays false and the loop goes on to later frames.
        done = OzlUnpackMessage(b.GetAt(0), b.GetSize(), context, result.record, kKey, 128,
                                OZL_CIPHER_AES, 0, OZL_MAX_PIECE_SIZE);
        result.lastHead = head;
        return false;  // stop behind this message
      }
      return true;
    };
    for (;;) {
      OzlFrameStatus status = OzlCutFrames(in_, OZL_MAX_PIECE_SIZE, handler);
      if (done) return result;
      if (status == OzlFrameStatus::kBadLength) return std::nullopt;
      // Cut again before reading, since further frames may already be waiting in in_.
      if (status == OzlFrameStatus::kRefused) continue;
      int left = timeout_ms - int(GetTickCount() - start);
      if (left <= 0 || !ReadSome(left)) return std::nullopt;
    }
  }

  // Writes a message as frames of `type` under message id `id`.
  bool SendMessage(DWORD type, DWORD id, DWORD code, const std::vector<BYTE>& body, bool crc = true) {
    return WriteAll(Frames(type, id, code, body, crc));
  }
  std::vector<BYTE> Frames(DWORD type, DWORD id, DWORD code, const std::vector<BYTE>& body, bool crc) {
    OzlMsgRecord record;
    record.SetCode(code);
    record.SetBody(body.data(), LONG(body.size()));
    COzlBuffer pieces;
    OzlPackMessage(record, OzlTransformSettings{kKey, 128, OZL_CIPHER_AES, 0}, 4000, pieces);
    COzlBuffer out;
    std::span<const BYTE> stream = pieces.View();
    OzlTransportHead head;
    head.dwFrameType = type;
    head.dwMsgId = id;
    while (stream.size() > 4) {
      UINT n = LoadLe32(stream.data());
      stream = stream.subspan(4);
      // The serial runs on across messages, while the piece index belongs to this message's head.
      head.dwSerial = ++serial_;
      ++head.dwPieceIndex;
      // Fewer than 5 bytes left cannot hold a length word and data, matching the loop's condition.
      // For pieces of 4000 and 100 bytes, 104 remain after the first, giving 0, and none after the
      // second, giving 1.
      head.dwLastPiece = stream.size() - n < 5 ? 1 : 0;
      OzlAppendFrame(out, head, stream.data(), n, crc);
      stream = stream.subspan(n);
    }
    return std::vector<BYTE>(out.View().begin(), out.View().end());
  }
  bool WriteAll(const std::vector<BYTE>& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      // send may accept only part of the bytes, so the loop resumes at the first unsent one.
      int n = send(client_, reinterpret_cast<const char*>(bytes.data() + at), int(bytes.size() - at), 0);
      if (n <= 0) return false;
      at += size_t(n);
    }
    return true;
  }
  // Reads until EOF or the time runs out; true on EOF.
  bool DrainToEof(int timeout_ms, std::vector<BYTE>* bytes = nullptr) {
    DWORD start = GetTickCount();
    for (;;) {
      if (bytes) bytes->insert(bytes->end(), in_.View().begin(), in_.View().end());
      in_.Discard(in_.GetSize());
      int left = timeout_ms - int(GetTickCount() - start);
      if (left <= 0) return false;
      // ReadSome also fails on a time-out; eof_ tells the two apart.
      if (!ReadSome(left)) return eof_;
    }
  }
  const std::vector<DWORD>& crc_flags() const { return crc_flags_; }

 private:
  // The time limit applies to each read, not to the whole fill.
  bool Fill(UINT n, int timeout_ms) {
    while (in_.GetSize() < n)
      if (!ReadSome(timeout_ms)) return false;
    return true;
  }
  static bool Readable(SOCKET socket, int timeout_ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    // Winsock ignores the first argument. A time-out (0) and an error (-1) both come out as false.
    return select(0, &readable, nullptr, nullptr, &timeout) == 1;
  }
  bool ReadSome(int timeout_ms) {
    if (!Readable(client_, timeout_ms)) return false;
    char chunk[65536];
    int n = recv(client_, chunk, sizeof chunk, 0);
    // A receive error, such as a reset connection, counts as EOF just like an orderly close.
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    in_.Append(chunk, UINT(n));
    return true;
  }

  testsupport::Listener listener_;
  SOCKET client_ = INVALID_SOCKET;
  bool eof_ = false;
  DWORD serial_ = 0;
  COzlBuffer in_;
  OzlMessageAssembler assembler_;
  // One entry per frame handed to the handler, kept across calls and including frames that fail
  // the CRC check.
  std::vector<DWORD> crc_flags_;
};

}  // namespace test_peer
