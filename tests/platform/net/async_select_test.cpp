/*
 * Checks which socket events WSAAsyncSelect posts to a window, in what order and how often. A
 * SocketWindow lives on the test's thread, records each event message and passes it to an optional
 * callback that may read the socket. Since messages are only delivered while that thread pumps,
 * tests register a socket, cause some traffic and then call PumpUntil or PumpFor before judging
 * the recorded list. Peers that must send or read meanwhile run on a second thread.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/sync.h"
#include "platform/win/win.h"
#include "support/loopback.h"

namespace {

using testsupport::Listener;
using testsupport::Loopback;
using testsupport::Pair;

constexpr UINT WM_SOCKET_EVENT = 0x2B11;

// One event message unpacked: the socket comes from wParam, the event code from the low word of
// lParam and the error from its high word.
struct Event {
  SOCKET socket;
  WORD event;
  WORD error;
};

// A hidden window that records socket events and lets the test react.
struct SocketWindow {
  SocketWindow() {
    // The static initialiser registers the class once per process, however many windows the tests
    // create; registering the same name again would fail.
    static bool registered = [] {
      WNDCLASS wc;
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "Test Socket Window";
      return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    window = CreateWindowEx(0, "Test Socket Window", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            nullptr, nullptr);
    // Messages sent during CreateWindowEx arrive before this pointer is set. Proc then finds null
    // and leaves them to DefWindowProc.
    SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~SocketWindow() { DestroyWindow(window); }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<SocketWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (self && message == WM_SOCKET_EVENT) {
      Event event{SOCKET(wparam), WSAGETSELECTEVENT(lparam), WSAGETSELECTERROR(lparam)};
      // Recorded before the callback runs, so Count inside on_event already includes the event
      // being handled.
      self->events.push_back(event);
      if (self->on_event) self->on_event(event);
      return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
  }

  // Pumps until `done` or about 10 s.
  bool PumpUntil(const std::function<bool()>& done, DWORD limit_ms = 10000) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    DWORD start = GetTickCount();
    MSG msg;
    while (!done()) {
      if (GetTickCount() - start > limit_ms) return false;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      // Sleeps at most 10 ms when the queue is empty, so a condition that changes without a
      // message, such as elapsed time, is still noticed.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
  }
  // Keeps delivering messages for a fixed time. Tests use it to give an unwanted extra event the
  // chance to show up. The limit lies a second beyond `ms`, so the time condition is what normally
  // ends the loop.
  void PumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    PumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
  }
  size_t Count(WORD event) const {
    size_t n = 0;
    for (auto& e : events) n += e.event == event;
    return n;
  }

  HWND window = nullptr;
  std::vector<Event> events;
  std::function<void(const Event&)> on_event;
};

TEST(AsyncSelect, EveryChunkLeadsToReadsUntilAllBytesAreInThenOneClose) {
  Listener listener;
  Pair pair(listener);
  SocketWindow sink;
  std::string received;
  size_t reads_after_close = 0;
  // Reads a little per FD_READ: the event must come again while data is left.
  sink.on_event = [&](const Event& e) {
    if (e.event == FD_READ) {
      // Stays 0 only if no FD_READ is delivered once a close has been seen.
      if (sink.Count(FD_CLOSE)) ++reads_after_close;
      // Smaller than the smallest chunk on purpose: 1500 bytes need at least three reads, so the
      // test stalls unless each recv that leaves data behind brings another FD_READ.
      char buffer[700];
      int n = recv(e.socket, buffer, sizeof buffer, 0);
      if (n > 0) received.append(buffer, size_t(n));
    }
  };
  ASSERT_EQ(WSAAsyncSelect(pair.client, sink.window, WM_SOCKET_EVENT, FD_READ | FD_WRITE | FD_CLOSE), 0);

  std::string sent;
  // Sends 1500, 1600, 1700, 1800 and 1900 bytes, then 20000: 28500 in all, or at least 41 reads of
  // 700.
  std::thread peer([&] {
    for (int chunk = 0; chunk < 6; ++chunk) {
      std::string piece(chunk == 5 ? 20000 : 1500 + chunk * 100, char('a' + chunk));
      sent += piece;
      ASSERT_EQ(send(pair.server, piece.data(), int(piece.size()), 0), int(piece.size()));
      Sleep(10);
    }
  });
  // Joined before any pumping, so `sent` needs no lock and the whole stream is waiting when the
  // first event is handled.
  peer.join();
  ASSERT_TRUE(sink.PumpUntil([&] { return received.size() == sent.size(); }));
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
  // The peer is still open here, so an empty socket must not have been taken for a closed one.
  EXPECT_EQ(sink.Count(FD_CLOSE), 0u);

  closesocket(pair.server);
  pair.server = INVALID_SOCKET;
  ASSERT_TRUE(sink.PumpUntil([&] { return sink.Count(FD_CLOSE) == 1; }));
  // Leaves time for a repeated close or a late read to arrive before the counts are checked again.
  sink.PumpFor(150);
  EXPECT_EQ(sink.Count(FD_CLOSE), 1u);
  EXPECT_EQ(reads_after_close, 0u);
  EXPECT_EQ(sink.events.back().event, FD_CLOSE);
  EXPECT_EQ(sink.events.back().error, 0);
  EXPECT_GE(sink.Count(FD_WRITE), 1u);  // writable when registered
}

// A reader that drains the socket in each FD_READ races the poller: data it
// saw a moment ago is gone when the poller looks again. That must never read
// as the end of the stream.
TEST(AsyncSelect, DataDrainedBetweenPollAndCheckIsNoClose) {
  Listener listener;
  Pair pair(listener);
  SocketWindow sink;
  size_t received = 0;
  sink.on_event = [&](const Event& e) {
    if (e.event != FD_READ) return;
    char buffer[256];
    int n;
    while ((n = recv(e.socket, buffer, sizeof buffer, 0)) > 0) received += size_t(n);
  };
  ASSERT_EQ(WSAAsyncSelect(pair.client, sink.window, WM_SOCKET_EVENT, FD_READ | FD_CLOSE), 0);
  // The drain loop ends when recv finds nothing more. On a blocking socket that last call would
  // hang the pumping thread.
  u_long non_blocking = 1;
  ioctlsocket(pair.client, FIONBIO, &non_blocking);

  // 3000 sends of 37 bytes make 111000 bytes, in pieces small enough that the reader often empties
  // the socket between two of them.
  constexpr size_t kChunks = 3000, kChunkSize = 37;
  std::thread peer([&] {
    std::string piece(kChunkSize, 'x');
    for (size_t i = 0; i < kChunks; ++i) send(pair.server, piece.data(), int(piece.size()), 0);
  });
  // A close also ends the wait, so a false one fails in the checks below instead of after the time
  // limit. The peer keeps sending while this thread pumps.
  ASSERT_TRUE(sink.PumpUntil([&] { return received == kChunks * kChunkSize || sink.Count(FD_CLOSE); }));
  peer.join();
  EXPECT_EQ(sink.Count(FD_CLOSE), 0u);
  EXPECT_EQ(received, kChunks * kChunkSize);
}

TEST(AsyncSelect, DataLeftUnreadWhenThePeerClosesComesBeforeTheClose) {
  Listener listener;
  Pair pair(listener);
  std::string data(10000, 'x');
  ASSERT_EQ(send(pair.server, data.data(), int(data.size()), 0), int(data.size()));
  closesocket(pair.server);
  pair.server = INVALID_SOCKET;
  // Gives data and close time to arrive, so both are already waiting when the socket is
  // registered.
  Sleep(20);
  SocketWindow sink;
  size_t got = 0;
  size_t got_at_close = 0;
  sink.on_event = [&](const Event& e) {
    if (e.event == FD_READ) {
      char buffer[4096];
      int n;
      while ((n = recv(e.socket, buffer, sizeof buffer, 0)) > 0) got += size_t(n);
    }
    // Notes how much had been read when the close was delivered. All 10000 bytes must be in by
    // then, which takes at least three reads of 4096.
    if (e.event == FD_CLOSE) got_at_close = got;
  };
  ASSERT_EQ(WSAAsyncSelect(pair.client, sink.window, WM_SOCKET_EVENT, FD_READ | FD_CLOSE), 0);
  ASSERT_TRUE(sink.PumpUntil([&] { return sink.Count(FD_CLOSE) == 1; }));
  sink.PumpFor(100);
  EXPECT_EQ(got_at_close, data.size());
  EXPECT_EQ(sink.Count(FD_CLOSE), 1u);
}

TEST(AsyncSelect, ResetByThePeerGivesCloseWithConnReset) {
  Listener listener;
  Pair pair(listener);
  SocketWindow sink;
  ASSERT_EQ(WSAAsyncSelect(pair.client, sink.window, WM_SOCKET_EVENT, FD_READ | FD_CLOSE), 0);
  // Linger switched on with a time of zero makes closesocket reset the connection instead of
  // ending it in order.
  linger abort_close{1, 0};
  setsockopt(pair.server, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort_close),
             sizeof abort_close);
  closesocket(pair.server);
  pair.server = INVALID_SOCKET;
  ASSERT_TRUE(sink.PumpUntil([&] { return sink.Count(FD_CLOSE) == 1; }));
  EXPECT_EQ(sink.events.back().error, WSAECONNRESET);
  sink.PumpFor(100);
  EXPECT_EQ(sink.Count(FD_CLOSE), 1u);
}

TEST(AsyncSelect, RefusedConnectReportsItsError) {
  uint16_t port = testsupport::ClosedPort();
  SocketWindow sink;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_EQ(WSAAsyncSelect(s, sink.window, WM_SOCKET_EVENT, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
  sockaddr_in address = Loopback(port);
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), SOCKET_ERROR);
  // WSAAsyncSelect has made the socket non-blocking, so connect returns at once and the refusal
  // arrives later as the error of FD_CONNECT.
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  ASSERT_TRUE(sink.PumpUntil([&] { return sink.Count(FD_CONNECT) == 1; }));
  EXPECT_EQ(sink.events.back().error, WSAECONNREFUSED);
  sink.PumpFor(100);
  EXPECT_EQ(sink.events.size(), 1u);  // no write or close for a connection that never was
  closesocket(s);
}

// When FD_CONNECT was not asked for, the failed connect is reported through FD_CLOSE, which
// carries the same refusal code.
TEST(AsyncSelect, RefusedConnectWithoutFdConnectReportsAClose) {
  uint16_t port = testsupport::ClosedPort();
  SocketWindow sink;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_EQ(WSAAsyncSelect(s, sink.window, WM_SOCKET_EVENT, FD_READ | FD_WRITE | FD_CLOSE), 0);
  sockaddr_in address = Loopback(port);
  connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ASSERT_TRUE(sink.PumpUntil([&] { return sink.Count(FD_CLOSE) == 1; }));
  EXPECT_EQ(sink.events.back().error, WSAECONNREFUSED);
  closesocket(s);
}

TEST(AsyncSelect, ConnectThenWriteThenAcceptAndCancel) {
  Listener listener;
  SocketWindow sink;
  ASSERT_EQ(WSAAsyncSelect(listener.handle, sink.window, WM_SOCKET_EVENT, FD_ACCEPT), 0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_EQ(WSAAsyncSelect(s, sink.window, WM_SOCKET_EVENT, FD_CONNECT | FD_WRITE | FD_CLOSE), 0);
  sockaddr_in address = Loopback(listener.port);
  connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ASSERT_TRUE(sink.PumpUntil([&] { return sink.Count(FD_WRITE) == 1 && sink.Count(FD_ACCEPT) == 1; }));
  std::vector<WORD> mine;
  // Both sockets report to one window, and the order between them is not fixed. Only the events of
  // `s` are compared, where connect must come before write.
  for (auto& e : sink.events) {
    if (e.socket == s) mine.push_back(e.event);
  }
  EXPECT_EQ(mine, (std::vector<WORD>{WORD(FD_CONNECT), WORD(FD_WRITE)}));
  SOCKET server = listener.Accept();
  ASSERT_NE(server, INVALID_SOCKET);
  // An event mask of 0 ends the registration. Closing the server's end afterwards would otherwise
  // bring an FD_CLOSE.
  ASSERT_EQ(WSAAsyncSelect(s, nullptr, 0, 0), 0);  // cancelled: nothing more comes
  closesocket(server);
  sink.PumpFor(100);
  EXPECT_EQ(sink.Count(FD_CLOSE), 0u);
  closesocket(s);
}

TEST(AsyncSelect, WriteComesBackAfterAWouldBlock) {
  Listener listener;
  Pair pair(listener);
  SocketWindow sink;
  int small = 4096;
  // A small send buffer lets the loop below reach a would-block sooner.
  setsockopt(pair.client, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof small);
  ASSERT_EQ(WSAAsyncSelect(pair.client, sink.window, WM_SOCKET_EVENT, FD_WRITE), 0);
  ASSERT_TRUE(sink.PumpUntil([&] { return sink.Count(FD_WRITE) == 1; }));
  sink.PumpFor(50);
  EXPECT_EQ(sink.Count(FD_WRITE), 1u);  // no second one without a would-block
  std::string block(65536, 'z');
  size_t queued = 0;
  // Fills the connection until send refuses more. That refusal is what entitles the socket to
  // another FD_WRITE. `queued` counts the bytes accepted, and the bound of 256 MiB stops a send
  // that never blocks.
  for (;;) {
    int n = send(pair.client, block.data(), int(block.size()), 0);
    if (n == SOCKET_ERROR) {
      ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
      break;
    }
    queued += size_t(n);
    ASSERT_LT(queued, size_t(256) << 20);
  }
  // Reads on its own thread because this one has to pump. It stops after exactly `queued` bytes,
  // since the connection stays open and one more recv would wait forever.
  std::thread drain([&] {
    char buffer[65536];
    size_t total = 0;
    while (total < queued) {
      int n = recv(pair.server, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      total += size_t(n);
    }
  });
  // EXPECT, not ASSERT: the test must go on to the join, because destroying a thread that is still
  // joinable ends the process.
  EXPECT_TRUE(sink.PumpUntil([&] { return sink.Count(FD_WRITE) == 2; }));
  drain.join();
}

}  // namespace
