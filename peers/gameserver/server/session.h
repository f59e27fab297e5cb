// One client connection of the stand-in server, driven by the server's
// event loop: takes the hello, then frames (CRC-checked, pieces joined,
// deciphered with the channel key) and hands each whole request to its
// owner; queues replies (frame type 2, the request's message id) and
// notifications (type 1, the server's own ids) and writes them as the
// socket takes them. A malformed frame is logged and dropped; a stream that
// cannot be cut into frames any more is closed, and so is a client that
// has taken none of its unsent bytes for a while, or lets them pass the
// cap. Once the server lets it enter, the session knows who it entered as.
// Every call is made on the loop's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "messaging/message_assembler.h"
#include "messaging/ozl_buffer.h"
#include "peers/gameserver/server/enter_record.h"
#include "peers/gameserver/server/server_limits.h"

namespace gameserver {

struct Request {
  uint32_t code = 0;
  std::vector<uint8_t> body;
  uint32_t msgId = 0;
  bool needsReply = false;
};

class Session {
 public:
  using Logger = std::function<void(const std::string&)>;
  using RequestHandler = std::function<void(Session&, const Request&)>;
  // Told the session's id when it queued bytes or closed, so the loop
  // looks at it again.
  using ChangeHandler = std::function<void(int)>;

  // Takes ownership of the connected, non-blocking descriptor, whose peer
  // is at `address` (IPv4, host order).
  Session(int fd, int id, uint32_t address, const ServerLimits& limits, Logger log, ChangeHandler changed);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Reads what the socket holds and hands out every whole request; false
  // when the session has ended (peer closed, broken stream, Close).
  bool OnReadable(const RequestHandler& on_request);
  // Writes queued bytes; false when the session has ended.
  bool OnWritable();

  bool Reply(const Request& request, uint32_t code, std::span<const uint8_t> body = {});
  bool Notify(uint32_t code, std::span<const uint8_t> body = {});
  // A message enciphered once, for the same notification to many sessions
  // (each frames it with its own ids). Empty when the transform refused.
  static std::vector<uint8_t> Pack(uint32_t code, std::span<const uint8_t> body);
  bool NotifyPacked(std::span<const uint8_t> pieces);
  // Ends the session; the server lets go of it once the current event is
  // handled.
  void Close();

  int fd() const { return fd_; }
  int id() const { return id_; }
  uint32_t address() const { return address_; }
  bool open() const { return open_; }
  bool greeted() const { return greeted_; }
  const std::string& hello() const { return hello_; }
  // Bytes queued and not yet taken by the socket.
  size_t pendingBytes() const { return out_.size() - out_sent_; }
  // Bytes wait and the socket has taken none of them for the limit's time
  // (`now_ms` on the tick count, GetTickCount64): the client has stopped
  // reading.
  bool Stalled(uint64_t now_ms) const {
    return pendingBytes() > 0 && now_ms - last_progress_ms_ >= uint64_t(limits_.stallMs);
  }
  // Closes the session when it has stalled; true when it did.
  bool DropIfStalled(uint64_t now_ms);

  // Who the session entered as; null until the server let it enter.
  const EnterRecord* entered() const { return entered_ ? &*entered_ : nullptr; }
  void SetEntered(const EnterRecord& who) { entered_ = who; }
  // Whole frames wait that the last turn had no budget left for: the loop
  // gives the session another turn (OnReadable) without a readable event.
  bool backlogged() const { return backlogged_; }

 private:
  bool TakeHello();
  bool TakeFrames(const RequestHandler& on_request);
  bool HoldsWholeFrame() const;
  bool HandleFrame(uint8_t* frame, uint32_t length, const RequestHandler& on_request);
  bool SendPacked(uint32_t type, uint32_t msg_id, std::span<const uint8_t> pieces);
  void ForgetLargeMessage();
  void Log(const std::string& what) const;

  int fd_;
  int id_;
  uint32_t address_;
  ServerLimits limits_;
  Logger log_;
  ChangeHandler changed_;
  bool open_ = true;
  bool greeted_ = false;
  bool backlogged_ = false;
  size_t turn_work_ = 0;
  std::string hello_;
  COzlBuffer in_;
  std::unique_ptr<OzlMessageAssembler> assembler_;
  std::vector<uint8_t> out_;
  size_t out_sent_ = 0;
  // When the socket last took bytes, or bytes began to wait (tick count).
  uint64_t last_progress_ms_ = 0;
  std::optional<EnterRecord> entered_;
  uint32_t serial_ = 0;
  uint32_t next_id_ = 0;
};

}  // namespace gameserver
