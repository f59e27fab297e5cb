// The stand-in game server: listens on a TCP port and serves every client
// from one event loop thread (epoll, non-blocking sockets), asks its modules
// (a game module first when one is plugged in, then the platform's) what to
// do with each request, answers unknown requests that await a reply with
// "unsupported" (10000), and sends notifications when asked. Each session
// costs the loop a bounded amount of work per turn, so no client can starve
// the others.
//
// Entering the table (200110) is the server's own: a user has one session
// (the same user back from the same machine takes his place over, anyone
// else under his id is refused), the modules say whether the place asked
// for is to be had, and a refusal is a reply with the code whose text the
// client shows. A connection that does not enter in time is dropped, and
// when connections crowd the descriptors one that has not entered makes
// way for a newcomer, the oldest of the address that holds the most of them,
// so that idle connections never keep a player out. A session leaves nothing behind when it ends (the heap it
// took is given back once the loop is idle); what tests look at afterwards (the
// last requests and hellos) is a journal of bounded length.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "peers/gameserver/server/game_module.h"
#include "peers/gameserver/server/platform_module.h"
#include "peers/gameserver/server/protocol.h"
#include "peers/gameserver/server/server_limits.h"
#include "peers/gameserver/server/session.h"
#include "peers/gameserver/server/unentered_connections.h"

namespace gameserver {

class GameServer {
 public:
  // How many requests and hellos the journal keeps.
  static constexpr size_t kJournalLength = 256;
  // Bodies longer than this are not kept in the journal.
  static constexpr size_t kJournalBodyBytes = 64 * 1024;

  explicit GameServer(Session::Logger log = {}, ServerLimits limits = {});
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Port 0 takes a free one (see port()). False when it cannot listen.
  bool Start(int port, const char* address = "127.0.0.1");
  void Stop();
  int port() const { return port_; }

  // Modules are asked before the platform's; add them before Start.
  void AddModule(std::unique_ptr<GameModule> module);
  // A slow server, for tests: each request of `code` is taken up (and so
  // answered) `ms` after it came, the others meanwhile as they come; the
  // journal has it at once. Before Start.
  void HoldRequests(uint32_t code, int ms);
  PlatformModule& platform() { return platform_; }

  // Runs `task` on the loop's thread and returns when it has run (at once
  // when called on that thread or when the server is not running).
  void RunOnLoop(const std::function<void()>& task);
  // The open session of that id, or null; on the loop's thread only.
  Session* FindSession(int id);
  // The modules' bots, as the records they would enter with; on the loop's
  // thread only.
  std::vector<EnterRecord> Bots() const;
  // A module has a bot play on for the player should he leave now; on the
  // loop's thread only.
  bool PlaysOnFor(const EnterRecord& who) const;

  // To every open session; the number of sessions it reached.
  int Notify(uint32_t code, std::span<const uint8_t> body = {});
  int CloseSessions();
  int OpenSessions() const;
  bool WaitForSessions(int count, int timeout_ms) const;

  std::vector<Request> Received() const;
  // The hellos of the journal's sessions (empty while one is not read yet).
  std::vector<std::string> Hellos() const;
  // Waits for the first request of `code` not yet taken by an earlier wait.
  bool WaitForRequest(uint32_t code, int timeout_ms, Request* out = nullptr);

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    std::unique_ptr<Session> session;
    bool writeArmed = false;
    bool farewelled = false;  // the modules heard that it ended
    bool spoken = false;      // it has made a request
  };
  using Deadlines = std::deque<std::pair<Clock::time_point, int>>;
  struct HeldRequest {
    Clock::time_point due;
    int session = 0;
    Request request;
  };

  void Loop();
  void AcceptAll();
  void OnSessionEvent(int id, uint32_t events);
  // A connection accepted from `address` (IPv4, host order): kept, or
  // refused when every place is taken.
  void TakeConnection(int fd, uint32_t address);
  // Connections that have not entered go while those would take more
  // than their share of the places.
  void MakeRoom();
  void DropUnentered();
  // Accepts and closes at once: out of descriptors, the connection is told
  // so rather than left waiting in the backlog.
  void RefuseOne();
  void ExpireDeadlines();
  void DropStalled();
  void Enter(Session& session, const Request& request);
  Session* SessionOfUser(uint32_t user, int except);
  void Farewell(int id);
  void SettleChanged();
  void RunTasks();
  int WaitTimeoutMs() const;
  void OnRequest(Session& session, const Request& request);
  void TakeUp(Session& session, const Request& request);
  // Takes up the held requests whose time has come.
  void TakeUpHeld();
  void Journal(const Request& request);
  void Log(const std::string& line) const;

  Session::Logger log_;
  ServerLimits limits_;
  int port_ = 0;
  PlatformModule platform_;
  std::vector<std::unique_ptr<GameModule>> modules_;
  uint32_t held_code_ = 0;
  std::chrono::milliseconds hold_{0};  // 0: no request is held

  // Loop thread only.
  int listener_ = -1;
  int epoll_ = -1;
  int wake_ = -1;
  int spare_ = -1;  // a descriptor held back for refusing a connection
  int max_sessions_ = 0;
  std::thread loop_;
  std::atomic<std::thread::id> loop_id_{};
  std::atomic<bool> running_{false};
  std::unordered_map<int, Entry> sessions_;
  Deadlines hello_deadlines_, enter_deadlines_, spoken_enter_deadlines_;
  UnenteredConnections unentered_;  // the open sessions that have not entered
  std::deque<HeldRequest> held_;  // in the order they came, and so fall due
  Clock::time_point next_sweep_{};
  std::vector<int> changed_sessions_;
  std::vector<int> backlogged_;  // sessions owed another turn
  bool trim_due_ = false;        // sessions ended since the heap was last trimmed
  Clock::time_point listen_again_{};
  Clock::time_point next_tick_{};
  bool listener_paused_ = false;
  int next_session_id_ = 0;

  // Shared with the callers' threads, under lock_.
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<std::function<void()>> tasks_;
  bool loop_alive_ = false;
  int open_sessions_ = 0;
  std::deque<std::pair<Request, bool>> received_;  // the request, taken by a wait
  std::deque<std::pair<int, std::string>> hellos_;  // session id, hello
};

}  // namespace gameserver
