/*
 * Runs a TCP server on one loop thread, which waits in epoll for the listener, the wake descriptor
 * and the sessions, and owns the session table, the deadlines and the calls to the modules. A
 * connection is accepted, greeted, and then enters as a user; its requests are journalled, perhaps
 * held back, and offered to the modules and the platform. Handlers only mark a session closed or
 * changed, and SettleChanged erases it or adjusts its epoll interest between events. Other threads
 * reach the sessions through RunOnLoop, while lock_ guards the journals, the session count and the
 * task queue they read directly. Modules and held requests are set up before Start, which launches
 * the loop; Stop joins it before the tables are emptied.
 */
#include "peers/gameserver/server/game_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/time.h"

namespace gameserver {

namespace {

// epoll tags of the two descriptors that are not sessions (session ids
// count up from 1).
constexpr uint64_t kListenerTag = ~uint64_t(0);
constexpr uint64_t kWakeTag = ~uint64_t(0) - 1;
constexpr int kEventsPerWait = 256;
constexpr int kAcceptsPerTurn = 64;
constexpr int kBacklog = 512;
// Out of descriptors: accepting pauses this long instead of spinning.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// Once sessions ended, the heap is given back to the system after the loop
// has had nothing to do for this long.
constexpr auto kTrimAfterIdle = std::chrono::milliseconds(100);
// How often the loop looks for clients that stopped reading.
constexpr auto kSweepEvery = std::chrono::seconds(1);
// Descriptors left to the process beside the sessions, and the most
// sessions kept however many descriptors there are.
constexpr int kDescriptorHeadroom = 4;
constexpr int kMostSessions = 4096;
constexpr int kLeastSessions = 4;

// Descriptors the process holds now.
int OpenDescriptors() {
  // An unreadable directory counts as nothing open, and the headroom taken off later is then the
  // only margin.
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return 0;
  int n = 0;
  while (readdir(dir)) ++n;
  closedir(dir);
  return n - 3;  // ".", ".." and the directory's own
}

// How many sessions the descriptors allow: those the limit leaves past
// what the process holds now.
int SessionsTheDescriptorsAllow() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return kLeastSessions;
  // An unlimited or huge limit is cut to twice kMostSessions, which keeps the subtraction in range
  // and still ends at kMostSessions. With a limit of 1024 and 10 descriptors open, 1024 - 10 - 4
  // leaves 1010 sessions.
  const rlim_t most = limit.rlim_cur == RLIM_INFINITY ? rlim_t(kMostSessions) * 2 : limit.rlim_cur;
  const long long left = (long long)std::min<rlim_t>(most, rlim_t(kMostSessions) * 2) - OpenDescriptors() -
                         kDescriptorHeadroom;
  return int(std::clamp<long long>(left, kLeastSessions, kMostSessions));
}

// The tag comes back with the event and is how the loop tells who it is for. A later change of
// interest passes EPOLL_CTL_MOD and must repeat the tag, since the call replaces the stored data
// too.
void Watch(int epoll, int fd, uint32_t events, uint64_t tag, int op = EPOLL_CTL_ADD) {
  epoll_event e{};
  e.events = events;
  e.data.u64 = tag;
  epoll_ctl(epoll, op, fd, &e);
}

}  // namespace

GameServer::GameServer(Session::Logger log, ServerLimits limits) : log_(std::move(log)), limits_(limits) {}

GameServer::~GameServer() { Stop(); }

void GameServer::Log(const std::string& line) const {
  if (log_) log_(line);
}

// False when already running, when the address is not dotted IPv4, or when a socket call fails; a
// null address means loopback. Port 0 lets the system choose, and port_ then holds the choice.
bool GameServer::Start(int port, const char* address) {
  if (running_) return false;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(uint16_t(port));
  if (inet_pton(AF_INET, address ? address : "127.0.0.1", &local.sin_addr) != 1) return false;
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  int yes = 1;
  // Lets a restarted server bind its port while connections of the former run still linger in
  // TIME_WAIT.
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  socklen_t length = sizeof local;
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_ < 0 || wake_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      listen(listener_, kBacklog) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    // All three are closed and set back to -1, so a later Start begins afresh and Stop finds
    // nothing to close.
    for (int* fd : {&listener_, &epoll_, &wake_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
    return false;
  }
  port_ = ntohs(local.sin_port);
  // A descriptor held in reserve: RefuseOne gives it up to accept and close a connection when no
  // other is to be had. It is opened before the sessions are counted, so that it is not promised
  // to one of them.
  spare_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
  max_sessions_ = limits_.maxSessions > 0 ? limits_.maxSessions : SessionsTheDescriptorsAllow();
  Watch(epoll_, listener_, EPOLLIN, kListenerTag);
  Watch(epoll_, wake_, EPOLLIN, kWakeTag);
  running_ = true;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Set before the thread starts, so a RunOnLoop call that comes early queues its task for the
    // loop and does not run it beside the loop on the caller's thread.
    loop_alive_ = true;
  }
  loop_ = std::thread([this] { Loop(); });
  loop_id_ = loop_.get_id();
  Log("listening on port " + std::to_string(port_) + ", at most " + std::to_string(max_sessions_) + " connections");
  return true;
}

void GameServer::Stop() {
  // The exchange lets one caller through; a second Stop, or the destructor after an explicit one,
  // returns here.
  if (!running_.exchange(false)) return;
  uint64_t one = 1;
  // Without this write the loop could sleep on in epoll_wait, up to a minute or with no limit,
  // before it saw that running_ is false.
  [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
  loop_.join();
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Whoever waits in WaitForSessions for 0 is woken by the notify that follows.
    open_sessions_ = 0;
  }
  changed_.notify_all();
  // The loop's own tables are touched without a lock from here on, which is right only because the
  // thread has been joined.
  sessions_.clear();
  hello_deadlines_.clear();
  enter_deadlines_.clear();
  spoken_enter_deadlines_.clear();
  unentered_.clear();
  changed_sessions_.clear();
  backlogged_.clear();
  for (int* fd : {&listener_, &epoll_, &wake_, &spare_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

// The order of adding is the order of asking: in Admit and OnRequest an earlier module can settle
// the matter before a later one hears of it.
void GameServer::AddModule(std::unique_ptr<GameModule> module) { modules_.push_back(std::move(module)); }

// One code and one delay for the whole server. As each held request waits equally long, held_
// stays sorted by due time and its front is the next one due. Zero or a negative time holds
// nothing back.
void GameServer::HoldRequests(uint32_t code, int ms) {
  held_code_ = code;
  hold_ = std::chrono::milliseconds(std::max(ms, 0));
}

// Runs the task where the sessions may be touched and returns once it is done. The caller blocks
// meanwhile, which is why the queued lambda may refer to its locals, and why it must not hold a
// lock the loop needs.
void GameServer::RunOnLoop(const std::function<void()>& task) {
  // Queuing from the loop's own thread would wait for a task that only this thread could run.
  if (std::this_thread::get_id() == loop_id_) {
    task();
    return;
  }
  std::unique_lock<std::mutex> lock(lock_);
  // loop_alive_ and tasks_ change under the same lock, so a task is either queued in time for the
  // loop's last RunTasks or run here by the caller; none is left waiting.
  if (!loop_alive_) {
    lock.unlock();
    task();
    return;
  }
  bool done = false;
  tasks_.push_back([&] {
    task();
    // The waiter tests done under lock_, so setting it under the lock means the wake-up cannot
    // slip in between its test and its sleep.
    std::lock_guard<std::mutex> hold(lock_);
    done = true;
  });
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
  changed_.wait(lock, [&] { return done; });
}

void GameServer::RunTasks() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // The tasks are taken out and run without the lock: each locks it to set done, and may use
    // calls that lock it as well.
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task();
  if (!tasks.empty()) changed_.notify_all();
}

// Null also for a session that has closed but is not yet erased, so callers need no check of their
// own.
Session* GameServer::FindSession(int id) {
  auto it = sessions_.find(id);
  return it != sessions_.end() && it->second.session->open() ? it->second.session.get() : nullptr;
}

std::vector<EnterRecord> GameServer::Bots() const {
  std::vector<EnterRecord> bots;
  for (const auto& module : modules_) {
    std::vector<EnterRecord> own = module->Bots();
    bots.insert(bots.end(), own.begin(), own.end());
  }
  return bots;
}

bool GameServer::PlaysOnFor(const EnterRecord& who) const {
  return std::any_of(modules_.begin(), modules_.end(), [&](const auto& module) { return module->PlaysOnFor(who); });
}

// Milliseconds until the earliest thing due, 0 when frames already read wait for a turn, -1 when
// only an event can bring work. Looking at the front of each deadline queue is enough, as entries
// are added in order of time with one fixed delay per queue.
int GameServer::WaitTimeoutMs() const {
  if (!backlogged_.empty()) return 0;
  auto next = modules_.empty() ? Clock::time_point::max() : next_tick_;
  if (trim_due_) next = std::min(next, Clock::now() + kTrimAfterIdle);
  for (const Deadlines* d : {&hello_deadlines_, &enter_deadlines_, &spoken_enter_deadlines_})
    if (!d->empty()) next = std::min(next, d->front().first);
  if (!sessions_.empty()) next = std::min(next, next_sweep_);
  if (!held_.empty()) next = std::min(next, held_.front().due);
  if (listener_paused_) next = std::min(next, listen_again_);
  if (next == Clock::time_point::max()) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
  // The cast rounds down, so 2.7 ms left reads as 2; the added one waits 3 and keeps the loop from
  // waking early and spinning until the time has come. Something overdue gives 0.
  return int(std::clamp<long long>(left + 1, 0, 60 * 1000));
}

void GameServer::Loop() {
  loop_id_ = std::this_thread::get_id();
  epoll_event events[kEventsPerWait];
  while (running_) {
    // A failed wait, such as one broken by a signal, returns -1: the event loop below is skipped,
    // and the deadlines and ticks are still looked after.
    int n = epoll_wait(epoll_, events, kEventsPerWait, WaitTimeoutMs());
    if (n == 0 && backlogged_.empty() && trim_due_) {
      // Idle after a burst: what the ended sessions held goes back.
      trim_due_ = false;
      malloc_trim(0);
    }
    // Sessions whose frames waited for a turn get one each, in turn.
    std::vector<int> waiting;
    // Swapped out first, because a session with more frames left puts itself back on backlogged_
    // and gets its next turn in the next pass, after the new events of this one.
    waiting.swap(backlogged_);
    for (int id : waiting) {
      OnSessionEvent(id, EPOLLIN);
      SettleChanged();
    }
    for (int i = 0; i < n; ++i) {
      const uint64_t tag = events[i].data.u64;
      if (tag == kListenerTag) {
        AcceptAll();
      } else if (tag == kWakeTag) {
        uint64_t count;
        // Reading resets the eventfd's count; otherwise it would stay readable and wake the loop
        // again at once. Several writes may be summed in one read, so RunTasks takes the whole
        // queue.
        [[maybe_unused]] ssize_t r = read(wake_, &count, sizeof count);
        RunTasks();
      } else {
        // The event may be for a session erased earlier in this same batch. Ids count up and are
        // not handed out again as descriptors are, so it finds no session and cannot hit a
        // newcomer.
        OnSessionEvent(int(tag), events[i].events);
      }
      SettleChanged();
    }
    if (listener_paused_ && Clock::now() >= listen_again_) {
      listener_paused_ = false;
      Watch(epoll_, listener_, EPOLLIN, kListenerTag, EPOLL_CTL_MOD);
    }
    ExpireDeadlines();
    DropStalled();
    TakeUpHeld();
    if (!modules_.empty() && Clock::now() >= next_tick_) {
      // Counted from now and not from the tick that was due: after a long pass the modules get one
      // tick, not a burst to catch up.
      next_tick_ = Clock::now() + std::chrono::milliseconds(GameModule::kTickMs);
      for (auto& module : modules_) module->OnTick();
    }
    SettleChanged();
  }
  // Callers still waiting on a task are answered before the loop goes.
  {
    std::lock_guard<std::mutex> lock(lock_);
    // From here callers run their tasks themselves; those queued before are served by the RunTasks
    // below.
    loop_alive_ = false;
  }
  RunTasks();
}

void GameServer::AcceptAll() {
  // Bounded per turn: the listener stays readable while more wait.
  for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
    sockaddr_in peer{};
    socklen_t peer_size = sizeof peer;
    int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &peer_size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // The waiting client gave up or a signal came in between; neither says anything about the
      // next connection in the queue.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if ((errno == EMFILE || errno == ENFILE) && spare_ >= 0) {
        // Left in the queue, the connection would keep the listener readable with no descriptor to
        // take it.
        RefuseOne();
        continue;
      }
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        Log(std::string("cannot accept: ") + std::strerror(errno) + "; accepting pauses");
        listener_paused_ = true;
        listen_again_ = Clock::now() + kAcceptPause;
        // With no events asked for, the listener stays in the epoll set but is silent until Loop
        // arms it again after listen_again_.
        Watch(epoll_, listener_, 0, kListenerTag, EPOLL_CTL_MOD);
      }
      return;
    }
    TakeConnection(fd, ntohl(peer.sin_addr.s_addr));
  }
}

void GameServer::RefuseOne() {
  // Closing the spare frees just the one descriptor that accept4 needs. The client sees its
  // connection end and is not left hanging, a session that has not entered is dropped to free a
  // descriptor, and the spare is then taken back.
  close(spare_);
  spare_ = -1;
  const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) close(fd);
  Log("out of descriptors: a connection refused");
  DropUnentered();
  SettleChanged();
  spare_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Drops connections that have not entered until one more fits in their share: of 4096 places they
// may hold 4096 - 1024 = 3072, of 4 places 3. With a single place the share is still 1.
void GameServer::MakeRoom() {
  // A quarter of the places is kept for connections that entered.
  const size_t share = size_t(std::max(1, max_sessions_ - max_sessions_ / 4));
  while (!unentered_.empty() && unentered_.size() >= share) DropUnentered();
}

void GameServer::DropUnentered() {
  const int id = unentered_.NextToGo();
  if (id < 0) return;
  // Removed before the close, so that the loop in MakeRoom gets shorter each time even when the
  // session is already gone.
  unentered_.Remove(id);
  if (Session* session = FindSession(id)) {
    Log("session " + std::to_string(id) + ": has not entered, dropped for a newcomer");
    session->Close();
  }
}

// Takes over the accepted descriptor: it is closed here when there is no place, and otherwise
// belongs to the session. The address is in host order.
void GameServer::TakeConnection(int fd, uint32_t address) {
  MakeRoom();
  SettleChanged();  // what made way is gone
  if (sessions_.size() >= size_t(max_sessions_)) {
    // Every place is taken by a connection that entered.
    close(fd);
    Log("every connection place is taken: a connection refused");
    return;
  }
  const int id = ++next_session_id_;
  // The callback merely notes the id. It may be called deep inside a handler of that very session,
  // where erasing it would pull the object from under the caller.
  auto session = std::make_unique<Session>(fd, id, address, limits_, log_,
                                           [this](int changed) { changed_sessions_.push_back(changed); });
  sessions_.emplace(id, Entry{std::move(session), false, false});
  unentered_.Add(id, address);
  Watch(epoll_, fd, EPOLLIN | EPOLLRDHUP, uint64_t(id));
  const auto now = Clock::now();
  // Both queues get their entry now, and nothing removes it when the client greets or enters;
  // ExpireDeadlines looks at the session's state when the time comes.
  hello_deadlines_.emplace_back(now + std::chrono::milliseconds(limits_.helloDeadlineMs), id);
  enter_deadlines_.emplace_back(now + std::chrono::milliseconds(limits_.enterDeadlineMs), id);
  {
    std::lock_guard<std::mutex> lock(lock_);
    ++open_sessions_;
    // An empty hello holds the place in order of connection until the client greets;
    // OnSessionEvent fills it in.
    hellos_.emplace_back(id, std::string());
    if (hellos_.size() > kJournalLength) hellos_.pop_front();
  }
  changed_.notify_all();
  Log("session " + std::to_string(id) + ": connected");
}

void GameServer::OnSessionEvent(int id, uint32_t events) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& session = *it->second.session;
  const bool was_greeted = session.greeted();
  // Writing goes first, so room is made for what the requests read next will answer.
  if (events & EPOLLOUT) session.OnWritable();
  if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
    session.OnReadable([this](Session& s, const Request& r) { OnRequest(s, r); });
  if (session.open() && session.backlogged() &&
      std::find(backlogged_.begin(), backlogged_.end(), id) == backlogged_.end())
    backlogged_.push_back(id);
  if (!was_greeted && session.greeted()) {
    std::lock_guard<std::mutex> lock(lock_);
    // Searched from the newest end, where a session that has just greeted is likely to be. If so
    // many connected since that its entry was pushed out, the hello is not recorded.
    for (auto h = hellos_.rbegin(); h != hellos_.rend(); ++h)
      if (h->first == id) {
        h->second = session.hello();
        break;
      }
  }
  // Noted after any event, so that SettleChanged looks once more at whether the session closed or
  // has bytes to send.
  changed_sessions_.push_back(id);
}

void GameServer::ExpireDeadlines() {
  const auto now = Clock::now();
  while (!hello_deadlines_.empty() && hello_deadlines_.front().first <= now) {
    const int id = hello_deadlines_.front().second;
    hello_deadlines_.pop_front();
    Session* session = FindSession(id);
    if (session && !session->greeted()) {
      Log("session " + std::to_string(id) + ": no hello in time, connection dropped");
      session->Close();
    }
  }
  // Two clocks for entering: one from the connection, and one from the first request, which takes
  // over from the first.
  for (Deadlines* deadlines : {&enter_deadlines_, &spoken_enter_deadlines_}) {
    const bool spoken_ones = deadlines == &spoken_enter_deadlines_;
    while (!deadlines->empty() && deadlines->front().first <= now) {
      const int id = deadlines->front().second;
      deadlines->pop_front();
      auto it = sessions_.find(id);
      // A session counts in one queue only. Once it has spoken, its entry in enter_deadlines_ is
      // passed over here and the one OnRequest added to the spoken queue decides.
      if (it == sessions_.end() || it->second.spoken != spoken_ones) continue;
      Session& session = *it->second.session;
      if (session.open() && !session.entered()) {
        Log("session " + std::to_string(id) + ": did not enter in time, connection dropped");
        session.Close();
      }
    }
  }
}

void GameServer::DropStalled() {
  const auto now = Clock::now();
  if (now < next_sweep_) return;
  next_sweep_ = now + kSweepEvery;
  const uint64_t now_ms = GetTickCount64();
  // Sessions dropped here stay in the map until SettleChanged, so the iteration is not disturbed.
  for (auto& [id, entry] : sessions_) entry.session->DropIfStalled(now_ms);
}

// Ends the sessions that closed and asks the loop to write for those that
// hold unsent bytes. Only the loop itself calls it, between events: a
// handler may close any session, its own too, and must not see it go.
void GameServer::SettleChanged() {
  // Goes round again because a module that hears of a closed session may close others or send to
  // them, which adds new ids while this batch is worked through.
  while (!changed_sessions_.empty()) {
    std::vector<int> ids;
    ids.swap(changed_sessions_);
    std::sort(ids.begin(), ids.end());
    // One event can note the same id several times; sorted and made unique, each session is
    // settled once a round.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int id : ids) {
      auto it = sessions_.find(id);
      if (it == sessions_.end()) continue;
      Entry& entry = it->second;
      if (!entry.session->open()) {
        // The modules hear of the end while the session object still exists; they must not keep a
        // pointer to it afterwards.
        Farewell(id);
        Log("session " + std::to_string(id) + ": closed");
        sessions_.erase(it);  // closes the descriptor, which leaves the epoll set
        trim_due_ = true;
        {
          std::lock_guard<std::mutex> lock(lock_);
          --open_sessions_;
        }
        changed_.notify_all();
        continue;
      }
      const bool want_write = entry.session->pendingBytes() > 0;
      // Write interest is on only while bytes are pending. A socket with room is writable nearly
      // all the time, so leaving it on would wake the loop without end; writeArmed saves the
      // system call when nothing changed.
      if (want_write != entry.writeArmed) {
        entry.writeArmed = want_write;
        Watch(epoll_, entry.session->fd(), uint32_t(EPOLLIN | EPOLLRDHUP) | (want_write ? uint32_t(EPOLLOUT) : 0u), uint64_t(id),
              EPOLL_CTL_MOD);
      }
    }
  }
}

void GameServer::Journal(const Request& request) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    // The flag turns true once WaitForRequest has handed the request out.
    received_.emplace_back(request, false);
    if (request.body.size() > kJournalBodyBytes) {
      // A request with an oversized body stays in the journal with its code but an empty body,
      // which bounds the memory the journal can take.
      received_.back().first.body.clear();
      received_.back().first.body.shrink_to_fit();
    }
    if (received_.size() > kJournalLength) received_.pop_front();
  }
  changed_.notify_all();
}

// Tells the modules once that a session ended. Enter calls it early for a replaced connection and
// SettleChanged calls it again when erasing; the flag, set before the modules are called, stops
// the second round.
void GameServer::Farewell(int id) {
  auto it = sessions_.find(id);
  if (it == sessions_.end() || it->second.farewelled) return;
  it->second.farewelled = true;
  unentered_.Remove(id);
  for (auto& module : modules_) module->OnSessionClosed(*it->second.session);
}

Session* GameServer::SessionOfUser(uint32_t user, int except) {
  for (auto& [id, entry] : sessions_) {
    const EnterRecord* who = entry.session->entered();
    if (id != except && who && who->userId == user && entry.session->open()) return entry.session.get();
  }
  return nullptr;
}

// Checks run from the record itself, to this session, to other sessions, to the modules; nothing
// is changed until the platform has answered with kEntered. The same session asking again for the
// same user and place passes the checks.
void GameServer::Enter(Session& session, const Request& request) {
  auto refuse = [&](uint32_t code, const std::string& why) {
    Log("session " + std::to_string(session.id()) + ": enter refused with " + std::to_string(code) + ": " + why);
    session.Reply(request, code);
  };
  if (platform_.Withholds(session, request)) return;  // a failing server, as told
  const std::optional<EnterRecord> who = EnterRecord::Read(request.body);
  if (!who) return refuse(code::kRequestFailed, "a record of " + std::to_string(request.body.size()) + " bytes");
  const std::string user = "user " + std::to_string(who->userId);
  if (who->userId == kServerUserId) return refuse(code::kNoSuchUser, "no user has that id");
  if (const EnterRecord* was = session.entered(); was && (was->userId != who->userId || !was->SamePlace(*who)))
    return refuse(code::kAlreadyThere, "the session entered as user " + std::to_string(was->userId) + " already");
  // He is back from the same machine before his old connection was seen
  // to go: the new connection takes the old one's place, which closes.
  Session* replaced = SessionOfUser(who->userId, session.id());
  if (replaced && (!replaced->entered()->SamePlace(*who) || replaced->entered()->machine != who->machine))
    return refuse(code::kAlreadyThere, user + " is at the table on session " + std::to_string(replaced->id()));
  Admission admission;
  for (auto& module : modules_) {
    // A refusal or a body ends the asking, so later modules are not consulted. With neither from
    // any module, the platform answers without a body of theirs.
    admission = module->Admit(session, *who);
    if (admission.refusal) return refuse(admission.refusal, user + " may not take that place");
    if (admission.body) break;
  }
  // The platform may be set to answer with another code; the client was then told no, and the
  // session must stay unentered.
  if (platform_.AnswerEnter(session, request, admission.body) != code::kEntered) return;
  session.SetEntered(*who);
  // Off the list of those dropped for newcomers; its place now counts as taken by a connection
  // that entered.
  unentered_.Remove(session.id());
  Log("session " + std::to_string(session.id()) + ": entered as " + user + ", chair " + std::to_string(who->chair) +
      (who->watching ? ", watching" : ""));
  if (replaced) {
    Log("session " + std::to_string(replaced->id()) + ": " + user + " is back on session " +
        std::to_string(session.id()) + ", the old connection closed");
    // Closed before OnEntered, so lookups made by the modules skip the old connection. Its object
    // lives on until SettleChanged, which keeps replaced usable below.
    replaced->Close();
  }
  for (auto& module : modules_) module->OnEntered(session, *who);
  // Last on purpose: the modules know the new session by the time they hear that the old one
  // ended, so they can tell a return from a departure.
  if (replaced) Farewell(replaced->id());
}

void GameServer::OnRequest(Session& session, const Request& request) {
  // Journalled on arrival, so a held request is seen by WaitForRequest before it is taken up.
  Journal(request);
  if (auto it = sessions_.find(session.id()); it != sessions_.end() && !it->second.spoken && !session.entered()) {
    // Only the first request starts the second clock; further ones cannot push the deadline back.
    it->second.spoken = true;
    spoken_enter_deadlines_.emplace_back(Clock::now() + std::chrono::milliseconds(limits_.spokenEnterDeadlineMs),
                                         session.id());
  }
  if (hold_.count() > 0 && request.code == held_code_) {
    // Keeps a copy of the request and the session's id, not a reference, because the session may
    // be gone when the time comes.
    held_.push_back({Clock::now() + hold_, session.id(), request});
    return;
  }
  TakeUp(session, request);
}

// Observe reaches every module first. Entering then has its own path; other requests go to the
// platform's first say, the modules in order, the platform again, and the first to take one ends
// the round. What nobody takes is answered with kUnsupported if an answer is awaited.
void GameServer::TakeUp(Session& session, const Request& request) {
  for (auto& module : modules_) module->Observe(session, request);
  if (request.code == code::kEnterGame) return Enter(session, request);
  if (platform_.AnswersFirst(session, request)) return;
  for (auto& module : modules_)
    if (module->OnRequest(session, request)) return;
  if (platform_.OnRequest(session, request)) return;
  Log("session " + std::to_string(session.id()) + ": request " + std::to_string(request.code) +
      " is not one of ours");
  if (request.needsReply) session.Reply(request, code::kUnsupported);
}

void GameServer::TakeUpHeld() {
  while (!held_.empty() && Clock::now() >= held_.front().due) {
    // Handed to TakeUp and not to OnRequest, which would journal it a second time and hold it
    // again.
    const HeldRequest held = std::move(held_.front());
    held_.pop_front();
    // One whose session has gone goes with it.
    if (Session* session = FindSession(held.session)) TakeUp(*session, held.request);
    SettleChanged();
  }
}

int GameServer::Notify(uint32_t code, std::span<const uint8_t> body) {
  int reached = 0;
  // Packed once, outside the loop, and the same bytes go to every open session.
  const std::vector<uint8_t> pieces = Session::Pack(code, body);
  RunOnLoop([&] {
    for (auto& [id, entry] : sessions_)
      if (entry.session->open() && entry.session->NotifyPacked(pieces)) ++reached;
  });
  Log("notification " + std::to_string(code) + " (" + std::to_string(body.size()) + " bytes) to " +
      std::to_string(reached) + " session(s)");
  return reached;
}

// Counts the sessions that were open and closes them. They are erased after the task, so
// OpenSessions may still count them when this returns; WaitForSessions(0, ...) waits for that.
int GameServer::CloseSessions() {
  int closed = 0;
  RunOnLoop([&] {
    for (auto& [id, entry] : sessions_) {
      if (entry.session->open()) ++closed;
      entry.session->Close();
    }
  });
  return closed;
}

int GameServer::OpenSessions() const {
  std::lock_guard<std::mutex> lock(lock_);
  return open_sessions_;
}

// True once exactly that many sessions are open, false when the time runs out first.
bool GameServer::WaitForSessions(int count, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(lock_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return open_sessions_ == count; });
}

std::vector<std::string> GameServer::Hellos() const {
  std::lock_guard<std::mutex> lock(lock_);
  std::vector<std::string> hellos;
  for (auto& [id, hello] : hellos_) hellos.push_back(hello);
  return hellos;
}

std::vector<Request> GameServer::Received() const {
  std::lock_guard<std::mutex> lock(lock_);
  std::vector<Request> requests;
  for (auto& [request, taken] : received_) requests.push_back(request);
  return requests;
}

// Hands out the oldest request of that code not handed out yet, whether it came before the call or
// during it. Two equal requests need two calls, and a request taken stays listed in Received.
bool GameServer::WaitForRequest(uint32_t code, int timeout_ms, Request* out) {
  std::unique_lock<std::mutex> lock(lock_);
  std::pair<Request, bool>* found = nullptr;
  bool ok = changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    for (auto& entry : received_)
      if (!entry.second && entry.first.code == code) {
        found = &entry;
        return true;
      }
    return false;
  });
  if (!ok) return false;
  // found still points into the journal: the lock has been held since the wait's last check, so
  // nothing can have been pushed out of it.
  found->second = true;
  if (out) *out = found->first;
  return true;
}

}  // namespace gameserver
