// The process's endpoint: one poller thread accepts every call and reads
// it without blocking, so a connection that sends nothing, or a byte now
// and then, costs a place in its table and nothing else. Only a whole
// request goes to a handler thread, with its connection (but a list of the
// windows or a query of one, which the poller answers itself); the handler
// writes the reply when the connection takes it at once (a reply is small),
// else hands the rest back to the poller. Connections being read, answered and
// written are bounded in number and in bytes: when all places are taken,
// the connection that has been silent longest makes way.
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/le_bytes.h"
#include "platform/core/time.h"
#include "platform/core/window_link.h"
#include "platform/core/window_link_io.h"

namespace plat::window_link {
namespace {

using io::Fd;

constexpr uint32_t kServeTimeoutMs = 2000;     // for a request to arrive whole, and for its reply to leave
constexpr size_t kMaxConnections = 64;         // being read, answered or written at once
constexpr size_t kMaxHeldBytes = 16u << 20;    // what they hold together
constexpr size_t kReadChunk = 64u << 10;       // read from one connection at a turn
constexpr int kMaxHandlers = 16;               // calls being answered at once
constexpr int kQuickHandlers = 4;              // of them kept for calls that wait on no window's thread
constexpr int kBacklog = 4096;                 // calls waiting to be taken (the system may cap it)
constexpr size_t kAcceptsPerTurn = 256;
constexpr uint32_t kAcceptPauseMs = 10;        // out of descriptors: the pending calls stay queued

// Told on standard error the first time and then at each power of two, so
// that a flood of them cannot flood the log.
class Tally {
 public:
  explicit Tally(const char* what) : what_(what) {}
  void Count() {
    const uint64_t n = ++count_;
    if ((n & (n - 1)) == 0) std::fprintf(stderr, "window link: %s (%llu so far)\n", what_, (unsigned long long)n);
  }

 private:
  const char* what_;
  uint64_t count_ = 0;
};

// ---- what the handlers share with the poller ----

struct Job {
  Fd connection;
  Request request;
};

// A reply its connection did not take at once.
struct Unwritten {
  Fd connection{};
  std::vector<uint8_t> frame;
  size_t written = 0;
};

// Everything this process serves: the listener of its block, the windows
// under it, the calls waiting for a handler and the replies waiting to be
// written. Made once, kept for the life of the process (its threads may
// outlive main).
struct Service {
  std::mutex mutex;
  Fd listener;
  Fd wake;  // the poller's eventfd: a reply is ready
  std::map<uint32_t, std::shared_ptr<const Endpoint::Handler>> windows;
  bool polling = false;
  std::deque<Job> quick;  // queries, lists and posts: answered without waiting on a window's thread
  std::deque<Job> slow;   // sends: may wait on a window's thread as long as the sender allows
  int running = 0;
  int running_slow = 0;
  size_t answering = 0;        // calls handed to handlers and not yet answered
  size_t answering_bytes = 0;  // what their requests hold
  std::vector<Unwritten> unwritten;
};

Service& TheService() {
  static Service* service = new Service;
  return *service;
}

// Replies not yet written, which a normal exit lets finish (bounded).
struct InFlight {
  std::mutex mutex;
  std::condition_variable done;
  int count = 0;
};

InFlight& Replies() {
  static InFlight* in_flight = new InFlight;  // used by threads that may outlive main
  return *in_flight;
}

void ReplyTaken() {
  std::lock_guard<std::mutex> lock(Replies().mutex);
  ++Replies().count;
}

void ReplyGone() {
  std::lock_guard<std::mutex> lock(Replies().mutex);
  if (--Replies().count == 0) Replies().done.notify_all();
}

// The reply on its way: written now when the connection takes it whole.
// Empty when it did, or when the caller is gone.
Unwritten Reply(Fd connection, std::vector<uint8_t> frame) {
  size_t written = 0;
  while (written < frame.size()) {
    const ssize_t n =
        send(connection.get(), frame.data() + written, frame.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      written += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return {std::move(connection), std::move(frame), written};
    } else {
      break;  // the caller gave up
    }
  }
  return Unwritten{};
}

void WaitForRepliesAtExit() {
  InFlight& replies = Replies();
  std::unique_lock<std::mutex> lock(replies.mutex);
  replies.done.wait_for(lock, std::chrono::milliseconds(Endpoint::kExitGraceMs),
                        [&] { return replies.count == 0; });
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

// The next job a handler may take (mutex held): a quick one first; a send
// only while kQuickHandlers stay free for the quick ones.
bool TakeJob(Service& service, Job* job, bool* slow) {
  if (!service.quick.empty()) {
    *job = std::move(service.quick.front());
    service.quick.pop_front();
    *slow = false;
    return true;
  }
  if (!service.slow.empty() && service.running_slow < kMaxHandlers - kQuickHandlers) {
    *job = std::move(service.slow.front());
    service.slow.pop_front();
    *slow = true;
    ++service.running_slow;
    return true;
  }
  return false;
}

void Wake(Service& service) {
  const uint64_t one = 1;
  ssize_t ignored = write(service.wake.get(), &one, sizeof one);
  (void)ignored;  // a full counter wakes the poller all the same
}

// A handler thread: answers its job and the jobs that wait after it.
void Handle(Job job, bool slow) {
  pthread_setname_np(pthread_self(), Endpoint::kCallThreadName);
  Service& service = TheService();
  for (;;) {
    Answer answer = Dispatch(job.request);
    answer.reply.process_id = uint32_t(getpid());
    Unwritten rest = Reply(std::move(job.connection), io::Framed(EncodeReply(answer.reply)));
    const bool written = rest.connection.get() < 0;
    {
      std::lock_guard<std::mutex> lock(service.mutex);
      --service.answering;
      service.answering_bytes -= job.request.payload.capacity();
      if (slow) --service.running_slow;
      if (!written) service.unwritten.push_back(std::move(rest));
    }
    if (written) ReplyGone();
    else Wake(service);
    if (answer.then) answer.then();  // the answer is on its way; a normal exit waits for it
    std::lock_guard<std::mutex> lock(service.mutex);
    if (!TakeJob(service, &job, &slow)) {
      --service.running;
      return;
    }
  }
}

// Starts a handler for each job that may run now (mutex held).
void StartHandlers(Service& service) {
  static Tally no_thread("no thread for a handler; the call waits for one");
  Job job;
  bool slow = false;
  while (service.running < kMaxHandlers && TakeJob(service, &job, &slow)) {
    // Held apart, so that a thread that cannot be made leaves the job to wait.
    auto held = std::make_shared<Job>(std::move(job));
    try {
      std::thread([held, slow] { Handle(std::move(*held), slow); }).detach();
      ++service.running;
    } catch (const std::system_error&) {
      if (slow) --service.running_slow;
      (slow ? service.slow : service.quick).push_front(std::move(*held));
      no_thread.Count();
      return;
    }
  }
}

void Submit(Fd connection, Request request) {
  Service& service = TheService();
  ReplyTaken();
  std::lock_guard<std::mutex> lock(service.mutex);
  ++service.answering;
  service.answering_bytes += request.payload.capacity();
  (request.kind == Kind::kSend ? service.slow : service.quick).push_back({std::move(connection), std::move(request)});
  StartHandlers(service);
}

// The calls the handlers hold: their number and their bytes.
std::pair<size_t, size_t> Answering() {
  Service& service = TheService();
  std::lock_guard<std::mutex> lock(service.mutex);
  return {service.answering, service.answering_bytes};
}

bool SameUser(int fd) {
  ucred peer;
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// ---- the poller ----

struct Connection {
  enum class Phase { kReading, kWriting };
  Fd fd;
  Phase phase = Phase::kReading;
  std::vector<uint8_t> bytes;  // the request read so far, or the reply
  size_t written = 0;
  size_t held = 0;  // counted against kMaxHeldBytes
  ULONGLONG deadline = 0;
  ULONGLONG last_heard = 0;  // when bytes last came (or it was taken)
  bool gone = false;
};

class Poller {
 public:
  Poller(int listener, int wake) : listener_(listener), wake_(wake) {}
  [[noreturn]] void Run();

 private:
  int Timeout(ULONGLONG now) const;
  void AcceptAll(ULONGLONG now);
  void Admit(Fd fd, ULONGLONG now);
  void Read(Connection& c, ULONGLONG now);
  void Write(Connection& c);
  void TakeUnwritten(ULONGLONG now);
  // Answers a call that waits on nothing on the poller itself.
  void AnswerHere(Connection& c, const Request& request);
  void Expire(ULONGLONG now);
  void Drop(Connection& c, Tally* why);
  // Room for `more` held bytes beside `c`, made by dropping the readers
  // silent longest; false when there is none to drop.
  bool MakeRoom(const Connection& c, size_t more);
  Connection* SilentLongest(const Connection* besides);
  void Hold(Connection& c, size_t held);

  int listener_;
  int wake_;
  std::vector<std::unique_ptr<Connection>> connections_;
  size_t live_ = 0;
  size_t held_ = 0;
  ULONGLONG accept_paused_until_ = 0;

  Tally other_user_{"a connection of another user refused"};
  Tally silent_{"a call that did not arrive whole in time dropped"};
  Tally made_way_{"a connection silent longest made way for a newer one"};
  Tally full_{"every place is busy answering: a new connection refused"};
  Tally too_large_{"a request larger than any allowed dropped"};
  Tally bad_{"bad request dropped"};
  Tally unread_reply_{"a reply not taken in time dropped"};
  Tally no_room_{"a request with no room left for it dropped"};
};

void Poller::Run() {
  std::vector<pollfd> watched;
  std::vector<Connection*> polled;
  for (;;) {
    ULONGLONG now = GetTickCount64();
    watched.assign({pollfd{wake_, POLLIN, 0}});
    if (now >= accept_paused_until_) watched.push_back({listener_, POLLIN, 0});
    const size_t first_connection = watched.size();
    polled.clear();
    for (const auto& c : connections_) {
      watched.push_back({c->fd.get(), short(c->phase == Connection::Phase::kReading ? POLLIN : POLLOUT), 0});
      polled.push_back(c.get());
    }
    if (poll(watched.data(), watched.size(), Timeout(now)) < 0 && errno != EINTR) {
      std::fprintf(stderr, "window link: the endpoint stopped (%s)\n", std::strerror(errno));
      std::abort();
    }
    now = GetTickCount64();
    if (watched[0].revents) {
      uint64_t count;
      ssize_t ignored = read(wake_, &count, sizeof count);
      (void)ignored;
      TakeUnwritten(now);
    }
    for (size_t i = first_connection; i < watched.size(); ++i) {
      Connection& c = *polled[i - first_connection];
      if (!watched[i].revents || c.gone) continue;
      if (c.phase == Connection::Phase::kReading) Read(c, now);
      else Write(c);
    }
    if (first_connection > 1 && watched[1].revents) AcceptAll(now);
    Expire(now);
    std::erase_if(connections_, [](const auto& c) { return c->gone; });
  }
}

int Poller::Timeout(ULONGLONG now) const {
  ULONGLONG next = io::kNoDeadline;
  if (now < accept_paused_until_) next = accept_paused_until_;
  for (const auto& c : connections_) next = std::min(next, c->deadline);
  return io::PollBudget(next);
}

void Poller::AcceptAll(ULONGLONG now) {
  for (size_t i = 0; i < kAcceptsPerTurn; ++i) {
    Fd fd(accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (fd.get() < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        accept_paused_until_ = now + kAcceptPauseMs;
      return;
    }
    if (!SameUser(fd.get())) {
      other_user_.Count();
      continue;
    }
    Admit(std::move(fd), now);
  }
}

void Poller::Admit(Fd fd, ULONGLONG now) {
  if (live_ + Answering().first >= kMaxConnections) {
    Connection* victim = SilentLongest(nullptr);
    if (!victim) {
      full_.Count();
      return;
    }
    Drop(*victim, &made_way_);
  }
  auto c = std::make_unique<Connection>();
  c->fd = std::move(fd);
  c->deadline = now + kServeTimeoutMs;
  c->last_heard = now;
  Connection& added = *c;
  connections_.push_back(std::move(c));
  ++live_;
  // A caller writes its request as soon as it is connected: most are whole already.
  Read(added, now);
}

void Poller::Read(Connection& c, ULONGLONG now) {
  std::vector<uint8_t>& bytes = c.bytes;
  size_t turn = 0;
  for (;;) {
    const bool have_head = bytes.size() >= io::kFrameHeadBytes;
    size_t whole = io::kFrameHeadBytes;
    if (have_head) {
      const uint32_t size = LoadLe32(bytes.data());
      if (size > io::kMaxRequestRecord) return Drop(c, &too_large_);
      whole += size;
      if (bytes.size() == whole) break;
    }
    if (turn >= kReadChunk) return;  // the others' turn; the rest is still there
    const size_t want = std::min(whole - bytes.size(), kReadChunk - turn);
    if (bytes.capacity() < bytes.size() + want) {
      // Grows with what comes, not with what the head claims.
      const size_t capacity = std::min(std::max(bytes.capacity() * 2, bytes.size() + want), whole);
      if (!MakeRoom(c, capacity - c.held)) return Drop(c, &no_room_);
      bytes.reserve(capacity);
      Hold(c, bytes.capacity());
    }
    const size_t had = bytes.size();
    bytes.resize(had + want);
    const ssize_t n = recv(c.fd.get(), bytes.data() + had, want, MSG_DONTWAIT);
    bytes.resize(had + size_t(std::max<ssize_t>(n, 0)));
    if (n > 0) {
      turn += size_t(n);
      c.last_heard = now;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      return Drop(c, nullptr);  // a probe that hung up, or a dead peer
    }
  }
  std::optional<Request> request = DecodeRequest(std::span<const uint8_t>(bytes).subspan(io::kFrameHeadBytes));
  if (!request) return Drop(c, &bad_);
  if (request->kind == Kind::kList || request->kind == Kind::kQuery) {
    // Answered here, as they wait on nothing: another process looking for a
    // window by name lists every endpoint of the user and asks each window
    // what it is, and that must cost no thread.
    AnswerHere(c, *request);
    return Drop(c, nullptr);
  }
  Submit(std::move(c.fd), std::move(*request));
  Drop(c, nullptr);  // the handler has it now
}

void Poller::AnswerHere(Connection& c, const Request& request) {
  ReplyTaken();
  Answer answer = Dispatch(request);
  answer.reply.process_id = uint32_t(getpid());
  Unwritten rest = Reply(std::move(c.fd), io::Framed(EncodeReply(answer.reply)));
  if (rest.connection.get() < 0) {
    ReplyGone();
  } else {
    // The rest is written as a handler's would be, on the next turn.
    Service& service = TheService();
    std::lock_guard<std::mutex> lock(service.mutex);
    service.unwritten.push_back(std::move(rest));
    Wake(service);
  }
  if (answer.then) answer.then();
}

void Poller::Write(Connection& c) {
  while (c.written < c.bytes.size()) {
    const ssize_t n =
        send(c.fd.get(), c.bytes.data() + c.written, c.bytes.size() - c.written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c.written += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      return Drop(c, nullptr);  // the caller gave up
    }
  }
  Drop(c, nullptr);  // answered
}

void Poller::TakeUnwritten(ULONGLONG now) {
  std::vector<Unwritten> unwritten;
  {
    Service& service = TheService();
    std::lock_guard<std::mutex> lock(service.mutex);
    unwritten.swap(service.unwritten);
  }
  for (Unwritten& reply : unwritten) {
    // A handler's reply takes a place whatever the count: there are few handlers.
    auto c = std::make_unique<Connection>();
    c->fd = std::move(reply.connection);
    c->phase = Connection::Phase::kWriting;
    c->bytes = std::move(reply.frame);
    c->written = reply.written;
    c->deadline = now + kServeTimeoutMs;
    c->last_heard = now;
    Hold(*c, c->bytes.capacity());
    Connection& added = *c;
    connections_.push_back(std::move(c));
    ++live_;
    Write(added);
  }
}

void Poller::Expire(ULONGLONG now) {
  for (const auto& c : connections_) {
    if (c->gone || now < c->deadline) continue;
    Drop(*c, c->phase == Connection::Phase::kReading ? &silent_ : &unread_reply_);
  }
}

void Poller::Drop(Connection& c, Tally* why) {
  if (c.gone) return;
  if (why) why->Count();
  if (c.phase == Connection::Phase::kWriting) ReplyGone();
  c.fd = Fd();
  c.gone = true;
  Hold(c, 0);
  std::vector<uint8_t>().swap(c.bytes);
  --live_;
}

bool Poller::MakeRoom(const Connection& c, size_t more) {
  while (held_ + Answering().second + more > kMaxHeldBytes) {
    Connection* victim = SilentLongest(&c);
    if (!victim) return false;
    Drop(*victim, &made_way_);
  }
  return true;
}

Connection* Poller::SilentLongest(const Connection* besides) {
  Connection* found = nullptr;
  for (const auto& c : connections_) {
    if (c->gone || c.get() == besides || c->phase != Connection::Phase::kReading) continue;
    if (!found || c->last_heard < found->last_heard) found = c.get();
  }
  return found;
}

void Poller::Hold(Connection& c, size_t held) {
  held_ = held_ - c.held + held;
  c.held = held;
}

}  // namespace

uint32_t HandleBlock() {
  static const uint32_t block = [] {
    const uint32_t span = kLastBlock - kFirstBlock + 1;
    const uint32_t first = uint32_t(getpid()) % span;
    for (uint32_t i = 0; i < span; ++i) {
      uint32_t n = kFirstBlock + (first + i) % span;
      Fd held(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
      if (held.get() < 0) break;
      sockaddr_un address;
      socklen_t size = io::AbstractAddress(io::BlockName(n), &address);
      if (bind(held.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(held.get(), kBacklog) != 0)
        continue;
      // Held for the life of the process: the name is the process's endpoint.
      std::lock_guard<std::mutex> lock(TheService().mutex);
      TheService().listener = std::move(held);
      return n;
    }
    std::fprintf(stderr, "window link: no free handle block\n");
    return 0u;
  }();
  return block;
}

std::unique_ptr<Endpoint> Endpoint::Open(uint32_t window, Handler handler) {
  static const bool exit_hook = std::atexit(WaitForRepliesAtExit) == 0;
  (void)exit_hook;
  const uint32_t block = HandleBlock();
  if (!block || BlockOf(window) != block) return nullptr;
  Service& service = TheService();
  std::lock_guard<std::mutex> lock(service.mutex);
  if (service.listener.get() < 0 || service.windows.count(window)) return nullptr;
  if (!service.polling) {
    // One thread for every window of the process, for the life of the process.
    Fd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0) return nullptr;
    try {
      std::thread([listener = service.listener.get(), wake = wake.get()] { Poller(listener, wake).Run(); }).detach();
    } catch (const std::system_error&) {
      return nullptr;
    }
    service.wake = std::move(wake);
    service.polling = true;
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
