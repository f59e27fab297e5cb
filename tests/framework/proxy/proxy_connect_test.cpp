// Connecting the game channel through SOCKS4, SOCKS5 and HTTP proxies
// written for the tests, and the proxies that refuse or never answer.
#include "framework/proxy_connector.h"
#include "framework/support/server_fixture.h"
#include "platform/core/profile.h"
#include "framework/proxy/test_proxy.h"
#include "support/temp_folder.h"

using fw_test::ServerTest;
using proxy_test::Answer;
using proxy_test::Bound;
using proxy_test::Kind;
using proxy_test::ProxyOptions;
using proxy_test::TestProxy;

namespace {

// Polls for up to 3 s: the test proxies run on threads of their own.
template <class Check>
bool Eventually(Check check) {
  for (int i = 0; i < 300; ++i) {
    if (check()) return true;
    Sleep(10);
  }
  // One last look after the final sleep, so a change during those 10 ms still counts.
  return check();
}

// Points the fixture's channel at a proxy the way a settings file would: UseProxy writes the
// section and loads it at once, so a later Connect goes through that proxy.
class ProxyConnect : public ServerTest {
 protected:
  // The hall's settings file with a [PROXY] section.
  void UseProxy(int kind, int port, const char* user, const char* password) {
    ini_ = folder_.path() + "/proxy.ini";
    // All six keys are written on each call, because the cases share one file and a user or
    // password left from an earlier case would change the next one. An empty user is stored as an
    // empty value.
    WritePrivateProfileString("PROXY", "Need", "1", ini_.c_str());
    WritePrivateProfileString("PROXY", "Port", std::to_string(port).c_str(), ini_.c_str());
    WritePrivateProfileString("PROXY", "Sock", std::to_string(kind).c_str(), ini_.c_str());
    WritePrivateProfileString("PROXY", "Host", "127.0.0.1", ini_.c_str());
    WritePrivateProfileString("PROXY", "User", user, ini_.c_str());
    WritePrivateProfileString("PROXY", "pwd", password, ini_.c_str());
    channel.LoadProxySettings(ini_.c_str());
  }
  TempFolder folder_;
  std::string ini_;
};

// One proxy and one set of client settings. The user and password here are what the client sends,
// while those inside options are what the proxy demands; keeping them apart allows a wrong
// password, and HTTP credentials that the proxy merely records.
struct Case {
  const char* name;
  int sock;  // the [PROXY] Sock value
  ProxyOptions options;
  const char* user;
  const char* password;
  // Binary openings are built with an explicit length, since a zero byte such as the last one of
  // 05 01 00 would otherwise end the string early. The refusal cases leave this empty and do not
  // compare it.
  std::string handshake_start;  // what the client must have opened with
};

// Each case gets a new proxy on its own port in front of the same server. The version check runs
// after Connect, so a handshake that leaves reply bytes unread would show up there. The bound
// address varies because its length decides how much the client has to read.
TEST_F(ProxyConnect, EveryKindReachesTheServerAndPassesTheVersionCheck) {
  const Case cases[] = {
      {"socks4", 1, {Kind::kSocks4}, "", "", std::string("\x04\x01", 2)},
      {"socks5", 3, {Kind::kSocks5}, "", "", std::string("\x05\x01\x00", 3)},
      {"socks5 login", 3, {Kind::kSocks5, Answer::kGrant, Bound::kIpv4, "user", "pass"}, "user", "pass",
       std::string("\x05\x02\x02\x00\x01\x04user\x04pass", 14)},
      {"socks5 name bound, dribbled", 3, {Kind::kSocks5, Answer::kGrant, Bound::kName, "", "", true}, "", "",
       std::string("\x05\x01\x00", 3)},
      {"socks5 ipv6 bound", 3, {Kind::kSocks5, Answer::kGrant, Bound::kIpv6}, "", "",
       std::string("\x05\x01\x00", 3)},
      {"http", 4, {Kind::kHttp}, "", "", "CONNECT 127.0.0.1:"},
      {"http basic", 4, {Kind::kHttp, Answer::kGrant, Bound::kIpv4, "", "", true}, "user", "pass",
       "CONNECT 127.0.0.1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProxy proxy(c.options);
    UseProxy(c.sock, proxy.port(), c.user, c.password);
    BOOL proxy_failed = FALSE;
    // An assertion rather than an expectation, because the checks below need an open channel.
    ASSERT_TRUE(channel.Connect("", "127.0.0.1", server.port(), &proxy_failed));
    EXPECT_FALSE(proxy_failed);
    CString error;
    int required = 0, newer = 0;
    EXPECT_TRUE(channel.CheckVersion(error, required, newer)) << error.str();
    // The proxy's thread records what it read; give it the moment it may need.
    Eventually([&] { return proxy.handshake().size() >= c.handshake_start.size(); });
    // Running out of time above is not a failure in itself: if too few bytes came, the comparison
    // below fails and prints what did arrive. One copy is taken so that the checks look at the
    // same bytes.
    std::string handshake = proxy.handshake();
    EXPECT_EQ(handshake.substr(0, c.handshake_start.size()), c.handshake_start);
    // The proxy answers an HTTP client only after reading up to the blank line, so once Connect
    // has succeeded the whole header block is on record.
    if (c.sock == 4) {
      const bool credentials = *c.user != 0;
      // "user:pass" in Base64, in both header lines, or no header at all.
      EXPECT_EQ(handshake.find("\r\nAuthorization: Basic dXNlcjpwYXNz\r\n") != std::string::npos, credentials);
      EXPECT_EQ(handshake.find("\r\nProxy-Authorization: Basic dXNlcjpwYXNz\r\n") != std::string::npos, credentials);
      // Catches a header in some other form when no credentials were set, which the two exact
      // searches above would miss.
      EXPECT_EQ(handshake.find("Basic") != std::string::npos, credentials);
      EXPECT_NE(handshake.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"), std::string::npos);
    }
    // Channel and server outlive the loop pass, so both ends are closed before the next case
    // connects. The proxy itself ends with the scope, where its destructor joins the thread.
    channel.Close();
    server.CloseSessions();
  }
}

TEST_F(ProxyConnect, RefusingAndSilentProxiesFailByTheWait) {
  // The silent proxy never replies, so this wait is what ends its case.
  channel.proxy_wait_ms = 1000;
  // After refusing, the test proxy keeps the socket open. The client therefore has to recognise
  // the refusal from the reply bytes and cannot rely on a closed connection.
  const Case cases[] = {
      {"socks4 refuses", 1, {Kind::kSocks4, Answer::kRefuse}, "", "", ""},
      {"socks5 refuses", 3, {Kind::kSocks5, Answer::kRefuse}, "", "", ""},
      {"socks5 wrong password", 3, {Kind::kSocks5, Answer::kGrant, Bound::kIpv4, "user", "right"}, "user",
       "wrong", ""},
      {"http 407", 4, {Kind::kHttp, Answer::kRefuse}, "user", "pass", ""},
      {"silent", 3, {Kind::kSocks5, Answer::kSilent}, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProxy proxy(c.options);
    UseProxy(c.sock, proxy.port(), c.user, c.password);
    BOOL proxy_failed = FALSE;
    EXPECT_FALSE(channel.Connect("", "127.0.0.1", server.port(), &proxy_failed));
    EXPECT_TRUE(proxy_failed);
    EXPECT_EQ(channel.GetProxyHost(), "127.0.0.1");
    // Shows that the client did reach the proxy, so the failure comes from the negotiation and not
    // from a port nobody listened on.
    EXPECT_TRUE(Eventually([&] { return proxy.accepted(); }));
    // No hello at the server means that Connect did not fall back to a direct connection.
    EXPECT_TRUE(server.Hellos().empty());
  }
}

// Need, Port and Sock are left out of the file, so the values checked are the defaults: no proxy,
// port 1080, kind 3. A Host alone does not switch the proxy on.
TEST_F(ProxyConnect, ProxySettingsDefaultsAndDirectConnectWithoutNeed) {
  std::string ini = folder_.path() + "/proxy_defaults.ini";
  WritePrivateProfileString("PROXY", "Host", "10.1.2.3", ini.c_str());
  WritePrivateProfileString("PROXY", "User", "a-user-name-that-is-far-too-long-for-the-field", ini.c_str());
  // 30 bytes, then a two-byte character that would be split at byte 31.
  WritePrivateProfileString("PROXY", "pwd", (std::string(30, 'p') + "密码").c_str(), ini.c_str());
  channel.LoadProxySettings(ini.c_str());
  EXPECT_FALSE(channel.UsesProxy());
  EXPECT_EQ(channel.GetProxyPort(), 1080u);
  EXPECT_EQ(channel.GetProxyKind(), 3);
  // The name has 46 characters and is cut to 31.
  EXPECT_EQ(channel.GetProxyUser().GetLength(), 31);
  // 30 bytes come back although 31 would fit: the character at the limit is dropped whole, not cut
  // in half.
  EXPECT_EQ(channel.GetProxyPassword(), std::string(30, 'p'));
  BOOL proxy_failed = FALSE;
  // Succeeds only if the proxy host in the file is ignored, since no test proxy is running here.
  EXPECT_TRUE(channel.Connect("", "127.0.0.1", server.port(), &proxy_failed));
}

// A plain SOCKS4 request (kind 1) has room for a four-byte address only, so an unresolved name
// must fail before the proxy is contacted. Names under .invalid are reserved and never resolve.
TEST(ProxyConnector, Socks4CannotCarryANameThatDoesNotResolve) {
  TestProxy proxy({Kind::kSocks4});
  CProxyConnector connector;
  EXPECT_FALSE(connector.ConnectViaMs("no-such-host.invalid", 80, 1, "127.0.0.1", UINT(proxy.port()), "",
                                      "", 300));
  EXPECT_FALSE(proxy.accepted());
}

TEST(ProxyConnector, Socks4aAndSocks5SendTheNameTheyCannotResolve) {
  for (int kind : {2, 3}) {
    // The SOCKS4 side of the test proxy also understands 4A. Refusing keeps it from going on to
    // connect to port 80 on the loopback address.
    TestProxy proxy({kind == 2 ? Kind::kSocks4 : Kind::kSocks5, Answer::kRefuse});
    CProxyConnector connector;
    EXPECT_FALSE(connector.ConnectViaMs("no-such-host.invalid", 80, kind, "127.0.0.1", UINT(proxy.port()),
                                        "", "", 1000));
    EXPECT_TRUE(Eventually([&] { return proxy.handshake().find("no-such-host.invalid") != std::string::npos; }))
        << kind;
  }
}

TEST(ProxyConnector, ADirectConnectionHearsOnlyOneWriteAndWaitsOut) {
  TestProxy target({Kind::kSocks5, Answer::kSilent});
  CProxyConnector connector;
  // Kind 0 needs no proxy host or port. The target accepts but sends nothing, and the call must
  // report failure after its 300 ms.
  EXPECT_FALSE(connector.ConnectViaMs("127.0.0.1", UINT(target.port()), 0, "", 0, "", "", 300));
  EXPECT_FALSE(connector.ConnectViaMs("127.0.0.1", 80, 9, "127.0.0.1", 80, "", "", 300));  // unknown kind
}

}  // namespace
