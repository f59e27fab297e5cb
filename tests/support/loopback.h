// Loopback sockets for the tests: a listener on 127.0.0.1 with a port of the
// system's choosing, clients connected to it, and connected pairs.
// Everything stays on this machine.
#pragma once

#include <gtest/gtest.h>

#include "platform/net/winsock.h"

namespace testsupport {

inline sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

struct Listener {
  // `receive_buffer` (bytes, 0: the system's) is inherited by accepted sockets.
  explicit Listener(int receive_buffer = 0) {
    handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (receive_buffer) {
      setsockopt(handle, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receive_buffer),
                 sizeof receive_buffer);
    }
    sockaddr_in address = Loopback(0);
    EXPECT_EQ(bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(handle, 8), 0);
    int length = sizeof address;
    getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~Listener() { closesocket(handle); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  SOCKET Accept() { return accept(handle, nullptr, nullptr); }
  SOCKET handle = INVALID_SOCKET;
  uint16_t port = 0;
};

// A blocking socket connected to 127.0.0.1:port, or INVALID_SOCKET.
inline SOCKET ConnectLoopback(uint16_t port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = Loopback(port);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return s;
  closesocket(s);
  return INVALID_SOCKET;
}

// A blocking client connected to the listener, and the server's end.
struct Pair {
  explicit Pair(Listener& listener) {
    client = ConnectLoopback(listener.port);
    EXPECT_NE(client, INVALID_SOCKET);
    server = listener.Accept();
    EXPECT_NE(server, INVALID_SOCKET);
  }
  ~Pair() {
    if (client != INVALID_SOCKET) closesocket(client);
    if (server != INVALID_SOCKET) closesocket(server);
  }
  SOCKET client = INVALID_SOCKET;
  SOCKET server = INVALID_SOCKET;
};

// A port with nothing listening on it (taken, then given back).
inline uint16_t ClosedPort() {
  Listener listener;
  return listener.port;
}

}  // namespace testsupport
