// The stand-in game server: listens on a TCP port, serves each client on a
// thread of its own, asks its modules (a game module first when one is
// plugged in, then the platform's) what to do with each request, answers
// unknown requests that await a reply with "unsupported" (10000), and sends
// notifications when asked. Everything received is kept for tests to see.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "peers/gameserver/server/game_module.h"
#include "peers/gameserver/server/platform_module.h"
#include "peers/gameserver/server/protocol.h"
#include "peers/gameserver/server/session.h"

namespace gameserver {

class GameServer {
 public:
  explicit GameServer(Session::Logger log = {});
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Port 0 takes a free one (see port()). False when it cannot listen.
  bool Start(int port, const char* address = "127.0.0.1");
  void Stop();
  int port() const { return port_; }

  // Modules are asked before the platform's; add them before Start.
  void AddModule(std::unique_ptr<GameModule> module);
  PlatformModule& platform() { return platform_; }

  // To every open session; the number of sessions it reached.
  int Notify(uint32_t code, std::span<const uint8_t> body = {});
  int CloseSessions();
  int OpenSessions() const;
  bool WaitForSessions(int count, int timeout_ms) const;

  std::vector<Request> Received() const;
  // The hellos of every session so far (empty while one is not read yet).
  std::vector<std::string> Hellos() const;
  // Waits for the first request of `code` not yet taken by an earlier wait.
  bool WaitForRequest(uint32_t code, int timeout_ms, Request* out = nullptr);

 private:
  void AcceptLoop();
  void OnRequest(Session& session, const Request& request);
  void Log(const std::string& line) const;

  Session::Logger log_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> running_{false};
  std::thread acceptor_;
  PlatformModule platform_;
  std::vector<std::unique_ptr<GameModule>> modules_;

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<std::shared_ptr<Session>> sessions_;
  std::vector<std::thread> session_threads_;
  std::vector<Request> received_;
  std::vector<bool> taken_;
  int next_session_id_ = 0;
};

}  // namespace gameserver
