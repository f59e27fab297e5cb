// The stand-in game server on loopback with a game module that answers the
// table's requests with canned replies, and a mahjong connection to it
// whose waits are short enough for tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <mutex>

#include "messaging/ozl_log.h"
#include "messaging/ozl_socket.h"
#include "mjtable/mj_connection.h"
#include "mjtable/support/fake_mj_app.h"
#include "peers/gameserver/server/game_server.h"

namespace mj_test {

class CannedGame : public gameserver::GameModule {
 public:
  struct Reply {
    uint32_t code = mj_request::kReplyOk;
    std::vector<uint8_t> body;
    bool silent = false;  // never answers: the request times out
  };
  bool OnRequest(gameserver::Session& session, const gameserver::Request& request) override {
    if (request.code <= mj_request::kLastPlatformRequest) return false;
    if (!request.needsReply) return true;
    Reply reply;
    {
      std::lock_guard<std::mutex> lock(lock_);
      auto it = replies_.find(request.code);
      reply = it != replies_.end() ? it->second : fallback_;
    }
    if (!reply.silent) session.Reply(request, reply.code, reply.body);
    return true;
  }
  void Set(uint32_t id, Reply reply) {
    std::lock_guard<std::mutex> lock(lock_);
    replies_[id] = std::move(reply);
  }
  void SetFallback(Reply reply) {
    std::lock_guard<std::mutex> lock(lock_);
    fallback_ = std::move(reply);
  }

 private:
  std::mutex lock_;
  std::map<uint32_t, Reply> replies_;
  Reply fallback_;
};

class TestConnection : public CMJConnection {
 public:
  DWORD wait_ms = 3000;

 protected:
  DWORD GetRequestWaitMs(DWORD) override { return wait_ms; }
};

// Readies this thread for a loopback connection: the log, the socket
// window class and the thread's message queue.
inline void PrepareConnectionThread() {
  OzlLogInit(nullptr, OZL_LOG_CRLF);
  RegisterSocketWindowClass();
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

// Connects the client's game connection to the stand-in server on `port`,
// makes it the application's connection and channel, and enters the table
// as the application's seat, as a client at the table has: the server lets
// a connection that has not entered stay only so long.
inline void ConnectLoopback(CMJConnection& connection, FakeMJApp& app, uint16_t port) {
  connection.SetMJApp(&app);
  connection.InitTransform();
  connection.SetNotifyThread(GetCurrentThreadId());
  app.connection = &connection;
  app.channel = &connection;
  BOOL proxy_failed = FALSE;
  ASSERT_TRUE(connection.Connect("", "127.0.0.1", port, &proxy_failed));
  CString error;
  ASSERT_TRUE(connection.EnterGame(error)) << error.GetString();
}

// Starts the server with a canned game and connects the client to it.
inline void StartCannedTable(gameserver::GameServer& server, CannedGame*& game, CMJConnection& connection,
                             FakeMJApp& app) {
  PrepareConnectionThread();
  auto module = std::make_unique<CannedGame>();
  game = module.get();
  server.AddModule(std::move(module));
  ASSERT_TRUE(server.Start(0));
  ASSERT_NO_FATAL_FAILURE(ConnectLoopback(connection, app, uint16_t(server.port())));
}

// Hands the server messages queued for this thread to `take` (context,
// code, body) and dispatches the other messages, until `take` answers
// true; answers whether it did.
template <class Take>
bool TakeQueuedServerMessages(Take&& take) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message != WM_OZL_MESSAGE) {
      DispatchMessage(&msg);
      continue;
    }
    std::unique_ptr<OzlMsgContext> context(reinterpret_cast<OzlMsgContext*>(msg.wParam));
    std::unique_ptr<OzlMsgRecord> record(reinterpret_cast<OzlMsgRecord*>(msg.lParam));
    const std::span<const uint8_t> body(record->pBody, size_t(std::max<LONG>(record->nBodyLen, 0)));
    if (take(*context, record->GetCode(), body)) return true;
  }
  return false;
}

// Frees the server messages still queued for this thread, as their
// receiver would have.
inline void DropQueuedServerMessages() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message != WM_OZL_MESSAGE) continue;
    std::unique_ptr<OzlMsgContext> context(reinterpret_cast<OzlMsgContext*>(msg.wParam));
    std::unique_ptr<OzlMsgRecord> record(reinterpret_cast<OzlMsgRecord*>(msg.lParam));
  }
}

class LoopbackTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartCannedTable(server, game, connection, app)); }
  void TearDown() override {
    connection.Close();
    server.Stop();
    DropQueuedServerMessages();
  }
  // The next request of `id` the server received.
  gameserver::Request Received(uint32_t id) {
    gameserver::Request request;
    EXPECT_TRUE(server.WaitForRequest(id, 3000, &request)) << "request " << id << " never arrived";
    return request;
  }

  FakeMJApp app;
  gameserver::GameServer server;
  CannedGame* game = nullptr;
  TestConnection connection;
};

}  // namespace mj_test
