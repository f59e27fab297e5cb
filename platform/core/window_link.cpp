#include "platform/core/window_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
constexpr size_t kMaxFrame = kMaxPayload + 2 * kMaxText + 256;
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

std::string EndpointName(uint32_t window) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", window);
  return Prefix() + hex;
}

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
      kind < uint32_t(Kind::kPost) || kind > uint32_t(Kind::kQuery) || copy_data > 1) {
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
  if (!GetText(r, &reply.class_name) || !GetText(r, &reply.title) || r.Remaining() != 0 ||
      magic != kReplyMagic || status > uint32_t(Status::kRefused) || findable > 1) {
    return std::nullopt;
  }
  reply.status = Status(status);
  reply.findable = findable != 0;
  return reply;
}

// ---- handle blocks ----

uint32_t HandleBlock() {
  static const uint32_t block = [] {
    const uint32_t span = kLastBlock - kFirstBlock + 1;
    const uint32_t first = uint32_t(getpid()) % span;
    for (uint32_t i = 0; i < span; ++i) {
      uint32_t n = kFirstBlock + (first + i) % span;
      Fd held = Listen(Prefix() + "block/" + std::to_string(n));
      if (held.get() >= 0) {
        held.release();  // held for the life of the process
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

// A non-blocking connection to the window's endpoint; errno tells why not.
Fd Connect(uint32_t window) {
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return Fd();
  sockaddr_un address;
  socklen_t size = AbstractAddress(EndpointName(window), &address);
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), size) != 0) {
    int why = errno;
    fd = Fd();
    errno = why;
  }
  return fd;
}

}  // namespace

bool Exists(uint32_t window) {
  Fd fd = Connect(window);
  return fd.get() >= 0 || errno == EAGAIN;  // a full backlog is a busy peer, not a missing one
}

CallResult Call(uint32_t window, const Request& request, uint32_t timeout_ms) {
  CallResult result;
  Fd fd = Connect(window);
  if (fd.get() < 0) {
    result.error = errno == EAGAIN ? CallError::kTimedOut : CallError::kNoWindow;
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
  return result;
}

std::vector<uint32_t> ListEndpoints() {
  // /proc/net/unix lists every socket with its name; abstract names start
  // with '@'. Accepted connections repeat their listener's name.
  std::ifstream table("/proc/net/unix");
  const std::string prefix = "@" + Prefix();
  std::set<uint32_t> found;
  std::string line;
  while (std::getline(table, line)) {
    size_t at = line.rfind(' ');
    if (at == std::string::npos) continue;
    std::string_view name(line.c_str() + at + 1);
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 8) continue;
    std::string_view hex = name.substr(prefix.size());
    if (!std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
      continue;
    }
    found.insert(uint32_t(std::stoul(std::string(hex), nullptr, 16)));
  }
  return {found.begin(), found.end()};
}

// ---- endpoints ----

struct Endpoint::Shared {
  Fd listener;
  Fd wake;  // eventfd: the endpoint is closing
  Handler handler;
  std::atomic<int> serving{0};
  std::thread acceptor;
};

namespace {

void Serve(const std::shared_ptr<Endpoint::Shared>& shared, Fd connection) {
  const ULONGLONG deadline = DeadlineAfter(kServeTimeoutMs);
  std::vector<uint8_t> record;
  if (ReadFrame(connection.get(), &record, deadline) != IoResult::kDone) return;  // a probe or a dead peer
  auto request = DecodeRequest(record);
  if (!request) {
    std::fprintf(stderr, "window link: bad request dropped\n");
    return;
  }
  Answer answer = shared->handler(*request);
  answer.reply.process_id = uint32_t(getpid());
  WriteFrame(connection.get(), EncodeReply(answer.reply), DeadlineAfter(kServeTimeoutMs));
  connection = Fd();  // the sender has its answer now
  if (answer.then) answer.then();
}

// Replies being written by this process's endpoints, which a normal exit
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

void AcceptLoop(std::shared_ptr<Endpoint::Shared> shared) {
  pollfd watch[2] = {{shared->listener.get(), POLLIN, 0}, {shared->wake.get(), POLLIN, 0}};
  for (;;) {
    if (poll(watch, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watch[1].revents) return;
    Fd connection(accept4(shared->listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (connection.get() < 0) continue;
    if (!SameUser(connection.get())) {
      std::fprintf(stderr, "window link: connection of another user refused\n");
      continue;
    }
    if (shared->serving.fetch_add(1) >= kMaxHandlers) {
      shared->serving.fetch_sub(1);
      std::fprintf(stderr, "window link: too many requests at once; one dropped\n");
      continue;
    }
    // A handler may wait on a window's thread for as long as the sender
    // allows; it holds the shared state, so the endpoint can close meanwhile.
    {
      std::lock_guard<std::mutex> lock(Replies().mutex);
      ++Replies().count;
    }
    std::thread([shared, fd = connection.release()]() mutable {
      Serve(shared, Fd(fd));
      shared->serving.fetch_sub(1);
      std::lock_guard<std::mutex> lock(Replies().mutex);
      if (--Replies().count == 0) Replies().done.notify_all();
    }).detach();
  }
}

}  // namespace

std::unique_ptr<Endpoint> Endpoint::Open(uint32_t window, Handler handler) {
  static const bool exit_hook = std::atexit(WaitForRepliesAtExit) == 0;
  (void)exit_hook;
  auto shared = std::make_shared<Shared>();
  shared->listener = Listen(EndpointName(window));
  if (shared->listener.get() < 0) return nullptr;
  shared->wake = Fd(eventfd(0, EFD_CLOEXEC));
  if (shared->wake.get() < 0) return nullptr;
  shared->handler = std::move(handler);
  shared->acceptor = std::thread(AcceptLoop, shared);
  std::unique_ptr<Endpoint> endpoint(new Endpoint);
  endpoint->shared_ = std::move(shared);
  return endpoint;
}

Endpoint::~Endpoint() {
  uint64_t one = 1;
  if (write(shared_->wake.get(), &one, sizeof one) != sizeof one) std::perror("window link: eventfd");
  shared_->acceptor.join();
  shared_->listener = Fd();  // the name is free again; handlers still running finish on their own
}

}  // namespace plat::window_link
