// The game channel against the stand-in server on loopback.
#include "framework/support/server_fixture.h"

using fw_test::Le32;
using fw_test::ServerTest;
using gameserver::PlatformBehaviour;

namespace {

using ChannelServer = ServerTest;

// ConnectDirect comes first, as no request can go out without a connection. The channel then works
// over a real socket, so the greeting, the chosen time-out and the verdict are those of a complete
// exchange.
TEST_F(ChannelServer, GreetsAndPassesTheVersionCheck) {
  ASSERT_TRUE(ConnectDirect());
  CString error;
  int required = 0, newer = 0;
  EXPECT_TRUE(channel.CheckVersion(error, required, newer));
  EXPECT_EQ(channel.last_timeout_s, 15u);
  ASSERT_EQ(server.Hellos().size(), 1u);
  EXPECT_EQ(server.Hellos()[0], std::string("Hello! Game Channel.", 21));  // with its zero byte
  EXPECT_EQ(channel.GetServerPort(), server.port());
}

TEST_F(ChannelServer, VersionCheckTextsForNewerMinorAndTooOld) {
  ASSERT_TRUE(ConnectDirect());
  struct Case {
    int32_t major, minor;
    const char* text;
  };
  const Case cases[] = {{2, 3, "您的游戏程序需要更新。"},
                        {3, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。"},
                        {1, 5, "服务正在更新中，请稍候再试。"}};
  for (const Case& c : cases) {
    server.platform().Update([&](PlatformBehaviour& b) { b.versionReply = PlatformBehaviour::VersionReply(c.major, c.minor); });
    CString error;
    int required = 0, newer = 0;
    EXPECT_FALSE(channel.CheckVersion(error, required, newer));
    EXPECT_EQ(error, c.text);
  }
}

TEST_F(ChannelServer, EntersTheGameAndKeepsTheStartRecord) {
  ASSERT_TRUE(ConnectDirect());
  std::vector<uint8_t> reply(196);
  // Each of the 196 bytes has its own value, so a shifted or shortened copy into the start record
  // would show.
  for (size_t i = 0; i < reply.size(); ++i) reply[i] = uint8_t(i);
  server.platform().Update([&](PlatformBehaviour& b) { b.enterBody = reply; });
  CString error;
  ASSERT_TRUE(channel.EnterGame(error)) << error.str();
  EXPECT_EQ(channel.last_timeout_s, 30u);
  EXPECT_EQ(app.rejoined, 1);
  EXPECT_TRUE(std::equal(reply.begin(), reply.end(), app.start.begin()));
  gameserver::Request seen;
  ASSERT_TRUE(server.WaitForRequest(200110, 2000, &seen));
  ASSERT_EQ(seen.body.size(), 208u);
  EXPECT_EQ(Le32(seen.body, 0), app.user);

  // Only the code changes here and the 196-byte body is still prepared, so the refusal has to come
  // from the code and not from a missing body.
  server.platform().Update([](PlatformBehaviour& b) { b.enterCode = 210070; });
  EXPECT_FALSE(channel.EnterGame(error));
  EXPECT_EQ(error, "进入游戏失败，请重新开始。");
}

TEST_F(ChannelServer, GameRunningAndStartRecord) {
  ASSERT_TRUE(ConnectDirect());
  EXPECT_FALSE(channel.IsGameRunning());
  EXPECT_EQ(channel.last_timeout_s, 5u);
  server.platform().Update([](PlatformBehaviour& b) {
    b.gameRunning = true;
    b.startRecord.assign(196, 0x33);
  });
  EXPECT_TRUE(channel.IsGameRunning());
  EXPECT_TRUE(channel.FetchStartRecord());
  EXPECT_EQ(app.start[100], 0x33);
}

TEST_F(ChannelServer, OneWayRequestsReachTheServer) {
  ASSERT_TRUE(ConnectDirect());
  // The old text must be gone after a successful send; SendStart clears it.
  CString error = "old";
  EXPECT_TRUE(channel.SendStart(error));
  EXPECT_TRUE(error.IsEmpty());
  EXPECT_TRUE(channel.SendPulse());
  EXPECT_TRUE(channel.SendChat("大家好"));
  EXPECT_TRUE(channel.SendCall(501));
  EXPECT_TRUE(channel.Request201180(5));
  EXPECT_TRUE(channel.ReportLeave(app.user, app.chair));
  // Without a reply awaited: no length, no code, no body.
  LONG length = 4;
  // Length, code and body go in filled and must come out as 0, 0 and null, so a caller cannot
  // mistake its own input for a reply.
  BYTE four[4] = {1, 2, 3, 4};
  DWORD code = 77;
  std::unique_ptr<BYTE[]> reply;
  EXPECT_TRUE(channel.Request(error, 201020, length, four, code, reply, FALSE));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(reply, nullptr);
  // Two requests with id 201020 were sent: the 16-byte pulse and then the four bytes above. The
  // table expects the pulse, the earlier one.
  const std::pair<uint32_t, size_t> expected[] = {{201160, 32}, {201020, 16}, {201210, 128},
                                                  {201200, 40}, {201180, 36}, {201120, 96}};
  for (auto [code, size] : expected) {
    gameserver::Request seen;
    ASSERT_TRUE(server.WaitForRequest(code, 2000, &seen)) << code;
    EXPECT_EQ(seen.body.size(), size) << code;
    EXPECT_FALSE(seen.needsReply) << code;
  }
  gameserver::Request chat;
  for (const auto& r : server.Received())
    if (r.code == 201210) chat = r;
  EXPECT_STREQ(reinterpret_cast<const char*>(chat.body.data() + 48), "大家好");
}

// Request returns TRUE because an answer arrived. The refusal is told only by the code, 10000, and
// its text, so callers have to check the code as well.
TEST_F(ChannelServer, AnUnknownRequestIsUnsupported) {
  ASSERT_TRUE(ConnectDirect());
  CString error;
  LONG length = 0;
  DWORD code = 0;
  std::unique_ptr<BYTE[]> reply;
  EXPECT_TRUE(channel.Request(error, 299999, length, nullptr, code, reply, TRUE));
  EXPECT_EQ(code, 10000u);
  EXPECT_EQ(error, "不支持的请求。");
}

TEST_F(ChannelServer, ARequestThatGetsNoAnswerTimesOut) {
  ASSERT_TRUE(ConnectDirect());
  channel.wait_ms = 200;
  // 201001 is silenced too, for the version check further down. 201140 still gets its answer,
  // which the final fetch needs.
  server.platform().Update([](PlatformBehaviour& b) { b.silent = {201001, 201130}; });
  CString error = "kept";
  LONG length = 0;
  DWORD code = 0;
  std::unique_ptr<BYTE[]> reply;
  EXPECT_FALSE(channel.Request(error, 201130, length, nullptr, code, reply, TRUE));
  EXPECT_EQ(code, 1030u);
  EXPECT_EQ(error, "请求处理超时。");
  EXPECT_EQ(reply, nullptr);
  // The version check reports the busy server, not the time-out.
  int required = 0, newer = 0;
  EXPECT_FALSE(channel.CheckVersion(error, required, newer));
  EXPECT_EQ(error, "服务器繁忙，请稍候再试。");
  // The late answer of nothing leaves the channel usable.
  EXPECT_TRUE(channel.FetchStartRecord());
}

TEST_F(ChannelServer, AServerThatClosesMidRequestIsALostConnection) {
  ASSERT_TRUE(ConnectDirect());
  channel.wait_ms = 20000;  // the close, not the wait, must end the request
  server.platform().Update([](PlatformBehaviour& b) { b.closeOn = {200110}; });
  CString error;
  LONG length = 208;
  BYTE body[208] = {};
  DWORD code = 0;
  std::unique_ptr<BYTE[]> reply;
  // The unsigned difference of two tick counts stays right even if the counter wraps. The limit of
  // 15000 ms lies below the 20000 ms wait, so passing shows that the close ended the request.
  DWORD start = GetTickCount();
  EXPECT_FALSE(channel.Request(error, 200110, length, body, code, reply, TRUE));
  EXPECT_LT(GetTickCount() - start, 15000u);
  EXPECT_EQ(code, 1031u);
  EXPECT_EQ(error, "与服务器连接已经断开。");
  // The owner hears that the connection closed.
  std::vector<DWORD> events;
  // The close event comes from another thread, so it is polled for at most 200 rounds of 10 ms,
  // about two seconds.
  for (int i = 0; i < 200 && events.empty(); ++i) {
    Sleep(10);
    events = DrainEvents();
  }
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0], DWORD(OZL_EVENT_CLOSED));
  // Later requests fail at once the same way, until the next connect.
  code = 0;
  EXPECT_FALSE(channel.SendPulse());
  CString again;
  // Even a request that awaits no reply must report the lost connection. The code was reset to 0
  // above, so 1031 has to come from this call.
  EXPECT_FALSE(channel.Request(again, 201020, length, body, code, reply, FALSE));
  EXPECT_EQ(code, 1031u);
  // A new connect is enough to make the same channel object usable again.
  ASSERT_TRUE(ConnectDirect());
  EXPECT_TRUE(channel.SendPulse());
}

// The channel was never connected, so the request must fail locally with 1031, the code of a lost
// connection, and nothing may reach the running server.
TEST_F(ChannelServer, NotConnectedFailsAtOnce) {
  CString error;
  LONG length = 0;
  DWORD code = 0;
  std::unique_ptr<BYTE[]> reply;
  EXPECT_FALSE(channel.Request(error, 201020, length, nullptr, code, reply, FALSE));
  EXPECT_EQ(code, 1031u);
  EXPECT_EQ(error, "与服务器连接已经断开。");
  EXPECT_TRUE(server.Received().empty());
}

TEST_F(ChannelServer, AServerThatIsNotThereFailsTheConnectWithoutAProxyFailure) {
  // The port is read before the server stops. With an empty proxy name the flag must stay FALSE,
  // which lets a caller tell an unreachable server from a failing proxy.
  const int port = server.port();
  server.Stop();
  BOOL proxy_failed = FALSE;
  EXPECT_FALSE(channel.Connect("", "127.0.0.1", port, &proxy_failed));
  EXPECT_FALSE(proxy_failed);
  EXPECT_FALSE(channel.IsConnected());
}

TEST_F(ChannelServer, NotificationsArriveAtTheNotifyThread) {
  ASSERT_TRUE(ConnectDirect());
  CString error;
  int required = 0, newer = 0;
  // A completed exchange proves that the server has taken up the session. A notification sent
  // straight after the connect might find no client to go to.
  ASSERT_TRUE(channel.CheckVersion(error, required, newer));  // the session is up
  const uint8_t body[4] = {1, 2, 3, 4};
  ASSERT_EQ(server.Notify(211025, body), 1);
  std::vector<DWORD> codes;
  for (int i = 0; i < 200 && codes.empty(); ++i) {
    Sleep(10);
    codes = DrainEvents();
  }
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0], 211025u);
}

}  // namespace
