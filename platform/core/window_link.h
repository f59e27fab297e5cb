// Messages to windows of other processes (the hall and the client) over
// local sockets: one listening socket per process, whatever the number of
// its windows.
//
// Names live in Linux's abstract socket namespace, so a process that dies
// takes its name with it and a stale handle is simply not there:
//   "mj-windows/<uid>/block/<n>"  the endpoint of the process that holds
//                                 handle block n
// Window handles are made unique across processes by the block: a process
// reserves a free block n (2 to 0x7FFF) and gives its windows handles
// n * 0x10000 + 0x10 and up, so every handle fits a positive 32-bit number
// (the launch record carries one as "%d"), and the block of a handle names
// the process to ask. Only processes of the same user are served: the
// process's endpoint checks its peer's credentials.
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
constexpr uint32_t kMaxListed = 0x10000;    // the handles of one block

// kList asks a process for the windows it serves (Reply::windows).
enum class Kind : uint32_t { kPost = 1, kSend = 2, kQuery = 3, kList = 4 };
enum class Status : uint32_t { kOk = 0, kNoWindow = 1, kTimedOut = 2, kRefused = 3 };

// wParam and lParam are numbers of the sender's process: a pointer among
// them means nothing to the receiver. Data a message points at travels in
// the payload instead (the receiver decides by the message what it may be).
struct Request {
  Kind kind = Kind::kQuery;
  uint32_t window = 0;
  uint32_t message = 0;
  uint64_t wparam = 0;
  uint64_t lparam = 0;        // not used with copy data
  uint32_t timeout_ms = kInfinite;
  bool copy_data = false;     // WM_COPYDATA: copy_kind and payload stand for lParam's record
  uint64_t copy_kind = 0;
  std::vector<uint8_t> payload;  // also the text lParam points at (WM_SETTEXT)
};

struct Reply {
  Status status = Status::kOk;
  uint64_t result = 0;
  uint32_t process_id = 0;
  bool findable = false;  // a top-level window FindWindow may return
  std::string class_name;
  std::string title;
  std::vector<uint8_t> payload;   // what a message hands back through lParam (WM_GETTEXT's text)
  std::vector<uint32_t> windows;  // a list's answer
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
// peer answers or dies) for the reply. kNoWindow when no process holds the
// handle's block or its process has no such window, kTimedOut when the
// peer is too busy to take the call or does not answer in time, kBroken
// when the peer closed or sent garbage, or this side could not make the
// call (out of descriptors or memory).
CallResult Call(uint32_t window, const Request& request, uint32_t timeout_ms);

// Whether the window exists: false only when its process is gone or says
// it has no such window. A peer that is hung or busy, or a call this side
// cannot make, leaves the window standing: only a sure answer says "gone".
// Waits at most kExistsWaitMs.
constexpr uint32_t kExistsWaitMs = 1000;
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

// A window's place in its process's endpoint: it costs no descriptor and
// no thread of its own. The process's endpoint has one thread that accepts
// calls and answers queries and lists itself, and a thread per other call
// being answered (a few at once at most).
class Endpoint {
 public:
  // Runs on the call's thread (a query on the endpoint's own, so it must
  // wait on nothing); the reply goes back to the caller. A
  // process that ends normally waits up to kExitGraceMs for the replies
  // still being written.
  using Handler = std::function<Answer(const Request&)>;
  static constexpr uint32_t kExitGraceMs = 1000;
  // The name of a thread that answers calls (as the system shows it), so
  // that what other processes' calls cost can be told apart.
  static constexpr char kCallThreadName[] = "window call";
  // Null when the window is served already, is not of this process's
  // block, or the process's endpoint cannot be made.
  static std::unique_ptr<Endpoint> Open(uint32_t window, Handler handler);
  ~Endpoint();
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

 private:
  explicit Endpoint(uint32_t window) : window_(window) {}
  uint32_t window_;
};

}  // namespace plat::window_link
