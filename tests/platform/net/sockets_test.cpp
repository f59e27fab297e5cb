/*
 * Checks the Winsock calls themselves, without window messages: startup counting, address
 * conversion, name lookup, blocking and non-blocking connects, transfers and error codes. The
 * connection tests use loopback sockets and read WSAGetLastError straight after the failing call,
 * before another call can replace the code. Non-blocking connects are followed through select,
 * whose sets tell success from failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/core/sync.h"
#include "platform/win/win.h"
#include "support/loopback.h"

namespace {

using testsupport::Listener;
using testsupport::Loopback;
using testsupport::Pair;

// Two startups succeed and the one for version 0.9 is refused without being counted, so two
// cleanups succeed and the third fails. This holds only if nothing else in the process has a
// startup open at the time.
TEST(Winsock, StartupIsCounted) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST(Winsock, AddressConversions) {
  struct Case {
    const char* text;
    uint32_t host_order;
  };
  for (const Case& c : {Case{"127.0.0.1", 0x7F000001u}, Case{"10.1.2.3", 0x0A010203u},
                        Case{"0.0.0.0", 0u}}) {
    uint32_t address = inet_addr(c.text);
    EXPECT_EQ(ntohl(address), c.host_order) << c.text;
    EXPECT_STREQ(inet_ntoa(in_addr{address}), c.text);
  }
  // Among these are a host name, an address with five parts and one whose first part exceeds 255;
  // inet_addr looks up no names.
  for (const char* bad : {"", "game.example", "1.2.3.4.5", "300.1.1.1"}) {
    EXPECT_EQ(inet_addr(bad), INADDR_NONE) << bad;
  }
  // 21394 is 0x5392, and swapping its two bytes gives 0x9253.
  EXPECT_EQ(htons(21394), 0x9253);
  EXPECT_EQ(ntohs(htons(21394)), 21394);
}

TEST(Winsock, GetHostByNameTakesDottedAddressesAndLocalNames) {
  hostent* host = gethostbyname("127.0.0.1");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->h_addrtype, AF_INET);
  EXPECT_EQ(host->h_length, 4);
  in_addr first;
  // Copied out because the hostent belongs to the library and the next lookup may overwrite it.
  std::memcpy(&first, host->h_addr, 4);
  EXPECT_EQ(first.s_addr, inet_addr("127.0.0.1"));
  // The address list ends with a null pointer, so a dotted address yields exactly one entry.
  EXPECT_EQ(host->h_addr_list[1], nullptr);
  host = gethostbyname("localhost");
  ASSERT_NE(host, nullptr);
  std::memcpy(&first, host->h_addr_list[0], 4);
  // Only the top byte is compared, as any 127.x.x.x address is loopback.
  EXPECT_EQ(ntohl(first.s_addr) >> 24, 127u);
}

TEST(Winsock, BlockingConnectRefusedReportsConnRefused) {
  uint16_t port = testsupport::ClosedPort();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = Loopback(port);
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  // Nothing will make it writable: select waits out its time and says so.
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(s, &writable);
  // 50000 microseconds, so the expected timeout costs the test only 50 ms.
  timeval wait{0, 50000};
  EXPECT_EQ(select(0, nullptr, &writable, nullptr, &wait), 0);
  EXPECT_FALSE(FD_ISSET(s, &writable));
  closesocket(s);
}

TEST(Winsock, NonBlockingConnectFinishesThroughSelect) {
  Listener listener;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  u_long on = 1;
  ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
  sockaddr_in address = Loopback(listener.port);
  int result = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // A loopback connect may finish at once or still be under way; both are accepted, and select
  // settles the outcome.
  EXPECT_TRUE(result == 0 || WSAGetLastError() == WSAEWOULDBLOCK);
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(s, &writable);
  timeval wait{5, 0};
  EXPECT_EQ(select(0, nullptr, &writable, nullptr, &wait), 1);  // nfds 0, as Winsock callers pass
  EXPECT_TRUE(FD_ISSET(s, &writable));
  DWORD seconds = 0;
  int length = sizeof seconds;
  // SO_CONNECT_TIME gives the seconds since the connection was made. It must be below the 5 s that
  // select was allowed.
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_CONNECT_TIME, reinterpret_cast<char*>(&seconds), &length), 0);
  EXPECT_LT(seconds, 5u);
  closesocket(s);
}

TEST(Winsock, NonBlockingConnectRefusedShowsInTheExceptionSet) {
  uint16_t port = testsupport::ClosedPort();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  u_long on = 1;
  ioctlsocket(s, FIONBIO, &on);
  sockaddr_in address = Loopback(port);
  connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s, &writable);
  FD_SET(s, &failed);
  timeval wait{5, 0};
  // The result counts ready sockets over both sets: 1 means the socket is in just one of them, and
  // a failed connect belongs in the exception set.
  EXPECT_EQ(select(0, nullptr, &writable, &failed, &wait), 1);
  EXPECT_FALSE(FD_ISSET(s, &writable));
  EXPECT_TRUE(FD_ISSET(s, &failed));
  int error = 0;
  int length = sizeof error;
  // The failed connect left no error code from a call, so the reason is fetched from the socket
  // itself.
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length), 0);
  EXPECT_EQ(error, WSAECONNREFUSED);
  closesocket(s);
}

TEST(Winsock, SendRecvReadCountAndConnectTime) {
  Listener listener;
  Pair pair(listener);
  ASSERT_EQ(send(pair.server, "hello", 5, 0), 5);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(pair.client, &readable);
  timeval wait{5, 0};
  // Waits until the bytes have arrived; FIONREAD right after the send could still find none.
  ASSERT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
  u_long waiting = 0;
  ASSERT_EQ(ioctlsocket(pair.client, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 5u);
  // Zero-filled and larger than the five bytes sent, so the text ends in a null and can be
  // compared as a string.
  char buffer[8] = {};
  EXPECT_EQ(recv(pair.client, buffer, sizeof buffer, 0), 5);
  EXPECT_STREQ(buffer, "hello");

  DWORD seconds = 0;
  int length = sizeof seconds;
  ASSERT_EQ(getsockopt(pair.client, SOL_SOCKET, SO_CONNECT_TIME, reinterpret_cast<char*>(&seconds),
                       &length), 0);
  EXPECT_LT(seconds, 60u);
  SOCKET fresh = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // A socket that was never connected has no connect time and reports 0xFFFFFFFF, which a caller
  // must not take for a duration.
  ASSERT_EQ(getsockopt(fresh, SOL_SOCKET, SO_CONNECT_TIME, reinterpret_cast<char*>(&seconds),
                       &length), 0);
  EXPECT_EQ(seconds, 0xFFFFFFFFu);
  EXPECT_EQ(send(fresh, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
  closesocket(fresh);
}

TEST(Winsock, ErrorsForBadSocketsAndClosedPeers) {
  EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  Listener listener;
  Pair pair(listener);
  // Keeps the number of the closed handle for a second close. No socket is opened in between, so
  // the number cannot have been given out again.
  SOCKET client = pair.client;
  closesocket(client);
  pair.client = INVALID_SOCKET;
  EXPECT_EQ(closesocket(client), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  // Writing to a peer that is gone fails with a Winsock code and no signal.
  char buffer[16];
  EXPECT_EQ(recv(pair.server, buffer, sizeof buffer, 0), 0);  // orderly end
  // The first sends may still succeed, since the reset comes only in answer to them. The loop
  // tries up to 100 times, 1 ms apart. It sleeps only after a success, so nothing runs between the
  // failing send and the error check.
  int sends = 0;
  while (send(pair.server, "data", 4, 0) != SOCKET_ERROR && ++sends < 100) Sleep(1);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

}  // namespace
