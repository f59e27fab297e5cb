// A stand-in game server on loopback and a game channel that talks to it,
// with request waits short enough for tests.
#pragma once

#include <gtest/gtest.h>

#include "framework/game_channel.h"
#include "framework/support/fake_app.h"
#include "messaging/ozl_log.h"
#include "peers/gameserver/server/game_server.h"
#include "platform/core/threads.h"
#include "platform/core/time.h"

namespace fw_test {

// Requests wait `wait_ms`, proxies `proxy_wait_ms`, instead of seconds.
class TestChannel : public CGameChannel {
 public:
  TestChannel() : CGameChannel(kGameChannelKey, kGameChannelKeyBits, kGameChannelCipher, 0) {}
  DWORD wait_ms = 3000;
  DWORD proxy_wait_ms = 3000;
  // Which time-out the channel asked for last, in its own seconds.
  DWORD last_timeout_s = 0;

 protected:
  DWORD GetRequestWaitMs(DWORD id) override {
    last_timeout_s = GetRequestTimeout(id);
    return wait_ms;
  }
  DWORD GetProxyWaitMs() override { return proxy_wait_ms; }
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OzlLogInit(nullptr, OZL_LOG_CRLF);  // log lines, not files
    RegisterSocketWindowClass();
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_TRUE(server.Start(0));
    channel.SetApp(&app);
    channel.InitTransform();
    channel.SetNotifyThread(GetCurrentThreadId());
  }
  void TearDown() override {
    channel.Close();
    server.Stop();
    DrainEvents();
  }
  BOOL ConnectDirect() {
    BOOL proxy_failed = FALSE;
    return channel.Connect("", "127.0.0.1", server.port(), &proxy_failed);
  }
  // Codes of the messages and events posted to this thread.
  std::vector<DWORD> DrainEvents() {
    std::vector<DWORD> codes;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_OZL_MESSAGE) continue;
      std::unique_ptr<OzlMsgContext> context(reinterpret_cast<OzlMsgContext*>(msg.wParam));
      std::unique_ptr<OzlMsgRecord> record(reinterpret_cast<OzlMsgRecord*>(msg.lParam));
      codes.push_back(record->GetCode());
    }
    return codes;
  }

  gameserver::GameServer server;
  FakeApp app;
  TestChannel channel;
};

}  // namespace fw_test
