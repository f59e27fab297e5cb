#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/afx.h"
#include "platform/core/time.h"
#include "platform/win/queue.h"
#include "support/loopback.h"

namespace {

// Records what the socket window dispatches to it.
class RecordingSocket : public CAsyncSocket {
 public:
  void OnConnect(int error) override {
    connected = true;
    connect_error = error;
  }
  void OnSend(int) override { ++sends; }
  void OnReceive(int) override {
    char buffer[64];
    int n = Receive(buffer, sizeof buffer);
    if (n > 0) received.append(buffer, size_t(n));
  }
  void OnClose(int) override { closed = true; }

  bool connected = false;
  int connect_error = -1;
  int sends = 0;
  bool closed = false;
  std::string received;
};

class ListeningSocket : public CAsyncSocket {
 public:
  void OnAccept(int) override {
    if (Accept(peer)) accepted = true;
  }
  CAsyncSocket peer;
  bool accepted = false;
};

// Pumps the calling thread's messages until `done` or 5 s.
template <class Done>
bool PumpUntil(Done done) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 5000) return false;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    Sleep(1);
  }
  return true;
}

UINT PortOf(CAsyncSocket& socket) {
  sockaddr_in address{};
  int length = sizeof address;
  socket.GetSockName(reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

TEST(AsyncSocket, NotificationsReachTheHandlersOnTheOwningThread) {
  ListeningSocket listener;
  ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1"));
  ASSERT_TRUE(listener.Listen());

  RecordingSocket client;
  ASSERT_TRUE(client.Create());
  BOOL connected = client.Connect("127.0.0.1", PortOf(listener));
  EXPECT_TRUE(connected || CAsyncSocket::GetLastError() == WSAEWOULDBLOCK);
  ASSERT_TRUE(PumpUntil([&] { return client.connected && listener.accepted && client.sends > 0; }));
  EXPECT_EQ(client.connect_error, 0);

  ASSERT_EQ(listener.peer.Send("hello", 5), 5);
  ASSERT_TRUE(PumpUntil([&] { return client.received == "hello"; }));
  listener.peer.Close();
  ASSERT_TRUE(PumpUntil([&] { return client.closed; }));
}

TEST(AsyncSocket, ADetachedSocketHearsNothingMoreAndStaysOpen) {
  ListeningSocket listener;
  ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1"));
  ASSERT_TRUE(listener.Listen());
  RecordingSocket client;
  ASSERT_TRUE(client.Create());
  client.Connect("127.0.0.1", PortOf(listener));
  ASSERT_TRUE(PumpUntil([&] { return client.connected && listener.accepted; }));

  SOCKET s = client.Detach();
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(client.m_hSocket, INVALID_SOCKET);
  ASSERT_EQ(listener.peer.Send("x", 1), 1);
  Sleep(50);
  PumpUntil([] { return true; });
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_TRUE(client.received.empty());
  char byte = 0;
  EXPECT_EQ(recv(s, &byte, 1, 0), 1);  // still open, the data is there
  closesocket(s);
}

// Descriptors come back at once: a socket closed while its notifications
// wait in the queue hands its number to the next one made, which must not
// hear them (a stale FD_READ would fail a proxy handshake before it began).
TEST(AsyncSocket, NotificationsOfAClosedSocketDoNotReachTheNextOneWithItsHandle) {
  testsupport::Listener listener;  // no notifications of its own
  RecordingSocket old_socket;
  ASSERT_TRUE(old_socket.Create());
  old_socket.Connect("127.0.0.1", listener.port);
  // Its FD_CONNECT arrives and is held back (news of earlier tests' sockets
  // is dispatched).
  std::vector<MSG> held;
  MSG msg;
  const DWORD start = GetTickCount();
  while (held.empty()) {
    ASSERT_LT(GetTickCount() - start, 5000u) << "no notification came";
    while (PeekMessage(&msg, nullptr, WM_SOCKET_NOTIFY, WM_SOCKET_NOTIFY, PM_REMOVE)) {
      if (msg.wParam == WPARAM(old_socket.m_hSocket)) {
        held.push_back(msg);
      } else {
        DispatchMessage(&msg);
      }
    }
    Sleep(1);
  }
  const SOCKET handle = old_socket.m_hSocket;
  old_socket.Close();

  RecordingSocket new_socket;
  ASSERT_TRUE(new_socket.Create());
  ASSERT_EQ(new_socket.m_hSocket, handle) << "the descriptor was not reused: nothing to show";
  // Still in the queue, as if the thread had been busy all along.
  for (const MSG& m : held) PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_FALSE(new_socket.connected);
  EXPECT_EQ(new_socket.sends, 0);
}

TEST(AsyncSocket, AnUnresolvableHostIsRefusedBeforeConnecting) {
  RecordingSocket client;
  ASSERT_TRUE(client.Create());
  EXPECT_FALSE(client.Connect("no-such-host.invalid", 80));
  EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINVAL);
}

}  // namespace
