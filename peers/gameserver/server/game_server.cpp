#include "peers/gameserver/server/game_server.h"

#include "platform/core/time.h"

namespace gameserver {

GameServer::GameServer(Session::Logger log) : log_(std::move(log)) {}

GameServer::~GameServer() { Stop(); }

void GameServer::Log(const std::string& line) const {
  if (log_) log_(line);
}

bool GameServer::Start(int port, const char* address) {
  if (running_) return false;
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener_ == INVALID_SOCKET) return false;
  int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(uint16_t(port));
  local.sin_addr.s_addr = inet_addr(address ? address : "127.0.0.1");
  int length = sizeof local;
  if (local.sin_addr.s_addr == INADDR_NONE ||
      bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR ||
      listen(listener_, 16) == SOCKET_ERROR ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length) == SOCKET_ERROR) {
    closesocket(listener_);
    listener_ = INVALID_SOCKET;
    return false;
  }
  port_ = ntohs(local.sin_port);
  running_ = true;
  acceptor_ = std::thread([this] { AcceptLoop(); });
  Log("listening on port " + std::to_string(port_));
  return true;
}

void GameServer::Stop() {
  if (!running_.exchange(false)) return;
  acceptor_.join();
  closesocket(listener_);
  listener_ = INVALID_SOCKET;
  CloseSessions();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(lock_);
    threads.swap(session_threads_);
  }
  for (std::thread& t : threads) t.join();
  std::lock_guard<std::mutex> lock(lock_);
  sessions_.clear();
}

void GameServer::AddModule(std::unique_ptr<GameModule> module) { modules_.push_back(std::move(module)); }

void GameServer::AcceptLoop() {
  while (running_) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener_, &readable);
    timeval timeout{0, 100 * 1000};
    if (select(0, &readable, nullptr, nullptr, &timeout) != 1) continue;
    SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    std::lock_guard<std::mutex> lock(lock_);
    auto session = std::make_shared<Session>(client, ++next_session_id_, log_ ? log_ : [](const std::string&) {});
    sessions_.push_back(session);
    Log("session " + std::to_string(session->id()) + ": connected");
    session_threads_.emplace_back([this, session] {
      session->Serve([this](Session& s, const Request& r) { OnRequest(s, r); });
      changed_.notify_all();
    });
    changed_.notify_all();
  }
}

void GameServer::OnRequest(Session& session, const Request& request) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    received_.push_back(request);
    taken_.push_back(false);
  }
  changed_.notify_all();
  for (auto& module : modules_)
    if (module->OnRequest(session, request)) return;
  if (platform_.OnRequest(session, request)) return;
  Log("session " + std::to_string(session.id()) + ": request " + std::to_string(request.code) +
      " is not one of ours");
  if (request.needsReply) session.Reply(request, code::kUnsupported);
}

int GameServer::Notify(uint32_t code, std::span<const uint8_t> body) {
  std::vector<std::shared_ptr<Session>> sessions;
  {
    std::lock_guard<std::mutex> lock(lock_);
    sessions = sessions_;
  }
  int reached = 0;
  for (auto& s : sessions)
    if (s->open() && s->Notify(code, body)) ++reached;
  Log("notification " + std::to_string(code) + " (" + std::to_string(body.size()) + " bytes) to " +
      std::to_string(reached) + " session(s)");
  return reached;
}

int GameServer::CloseSessions() {
  std::lock_guard<std::mutex> lock(lock_);
  int closed = 0;
  for (auto& s : sessions_) {
    if (s->open()) ++closed;
    s->Close();
  }
  return closed;
}

int GameServer::OpenSessions() const {
  std::lock_guard<std::mutex> lock(lock_);
  int open = 0;
  for (auto& s : sessions_) open += s->open() ? 1 : 0;
  return open;
}

bool GameServer::WaitForSessions(int count, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(lock_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    int open = 0;
    for (auto& s : sessions_) open += s->open() ? 1 : 0;
    return open == count;
  });
}

std::vector<std::string> GameServer::Hellos() const {
  std::lock_guard<std::mutex> lock(lock_);
  std::vector<std::string> hellos;
  for (auto& s : sessions_) hellos.push_back(s->hello());
  return hellos;
}

std::vector<Request> GameServer::Received() const {
  std::lock_guard<std::mutex> lock(lock_);
  return received_;
}

bool GameServer::WaitForRequest(uint32_t code, int timeout_ms, Request* out) {
  std::unique_lock<std::mutex> lock(lock_);
  size_t found = 0;
  bool ok = changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    for (size_t i = 0; i < received_.size(); ++i) {
      if (!taken_[i] && received_[i].code == code) {
        found = i;
        return true;
      }
    }
    return false;
  });
  if (!ok) return false;
  taken_[found] = true;
  if (out) *out = received_[found];
  return true;
}

}  // namespace gameserver
