#include "platform/core/window_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/core/le_bytes.h"
#include "platform/core/time.h"

namespace plat::window_link {
namespace {

constexpr uint32_t kRequestMagic = 0x4C574A4D;  // "MJWL"
constexpr uint32_t kReplyMagic = 0x524C574D;    // "MWLR"
constexpr size_t kMaxFrame = kMaxPayload + 4 * size_t(kMaxListed) + 2 * kMaxText + 256;
constexpr uint32_t kServeTimeoutMs = 2000;  // reading a request, writing its reply
constexpr int kMaxHandlers = 16;
constexpr int kBacklog = 16;

// ---- records ----

// 64-bit fields as two little-endian words, low first.
void PutU64(LeWriter& w, uint64_t v) { w.U32(uint32_t(v)).U32(uint32_t(v >> 32)); }
uint64_t GetU64(LeReader& r) {
  uint64_t low = r.U32();
  return low | (uint64_t(r.U32()) << 32);
}

// A byte string: its length, then its bytes; longer than `max` is refused.
void PutBytes(LeWriter& w, std::span<const uint8_t> bytes) { w.U32(uint32_t(bytes.size())).Bytes(bytes); }
bool GetBytes(LeReader& r, uint32_t max, std::vector<uint8_t>* out) {
  uint32_t size = r.U32();
  if (!r.Ok() || size > max) return false;
  auto bytes = r.Bytes(size);
  out->assign(bytes.begin(), bytes.end());
  return r.Ok();
}
void PutText(LeWriter& w, const std::string& text) {
  PutBytes(w, {reinterpret_cast<const uint8_t*>(text.data()), std::min<size_t>(text.size(), kMaxText)});
}
bool GetText(LeReader& r, std::string* out) {
  std::vector<uint8_t> bytes;
  if (!GetBytes(r, kMaxText, &bytes)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

// ---- sockets ----

std::string Prefix() { return "mj-windows/" + std::to_string(getuid()) + "/"; }

std::string BlockName(uint32_t block) { return Prefix() + "block/" + std::to_string(block); }

socklen_t AbstractAddress(const std::string& name, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  size_t size = std::min(name.size(), sizeof address->sun_path - 1);
  std::memcpy(address->sun_path + 1, name.data(), size);  // sun_path[0] = 0: abstract
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

Fd Listen(const std::string& name) {
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Fd();
  sockaddr_un address;
  socklen_t size = AbstractAddress(name, &address);
  if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), size) != 0) return Fd();
  if (listen(fd.get(), kBacklog) != 0) return Fd();
  return fd;
}

// Milliseconds left before `deadline` for poll (-1: no deadline).
int PollBudget(ULONGLONG deadline) {
  if (deadline == ~0ull) return -1;
  ULONGLONG now = GetTickCount64();
  return now >= deadline ? 0 : int(std::min<ULONGLONG>(deadline - now, 1u << 30));
}

ULONGLONG DeadlineAfter(uint32_t timeout_ms) {
  return timeout_ms == kInfinite ? ~0ull : GetTickCount64() + timeout_ms;
}

enum class IoResult { kDone, kTimedOut, kBroken };

IoResult WaitFor(int fd, short events, ULONGLONG deadline) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = poll(&p, 1, PollBudget(deadline));
    if (n > 0) return IoResult::kDone;
    if (n == 0) return IoResult::kTimedOut;
    if (errno != EINTR) return IoResult::kBroken;
  }
}

IoResult WriteAll(int fd, std::span<const uint8_t> bytes, ULONGLONG deadline) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (IoResult r = WaitFor(fd, POLLOUT, deadline); r != IoResult::kDone) return r;
    } else {
      return IoResult::kBroken;
    }
  }
  return IoResult::kDone;
}

IoResult ReadAll(int fd, uint8_t* out, size_t size, ULONGLONG deadline) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = recv(fd, out + done, size - done, MSG_DONTWAIT);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (IoResult r = WaitFor(fd, POLLIN, deadline); r != IoResult::kDone) return r;
    } else {
      return IoResult::kBroken;  // closed or failed
    }
  }
  return IoResult::kDone;
}

IoResult WriteFrame(int fd, const std::vector<uint8_t>& record, ULONGLONG deadline) {
  std::vector<uint8_t> frame;
  LeWriter w(frame);
  PutBytes(w, record);
  return WriteAll(fd, frame, deadline);
}

IoResult ReadFrame(int fd, std::vector<uint8_t>* record, ULONGLONG deadline) {
  uint8_t head[4];
  if (IoResult r = ReadAll(fd, head, 4, deadline); r != IoResult::kDone) return r;
  uint32_t size = LoadLe32(head);
  if (size > kMaxFrame) return IoResult::kBroken;
  record->resize(size);
  return ReadAll(fd, record->data(), size, deadline);
}

}  // namespace

// ---- records ----

std::vector<uint8_t> EncodeRequest(const Request& request) {
  std::vector<uint8_t> out;
  LeWriter w(out);
  w.U32(kRequestMagic).U32(uint32_t(request.kind)).U32(request.window).U32(request.message);
  PutU64(w, request.wparam);
  PutU64(w, request.lparam);
  w.U32(request.timeout_ms).U32(request.copy_data ? 1 : 0);
  PutU64(w, request.copy_kind);
  PutBytes(w, request.payload);
  return out;
}

std::optional<Request> DecodeRequest(std::span<const uint8_t> record) {
  LeReader r(record);
  Request request;
  const uint32_t magic = r.U32();
  const uint32_t kind = r.U32();
  request.window = r.U32();
  request.message = r.U32();
  request.wparam = GetU64(r);
  request.lparam = GetU64(r);
  request.timeout_ms = r.U32();
  const uint32_t copy_data = r.U32();
  request.copy_kind = GetU64(r);
  if (!GetBytes(r, kMaxPayload, &request.payload) || r.Remaining() != 0 || magic != kRequestMagic ||
      kind < uint32_t(Kind::kPost) || kind > uint32_t(Kind::kList) || copy_data > 1) {
    return std::nullopt;
  }
  request.kind = Kind(kind);
  request.copy_data = copy_data != 0;
  return request;
}

std::vector<uint8_t> EncodeReply(const Reply& reply) {
  std::vector<uint8_t> out;
  LeWriter w(out);
  w.U32(kReplyMagic).U32(uint32_t(reply.status));
  PutU64(w, reply.result);
  w.U32(reply.process_id).U32(reply.findable ? 1 : 0);
  PutText(w, reply.class_name);
  PutText(w, reply.title);
  PutBytes(w, {reply.payload.data(), std::min<size_t>(reply.payload.size(), kMaxPayload)});
  const size_t listed = std::min<size_t>(reply.windows.size(), kMaxListed);
  w.U32(uint32_t(listed));
  for (size_t i = 0; i < listed; ++i) w.U32(reply.windows[i]);
  return out;
}

std::optional<Reply> DecodeReply(std::span<const uint8_t> record) {
  LeReader r(record);
  Reply reply;
  const uint32_t magic = r.U32();
  const uint32_t status = r.U32();
  reply.result = GetU64(r);
  reply.process_id = r.U32();
  const uint32_t findable = r.U32();
  if (!GetText(r, &reply.class_name) || !GetText(r, &reply.title) || !GetBytes(r, kMaxPayload, &reply.payload))
    return std::nullopt;
  const uint32_t listed = r.U32();
  if (!r.Ok() || listed > kMaxListed || r.Remaining() != size_t(listed) * 4) return std::nullopt;
  reply.windows.resize(listed);
  for (uint32_t& window : reply.windows) window = r.U32();
  if (!r.Ok() || r.Remaining() != 0 || magic != kReplyMagic || status > uint32_t(Status::kRefused) || findable > 1) {
    return std::nullopt;
  }
  reply.status = Status(status);
  reply.findable = findable != 0;
  return reply;
}

// ---- the process's endpoint ----

namespace {

// Everything this process serves: the listener of its block, the windows
// under it and the thread that accepts calls. Made once, kept for the life
// of the process (its threads may outlive main).
struct Service {
  std::mutex mutex;
  Fd listener;
  std::map<uint32_t, std::shared_ptr<const Endpoint::Handler>> windows;
  bool accepting = false;
  std::atomic<int> serving{0};
};

Service& TheService() {
  static Service* service = new Service;
  return *service;
}

}  // namespace

uint32_t HandleBlock() {
  static const uint32_t block = [] {
    const uint32_t span = kLastBlock - kFirstBlock + 1;
    const uint32_t first = uint32_t(getpid()) % span;
    for (uint32_t i = 0; i < span; ++i) {
      uint32_t n = kFirstBlock + (first + i) % span;
      Fd held = Listen(BlockName(n));
      if (held.get() >= 0) {
        // Held for the life of the process: the name is the process's endpoint.
        std::lock_guard<std::mutex> lock(TheService().mutex);
        TheService().listener = std::move(held);
        return n;
      }
    }
    std::fprintf(stderr, "window link: no free handle block\n");
    return 0u;
  }();
  return block;
}

// ---- calls ----

namespace {

// A non-blocking connection to the endpoint of the window's process; errno
// tells why not.
Fd Connect(uint32_t window) {
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return Fd();
  sockaddr_un address;
  socklen_t size = AbstractAddress(BlockName(BlockOf(window)), &address);
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), size) != 0) {
    int why = errno;
    fd = Fd();
    errno = why;
  }
  return fd;
}

// Nobody holds the name: the process is gone (or never was).
bool NobodyThere(int error) { return error == ECONNREFUSED || error == ENOENT; }

}  // namespace

bool Exists(uint32_t window) {
  Request query;
  query.window = window;
  const CallResult result = Call(window, query, kExistsWaitMs);
  // Only a sure answer says "gone": a busy or hung peer, or a call this
  // side could not make (no descriptor left), leaves the window standing.
  return result.error != CallError::kNoWindow;
}

CallResult Call(uint32_t window, const Request& request, uint32_t timeout_ms) {
  CallResult result;
  Fd fd = Connect(window);
  if (fd.get() < 0) {
    // A full backlog is a busy peer, not a missing one.
    result.error = errno == EAGAIN     ? CallError::kTimedOut
                   : NobodyThere(errno) ? CallError::kNoWindow
                                        : CallError::kBroken;
    return result;
  }
  const ULONGLONG deadline = DeadlineAfter(timeout_ms);
  std::vector<uint8_t> record;
  IoResult io = WriteFrame(fd.get(), EncodeRequest(request), deadline);
  if (io == IoResult::kDone) io = ReadFrame(fd.get(), &record, deadline);
  if (io != IoResult::kDone) {
    result.error = io == IoResult::kTimedOut ? CallError::kTimedOut : CallError::kBroken;
    return result;
  }
  auto reply = DecodeReply(record);
  if (!reply) {
    std::fprintf(stderr, "window link: bad reply from window %08x dropped\n", window);
    result.error = CallError::kBroken;
    return result;
  }
  result.reply = std::move(*reply);
  if (result.reply.status == Status::kNoWindow) result.error = CallError::kNoWindow;
  return result;
}

std::vector<uint32_t> ListEndpoints() {
  // /proc/net/unix lists every socket with its name; abstract names start
  // with '@'. Accepted connections repeat their listener's name.
  std::ifstream table("/proc/net/unix");
  const std::string prefix = "@" + Prefix() + "block/";
  std::set<uint32_t> blocks;
  std::string line;
  while (std::getline(table, line)) {
    size_t at = line.rfind(' ');
    if (at == std::string::npos) continue;
    std::string_view name(line.c_str() + at + 1);
    if (!name.starts_with(prefix) || name.size() > prefix.size() + 5) continue;
    std::string_view digits = name.substr(prefix.size());
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      continue;
    }
    const uint32_t block = uint32_t(std::stoul(std::string(digits)));
    if (block >= kFirstBlock && block <= kLastBlock) blocks.insert(block);
  }
  std::set<uint32_t> found;
  for (uint32_t block : blocks) {
    Request list;
    list.kind = Kind::kList;
    list.window = block << 16;
    const CallResult result = Call(list.window, list, kExistsWaitMs);
    if (result.error != CallError::kNone) continue;
    for (uint32_t window : result.reply.windows)
      if (BlockOf(window) == block) found.insert(window);
  }
  return {found.begin(), found.end()};
}

// ---- endpoints ----

namespace {

// Replies being written by this process's endpoint, which a normal exit
// lets finish (bounded).
struct InFlight {
  std::mutex mutex;
  std::condition_variable done;
  int count = 0;
};

InFlight& Replies() {
  static InFlight* in_flight = new InFlight;  // used by threads that may outlive main
  return *in_flight;
}

void WaitForRepliesAtExit() {
  InFlight& replies = Replies();
  std::unique_lock<std::mutex> lock(replies.mutex);
  replies.done.wait_for(lock, std::chrono::milliseconds(Endpoint::kExitGraceMs),
                        [&] { return replies.count == 0; });
}

bool SameUser(int fd) {
  ucred peer;
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

Answer Dispatch(const Request& request) {
  Service& service = TheService();
  Answer answer;
  std::shared_ptr<const Endpoint::Handler> handler;
  {
    std::lock_guard<std::mutex> lock(service.mutex);
    if (request.kind == Kind::kList) {
      for (const auto& [window, served] : service.windows) answer.reply.windows.push_back(window);
      return answer;
    }
    auto found = service.windows.find(request.window);
    if (found != service.windows.end()) handler = found->second;
  }
  if (!handler) {
    answer.reply.status = Status::kNoWindow;
    return answer;
  }
  return (*handler)(request);
}

void Serve(Fd connection) {
  const ULONGLONG deadline = DeadlineAfter(kServeTimeoutMs);
  std::vector<uint8_t> record;
  if (ReadFrame(connection.get(), &record, deadline) != IoResult::kDone) return;  // a probe or a dead peer
  auto request = DecodeRequest(record);
  if (!request) {
    std::fprintf(stderr, "window link: bad request dropped\n");
    return;
  }
  Answer answer = Dispatch(*request);
  answer.reply.process_id = uint32_t(getpid());
  WriteFrame(connection.get(), EncodeReply(answer.reply), DeadlineAfter(kServeTimeoutMs));
  connection = Fd();  // the sender has its answer now
  if (answer.then) answer.then();
}

void AcceptLoop(int listener) {
  Service& service = TheService();
  pollfd watch{listener, POLLIN, 0};
  for (;;) {
    if (poll(&watch, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    Fd connection(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (connection.get() < 0) {
      // Out of descriptors: the pending call stays queued; wait a little
      // rather than spin on it.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) Sleep(10);
      continue;
    }
    if (!SameUser(connection.get())) {
      std::fprintf(stderr, "window link: connection of another user refused\n");
      continue;
    }
    if (service.serving.fetch_add(1) >= kMaxHandlers) {
      service.serving.fetch_sub(1);
      std::fprintf(stderr, "window link: too many requests at once; one dropped\n");
      continue;
    }
    // A handler may wait on a window's thread for as long as the sender
    // allows: each call being answered has a thread, no window has one.
    {
      std::lock_guard<std::mutex> lock(Replies().mutex);
      ++Replies().count;
    }
    std::thread([fd = connection.release()]() mutable {
      Serve(Fd(fd));
      TheService().serving.fetch_sub(1);
      std::lock_guard<std::mutex> lock(Replies().mutex);
      if (--Replies().count == 0) Replies().done.notify_all();
    }).detach();
  }
}

}  // namespace

std::unique_ptr<Endpoint> Endpoint::Open(uint32_t window, Handler handler) {
  static const bool exit_hook = std::atexit(WaitForRepliesAtExit) == 0;
  (void)exit_hook;
  const uint32_t block = HandleBlock();
  if (!block || BlockOf(window) != block) return nullptr;
  Service& service = TheService();
  std::lock_guard<std::mutex> lock(service.mutex);
  if (service.listener.get() < 0 || service.windows.count(window)) return nullptr;
  if (!service.accepting) {
    // One thread for every window of the process, for the life of the process.
    std::thread(AcceptLoop, service.listener.get()).detach();
    service.accepting = true;
  }
  service.windows[window] = std::make_shared<const Handler>(std::move(handler));
  return std::unique_ptr<Endpoint>(new Endpoint(window));
}

Endpoint::~Endpoint() {
  Service& service = TheService();
  std::lock_guard<std::mutex> lock(service.mutex);
  service.windows.erase(window_);  // calls being answered finish with the handler they hold
}

}  // namespace plat::window_link
