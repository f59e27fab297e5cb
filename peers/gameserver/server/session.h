// One client connection of the stand-in server: reads the hello, then
// frames (CRC-checked, pieces joined, deciphered with the channel key) and
// hands each whole request to its owner; writes replies (frame type 2, the
// request's message id) and notifications (type 1, the server's own ids).
// A malformed frame is logged and dropped; a stream that cannot be cut into
// frames any more is closed. Sends may come from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "messaging/message_assembler.h"
#include "messaging/ozl_buffer.h"
#include "platform/net/winsock.h"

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

  Session(SOCKET socket, int id, Logger log);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Reads until the peer closes, the stream breaks or Close is called.
  void Serve(const RequestHandler& on_request);

  bool Reply(const Request& request, uint32_t code, std::span<const uint8_t> body = {});
  bool Notify(uint32_t code, std::span<const uint8_t> body = {});
  // Ends the connection; Serve returns soon after.
  void Close();

  int id() const { return id_; }
  bool open() const { return open_; }
  std::string hello() const {
    std::lock_guard<std::mutex> lock(hello_lock_);
    return hello_;
  }

 private:
  bool ReadHello();
  bool ReadSome();
  bool TakeFrames(const RequestHandler& on_request);
  bool HandleFrame(uint8_t* frame, uint32_t length, const RequestHandler& on_request);
  bool Send(uint32_t type, uint32_t msg_id, uint32_t code, std::span<const uint8_t> body);

  SOCKET socket_;
  int id_;
  Logger log_;
  std::atomic<bool> open_{true};
  mutable std::mutex hello_lock_;
  std::string hello_;  // under hello_lock_
  COzlBuffer in_;
  OzlMessageAssembler assembler_;
  std::mutex send_lock_;
  uint32_t serial_ = 0;   // under send_lock_
  uint32_t next_id_ = 0;  // under send_lock_
};

}  // namespace gameserver
