// Messages to windows of other processes (the hall and the client) over
// local sockets, one listening socket per window that others may reach.
//
// Names live in Linux's abstract socket namespace, so a process that dies
// takes its names with it and a stale handle is simply not there:
//   "mj-windows/<uid>/block/<n>"  held by a process for its handle block n
//   "mj-windows/<uid>/<handle>"   one window's endpoint (handle in 8 hex digits)
// Window handles are made unique across processes by the block: a process
// reserves a free block n (2 to 0x7FFF) and gives its windows handles
// n * 0x10000 + 0x10 and up, so every handle fits a positive 32-bit number
// (the launch record carries one as "%d"). Only processes of the same user
// are served: an endpoint checks its peer's credentials.
//
// One request per connection: a framed request, a framed reply. Frames are
// a 32-bit little-endian length and the record; every field is read with
// bounds checks and a bad frame is dropped with a log line.
//
// This layer knows nothing of window objects: platform/win's router builds
// on it, and the stand-in hall uses it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat::window_link {

constexpr uint32_t kMaxPayload = 1u << 20;  // a WM_COPYDATA body
constexpr uint32_t kMaxText = 1024;         // class name, title
constexpr uint32_t kFirstBlock = 2;         // block 1 holds the handles of processes without one
constexpr uint32_t kLastBlock = 0x7FFF;
constexpr uint32_t kInfinite = 0xFFFFFFFFu;

enum class Kind : uint32_t { kPost = 1, kSend = 2, kQuery = 3 };
enum class Status : uint32_t { kOk = 0, kNoWindow = 1, kTimedOut = 2, kRefused = 3 };

struct Request {
  Kind kind = Kind::kQuery;
  uint32_t window = 0;
  uint32_t message = 0;
  uint64_t wparam = 0;
  uint64_t lparam = 0;        // not used with copy data
  uint32_t timeout_ms = kInfinite;
  bool copy_data = false;     // WM_COPYDATA: copy_kind and payload stand for lParam's record
  uint64_t copy_kind = 0;
  std::vector<uint8_t> payload;
};

struct Reply {
  Status status = Status::kOk;
  uint64_t result = 0;
  uint32_t process_id = 0;
  bool findable = false;  // a top-level window FindWindow may return
  std::string class_name;
  std::string title;
};

std::vector<uint8_t> EncodeRequest(const Request& request);
std::optional<Request> DecodeRequest(std::span<const uint8_t> record);
std::vector<uint8_t> EncodeReply(const Reply& reply);
std::optional<Reply> DecodeReply(std::span<const uint8_t> record);

// The block of this process, reserved on first call; 0 when none is free.
uint32_t HandleBlock();
constexpr uint32_t BlockOf(uint32_t handle) { return handle >> 16; }

enum class CallError { kNone, kNoWindow, kTimedOut, kBroken };
struct CallResult {
  CallError error = CallError::kNone;
  Reply reply;
};
// Delivers the request and waits at most `timeout_ms` (kInfinite: until the
// peer answers or dies) for the reply. kNoWindow when nothing listens under
// the handle, kBroken when the peer closed or sent garbage.
CallResult Call(uint32_t window, const Request& request, uint32_t timeout_ms);

// Whether an endpoint listens under the handle (its window exists, be its
// process answering or hung). Does not wait for the peer.
bool Exists(uint32_t window);

// Every window endpoint of this user, of any process (this one included).
std::vector<uint32_t> ListEndpoints();

// What a handler answers, and what it does once the answer is on its way
// (a post is acknowledged before it is queued, so that a window whose
// process ends on that very message still gets its sender an answer).
struct Answer {
  Reply reply;
  std::function<void()> then;
};

class Endpoint {
 public:
  // Runs on a thread of its own per connection (a few at once at most);
  // the reply goes back to the caller. A process that ends normally waits
  // up to kExitGraceMs for the replies still being written.
  using Handler = std::function<Answer(const Request&)>;
  static constexpr uint32_t kExitGraceMs = 1000;
  // Null when the name is taken or the socket cannot be made.
  static std::unique_ptr<Endpoint> Open(uint32_t window, Handler handler);
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  struct Shared;

 private:
  Endpoint() = default;
  std::shared_ptr<Shared> shared_;
};

}  // namespace plat::window_link
