#include "peers/gameserver/server/session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "messaging/frame_reader.h"
#include "messaging/message_codec.h"
#include "messaging/message_limits.h"
#include "messaging/transform_flags.h"
#include "messaging/transport_frame.h"
#include "peers/gameserver/server/protocol.h"
#include "platform/core/le_bytes.h"
#include "platform/core/time.h"

namespace gameserver {

namespace {

// Bytes taken off the socket per readable event, so one busy client does
// not keep the loop from the others.
constexpr size_t kReadBudget = 64 * 1024;
// Work one session may cost the loop per turn: bytes of frames cut and of
// requests deciphered and inflated. What is left waits for the next turn.
constexpr size_t kWorkPerTurn = 256 * 1024;
// A request costs at least this much, so that tiny ones are bounded in
// number per turn too.
constexpr size_t kLeastRequestWork = 1024;
// A buffer that grew past this for one large message is given back.
constexpr size_t kKeptBufferBytes = 64 * 1024;

OzlTransformSettings ChannelTransform() {
  return OzlTransformSettings{kChannelKey, kChannelKeyBits, OZL_CIPHER_AES, 0};
}

}  // namespace

Session::Session(int fd, int id, uint32_t address, const ServerLimits& limits, Logger log, ChangeHandler changed)
    : fd_(fd), id_(id), address_(address), limits_(limits), log_(std::move(log)), changed_(std::move(changed)),
      assembler_(std::make_unique<OzlMessageAssembler>()) {}

Session::~Session() {
  if (fd_ >= 0) ::close(fd_);
}

void Session::Log(const std::string& what) const {
  if (log_) log_("session " + std::to_string(id_) + ": " + what);
}

void Session::Close() {
  if (!open_) return;
  open_ = false;
  if (changed_) changed_(id_);
}

bool Session::OnReadable(const RequestHandler& on_request) {
  turn_work_ = 0;
  // Frames left over from the last turn go first; the socket waits.
  if (backlogged_ && !TakeFrames(on_request)) Close();
  size_t taken = 0;
  while (open_ && !backlogged_ && taken < kReadBudget) {
    uint8_t chunk[16384];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n == 0) {
      Close();
      break;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) Close();
      break;
    }
    taken += size_t(n);
    in_.Append(chunk, UINT(n));
    if (!greeted_ && !TakeHello()) continue;
    if (greeted_ && !TakeFrames(on_request)) Close();
  }
  return open_;
}

bool Session::TakeHello() {
  if (in_.GetSize() < 4) return false;
  uint32_t n = LoadLe32(in_.GetAt(0));
  if (n > kMaxHelloBytes) {
    Log("hello of " + std::to_string(n) + " bytes refused");
    Close();
    return false;
  }
  if (in_.GetSize() < 4 + n) return false;
  hello_.assign(reinterpret_cast<const char*>(in_.GetAt(4)), n);
  in_.Discard(4 + n);
  greeted_ = true;
  // The greeting carries its terminating zero; show it without.
  Log("hello \"" + hello_.substr(0, hello_.find('\0')) + "\"");
  return true;
}

bool Session::HoldsWholeFrame() const {
  if (in_.GetSize() <= 4) return false;
  const LONG length = LONG(LoadLe32(in_.GetAt(0)));
  return OzlIsFrameLengthValid(length, OZL_MAX_PIECE_SIZE) && in_.GetSize() >= UINT(length) + 4;
}

bool Session::TakeFrames(const RequestHandler& on_request) {
  for (;;) {
    if (turn_work_ >= kWorkPerTurn) {
      backlogged_ = HoldsWholeFrame();
      return open_;
    }
    OzlFrameStatus status = OzlCutFrames(in_, OZL_MAX_PIECE_SIZE, [&](BYTE* frame, UINT length) {
      turn_work_ += length;
      // Past the turn's budget the cut stops; the frame itself was handled.
      return HandleFrame(frame, length, on_request) && turn_work_ < kWorkPerTurn;
    });
    if (status == OzlFrameStatus::kNeedMore) {
      backlogged_ = false;
      return open_;
    }
    if (status == OzlFrameStatus::kBadLength) {
      Log("bad frame length, connection dropped");
      return false;
    }
    if (!open_) return false;
    // A refused frame was discarded; the frames behind it still count.
  }
}

void Session::ForgetLargeMessage() {
  if (assembler_->Buffer().GetCapacity() > kKeptBufferBytes)
    assembler_ = std::make_unique<OzlMessageAssembler>();
  else
    assembler_->Reset();
}

bool Session::HandleFrame(uint8_t* frame, uint32_t length, const RequestHandler& on_request) {
  if (!open_) return false;
  if (length < OZL_FRAME_OVERHEAD) return true;  // an empty frame carries nothing
  if (!OzlCheckFrameCrc(frame - 4, length)) {
    Log("frame with a bad CRC refused");
    return false;
  }
  OzlTransportHead head = OzlTransportHead::Decode(frame);
  uint32_t piece_length = LoadLe32(frame + OZL_HEAD_SIZE);
  if (head.dwFrameType != OZL_FRAME_MESSAGE || LONG(head.dwMsgId) <= 0 ||
      LONG(head.dwPieceIndex) <= 0 || piece_length != length - OZL_FRAME_OVERHEAD) {
    Log("malformed frame refused");
    return false;
  }
  OzlMsgContext context;
  context.dwNeedResponse = head.dwNeedResponse;
  auto result = assembler_->Offer(head, {frame + OZL_FRAME_OVERHEAD, piece_length}, context);
  if (result == OzlMessageAssembler::Result::kTooLong ||
      assembler_->Buffer().GetSize() > limits_.requestCapBytes) {
    Log("request longer than " + std::to_string(limits_.requestCapBytes) + " bytes, connection dropped");
    Close();
    return false;
  }
  if (result != OzlMessageAssembler::Result::kComplete) return true;

  std::unique_ptr<OzlMsgContext> unpacked_context;
  std::unique_ptr<OzlMsgRecord> record;
  const COzlBuffer& buffer = assembler_->Buffer();
  OzlTransformSettings t = ChannelTransform();
  // Inflated against the cap: a small request that would inflate to far
  // more costs the loop no more than one that fits.
  const UINT max_image = UINT(std::min<size_t>(limits_.requestCapBytes + OZL_IMAGE_HEAD_SIZE, OZL_MAX_MESSAGE_BYTES));
  bool over_cap = false;
  const bool unpacked = OzlUnpackMessage(buffer.GetAt(0), buffer.GetSize(), unpacked_context, record, t.key,
                                         t.keyBits, t.cipherFlags, t.compressFlags, OZL_MAX_PIECE_SIZE, max_image,
                                         &over_cap);
  turn_work_ += buffer.GetSize();
  ForgetLargeMessage();
  if (over_cap) {
    Log("request that inflates past " + std::to_string(limits_.requestCapBytes) + " bytes, connection dropped");
    Close();
    return false;
  }
  if (!unpacked) {
    Log("message that cannot be deciphered dropped");
    return true;
  }
  turn_work_ += std::max(size_t(std::max<LONG>(record->nBodyLen, 0)), kLeastRequestWork);
  // The request lives only while it is handled.
  Request request;
  request.code = record->GetCode();
  request.msgId = head.dwMsgId;
  request.needsReply = head.dwNeedResponse != 0;
  if (record->nBodyLen > 0) request.body.assign(record->pBody, record->pBody + record->nBodyLen);
  record.reset();
  Log("request " + std::to_string(request.code) + ", " + std::to_string(request.body.size()) + " bytes" +
      (request.needsReply ? ", awaits a reply" : ""));
  on_request(*this, request);
  return open_;
}

bool Session::Reply(const Request& request, uint32_t code, std::span<const uint8_t> body) {
  return SendPacked(OZL_FRAME_RESPONSE, request.msgId, Pack(code, body));
}

bool Session::Notify(uint32_t code, std::span<const uint8_t> body) { return NotifyPacked(Pack(code, body)); }

bool Session::NotifyPacked(std::span<const uint8_t> pieces) { return SendPacked(OZL_FRAME_MESSAGE, 0, pieces); }

std::vector<uint8_t> Session::Pack(uint32_t code, std::span<const uint8_t> body) {
  OzlMsgRecord record;
  record.SetCode(code);
  record.SetBody(body.data(), LONG(body.size()));
  COzlBuffer pieces;
  if (!OzlPackMessage(record, ChannelTransform(), OZL_MAX_PIECE_SIZE, pieces)) return {};
  return std::vector<uint8_t>(pieces.View().begin(), pieces.View().end());
}

bool Session::SendPacked(uint32_t type, uint32_t msg_id, std::span<const uint8_t> pieces) {
  if (!open_ || pieces.empty()) return false;
  OzlTransportHead head;
  head.dwFrameType = type;
  head.dwMsgId = type == OZL_FRAME_MESSAGE ? ++next_id_ : msg_id;
  COzlBuffer frames;
  // Room for every frame at once: the buffer would otherwise grow a step
  // at a time, copying a large message over and over.
  const size_t frame_count = pieces.size() / OZL_MAX_PIECE_SIZE + 1;
  frames.Reserve(UINT(pieces.size() + frame_count * (OZL_FRAME_OVERHEAD + 4)));
  std::span<const uint8_t> stream = pieces;
  while (stream.size() > 4) {
    uint32_t n = LoadLe32(stream.data());
    stream = stream.subspan(4);
    if (n > stream.size()) return false;
    head.dwSerial = ++serial_;
    ++head.dwPieceIndex;
    head.dwLastPiece = stream.size() - n < 5 ? 1 : 0;
    OzlAppendFrame(frames, head, stream.data(), n, true);
    stream = stream.subspan(n);
  }
  if (DropIfStalled(GetTickCount64())) return false;
  if (pendingBytes() + frames.GetSize() > limits_.sendCapBytes) {
    Log("client leaves " + std::to_string(pendingBytes()) + " bytes unread, connection dropped");
    Close();
    return false;
  }
  if (pendingBytes() == 0) last_progress_ms_ = GetTickCount64();  // the wait starts
  out_.insert(out_.end(), frames.View().begin(), frames.View().end());
  if (!OnWritable()) return false;
  if (pendingBytes() > 0 && changed_) changed_(id_);
  return true;
}

bool Session::DropIfStalled(uint64_t now_ms) {
  if (!open_ || !Stalled(now_ms)) return false;
  Log("client has taken none of " + std::to_string(pendingBytes()) + " unread bytes for " +
      std::to_string(limits_.stallMs) + " ms, connection dropped");
  Close();
  return true;
}

bool Session::OnWritable() {
  while (open_ && out_sent_ < out_.size()) {
    ssize_t n = ::send(fd_, out_.data() + out_sent_, out_.size() - out_sent_, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) Close();
      break;
    }
    out_sent_ += size_t(n);
    if (n > 0) last_progress_ms_ = GetTickCount64();
  }
  if (out_sent_ == out_.size()) {
    out_.clear();
    out_sent_ = 0;
    if (out_.capacity() > kKeptBufferBytes) out_.shrink_to_fit();
  }
  return open_;
}

}  // namespace gameserver
