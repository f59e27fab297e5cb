// Loopback helpers for the Winsock tests: a listener on 127.0.0.1 with a
// port of the system's choosing, and connected pairs. Everything stays on
// this machine.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/sync.h"
#include "platform/net/winsock.h"
#include "platform/win/win.h"

namespace nettest {

inline sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  return address;
}

struct Listener {
  Listener() {
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(0);
    EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(socket_, 8), 0);
    int length = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~Listener() { closesocket(socket_); }
  SOCKET Accept() { return accept(socket_, nullptr, nullptr); }
  SOCKET socket_;
  uint16_t port = 0;
};

// A blocking client connected to the listener, and the server's end.
struct Pair {
  explicit Pair(Listener& listener) {
    client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = Loopback(listener.port);
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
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

}  // namespace nettest
