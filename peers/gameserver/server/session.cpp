#include "peers/gameserver/server/session.h"

#include "platform/core/le_bytes.h"
#include "messaging/frame_reader.h"
#include "messaging/message_codec.h"
#include "messaging/transform_flags.h"
#include "messaging/transport_frame.h"
#include "peers/gameserver/server/protocol.h"

namespace gameserver {

namespace {

constexpr int kPollMs = 100;

OzlTransformSettings ChannelTransform() {
  return OzlTransformSettings{kChannelKey, kChannelKeyBits, OZL_CIPHER_AES, 0};
}

}  // namespace

Session::Session(SOCKET socket, int id, Logger log) : socket_(socket), id_(id), log_(std::move(log)) {}

Session::~Session() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
}

void Session::Close() {
  if (open_.exchange(false)) shutdown(socket_, SD_BOTH);
}

bool Session::ReadSome() {
  while (open_) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval timeout{0, kPollMs * 1000};
    int ready = select(0, &readable, nullptr, nullptr, &timeout);
    if (ready < 0) return false;
    if (ready == 0) continue;
    char chunk[8192];
    int n = recv(socket_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    in_.Append(chunk, UINT(n));
    return true;
  }
  return false;
}

bool Session::ReadHello() {
  while (in_.GetSize() < 4)
    if (!ReadSome()) return false;
  uint32_t n = LoadLe32(in_.GetAt(0));
  if (n > kMaxHelloBytes) {
    log_("session " + std::to_string(id_) + ": hello of " + std::to_string(n) + " bytes refused");
    return false;
  }
  while (in_.GetSize() < 4 + n)
    if (!ReadSome()) return false;
  std::string hello(reinterpret_cast<const char*>(in_.GetAt(4)), n);
  in_.Discard(4 + n);
  {
    std::lock_guard<std::mutex> lock(hello_lock_);
    hello_ = hello;
  }
  // The greeting carries its terminating zero; show it without.
  std::string shown = hello.substr(0, hello.find('\0'));
  log_("session " + std::to_string(id_) + ": hello \"" + shown + "\"");
  return true;
}

void Session::Serve(const RequestHandler& on_request) {
  if (ReadHello()) {
    while (TakeFrames(on_request) && ReadSome()) {
    }
  }
  // Shut down, not closed: another thread may still be sending on it.
  Close();
  log_("session " + std::to_string(id_) + ": closed");
}

bool Session::TakeFrames(const RequestHandler& on_request) {
  for (;;) {
    OzlFrameStatus status = OzlCutFrames(in_, OZL_MAX_PIECE_SIZE, [&](BYTE* frame, UINT length) {
      return HandleFrame(frame, length, on_request);
    });
    if (status == OzlFrameStatus::kNeedMore) return open_;
    if (status == OzlFrameStatus::kBadLength) {
      log_("session " + std::to_string(id_) + ": bad frame length, connection dropped");
      return false;
    }
    // A refused frame was discarded; the frames behind it still count.
  }
}

bool Session::HandleFrame(uint8_t* frame, uint32_t length, const RequestHandler& on_request) {
  const std::string who = "session " + std::to_string(id_) + ": ";
  if (length < OZL_FRAME_OVERHEAD) return true;  // an empty frame carries nothing
  if (!OzlCheckFrameCrc(frame - 4, length)) {
    log_(who + "frame with a bad CRC refused");
    return false;
  }
  OzlTransportHead head = OzlTransportHead::Decode(frame);
  uint32_t piece_length = LoadLe32(frame + OZL_HEAD_SIZE);
  if (head.dwFrameType != OZL_FRAME_MESSAGE || LONG(head.dwMsgId) <= 0 ||
      LONG(head.dwPieceIndex) <= 0 || piece_length != length - OZL_FRAME_OVERHEAD) {
    log_(who + "malformed frame refused");
    return false;
  }
  OzlMsgContext context;
  context.dwNeedResponse = head.dwNeedResponse;
  auto result = assembler_.Offer(head, {frame + OZL_FRAME_OVERHEAD, piece_length}, context);
  if (result == OzlMessageAssembler::Result::kTooLong) log_(who + "message too long, dropped");
  if (result != OzlMessageAssembler::Result::kComplete) return true;

  std::unique_ptr<OzlMsgContext> unpacked_context;
  std::unique_ptr<OzlMsgRecord> record;
  const COzlBuffer& buffer = assembler_.Buffer();
  OzlTransformSettings t = ChannelTransform();
  if (!OzlUnpackMessage(buffer.GetAt(0), buffer.GetSize(), unpacked_context, record, t.key,
                        t.keyBits, t.cipherFlags, t.compressFlags, OZL_MAX_PIECE_SIZE)) {
    log_(who + "message that cannot be deciphered dropped");
    assembler_.Reset();
    return true;
  }
  assembler_.Reset();
  Request request;
  request.code = record->GetCode();
  request.msgId = head.dwMsgId;
  request.needsReply = head.dwNeedResponse != 0;
  if (record->nBodyLen > 0) request.body.assign(record->pBody, record->pBody + record->nBodyLen);
  log_(who + "request " + std::to_string(request.code) + ", " + std::to_string(request.body.size()) +
       " bytes" + (request.needsReply ? ", awaits a reply" : ""));
  on_request(*this, request);
  return true;
}

bool Session::Reply(const Request& request, uint32_t code, std::span<const uint8_t> body) {
  return Send(OZL_FRAME_RESPONSE, request.msgId, code, body);
}

bool Session::Notify(uint32_t code, std::span<const uint8_t> body) {
  return Send(OZL_FRAME_MESSAGE, 0, code, body);
}

bool Session::Send(uint32_t type, uint32_t msg_id, uint32_t code, std::span<const uint8_t> body) {
  if (!open_) return false;
  OzlMsgRecord record;
  record.SetCode(code);
  record.SetBody(body.data(), LONG(body.size()));
  COzlBuffer pieces;
  if (!OzlPackMessage(record, ChannelTransform(), OZL_MAX_PIECE_SIZE, pieces)) return false;

  std::lock_guard<std::mutex> lock(send_lock_);
  OzlTransportHead head;
  head.dwFrameType = type;
  head.dwMsgId = type == OZL_FRAME_MESSAGE ? ++next_id_ : msg_id;
  COzlBuffer out;
  std::span<const BYTE> stream = pieces.View();
  while (stream.size() > 4) {
    uint32_t n = LoadLe32(stream.data());
    stream = stream.subspan(4);
    if (n > stream.size()) return false;
    head.dwSerial = ++serial_;
    ++head.dwPieceIndex;
    head.dwLastPiece = stream.size() - n < 5 ? 1 : 0;
    OzlAppendFrame(out, head, stream.data(), n, true);
    stream = stream.subspan(n);
  }
  std::span<const BYTE> bytes = out.View();
  while (!bytes.empty()) {
    int sent = send(socket_, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), 0);
    if (sent <= 0) return false;
    bytes = bytes.subspan(size_t(sent));
  }
  return true;
}

}  // namespace gameserver
