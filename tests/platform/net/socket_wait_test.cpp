// MsgWaitForSocket: the thread that serves a socket's window waits on the
// socket and its queue at once; the socket's FD_READ and FD_CLOSE still come
// as the registered message, once per arming.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/win/hidden_window.h"
#include "platform/win/win.h"
#include "support/loopback.h"

namespace {

constexpr UINT WM_SOCKET_EVENT = 0x2B11;
constexpr UINT WM_NUDGE = WM_USER + 7;

// Socket events taken from the calling thread's queue: (event, error) pairs
// in order; other messages are dropped.
std::vector<std::pair<WORD, WORD>> TakeEvents() {
  std::vector<std::pair<WORD, WORD>> events;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_SOCKET_EVENT) {
      events.emplace_back(WSAGETSELECTEVENT(msg.lParam), WSAGETSELECTERROR(msg.lParam));
    }
  }
  return events;
}

using Events = std::vector<std::pair<WORD, WORD>>;

struct OwnedSocket : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(win::EnsureHiddenWindowClass("Socket Wait Test", DefWindowProc));
    window = CreateWindowEx(0, "Socket Wait Test", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(WSAAsyncSelect(pair.client, window, WM_SOCKET_EVENT, FD_READ | FD_CLOSE), 0);
    // The first wait takes reading over from the poller, before any data
    // it could have reported comes.
    EXPECT_EQ(MsgWaitForSocket(pair.client, 0), WAIT_TIMEOUT);
  }
  void TearDown() override {
    DestroyWindow(window);
    TakeEvents();
  }
  void Send(const std::string& text) {
    ASSERT_EQ(send(pair.server, text.data(), int(text.size()), 0), int(text.size()));
  }
  std::string Drain() {
    std::string text;
    char chunk[256];
    int n;
    while ((n = recv(pair.client, chunk, sizeof chunk, 0)) > 0) text.append(chunk, size_t(n));
    return text;
  }

  testsupport::Listener listener;
  testsupport::Pair pair{listener};
  HWND window = nullptr;
};

TEST_F(OwnedSocket, DataAndMessagesWakeTheOwnerAndEachArmingReportsOnce) {
  Send("abc");
  ASSERT_EQ(MsgWaitForSocket(pair.client, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(TakeEvents(), (Events{{WORD(FD_READ), 0}}));
  // Not again until recv arms it, although the bytes are still there.
  EXPECT_EQ(MsgWaitForSocket(pair.client, 50), WAIT_TIMEOUT);
  EXPECT_EQ(Drain(), "abc");

  // A message posted by another thread while the owner sleeps wakes it.
  DWORD owner = GetCurrentThreadId();
  std::thread poster([owner] { PostThreadMessage(owner, WM_NUDGE, 0, 0); });
  EXPECT_EQ(MsgWaitForSocket(pair.client, 10000), WAIT_OBJECT_0 + 1);
  poster.join();
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_NUDGE);

  Send("de");
  ASSERT_EQ(MsgWaitForSocket(pair.client, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(TakeEvents(), (Events{{WORD(FD_READ), 0}}));
  EXPECT_EQ(Drain(), "de");

  // The peer's close comes once, after every byte was read.
  closesocket(pair.server);
  pair.server = INVALID_SOCKET;
  ASSERT_EQ(MsgWaitForSocket(pair.client, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(TakeEvents(), (Events{{WORD(FD_CLOSE), 0}}));
  EXPECT_EQ(MsgWaitForSocket(pair.client, 50), WAIT_TIMEOUT);
}

TEST_F(OwnedSocket, ARecvOnAnotherThreadArmsTheOwnersWaitAgain) {
  Send("x");
  ASSERT_EQ(MsgWaitForSocket(pair.client, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(TakeEvents(), (Events{{WORD(FD_READ), 0}}));
  // Another thread reads (arming FD_READ again) and more data comes while
  // the owner waits with reading disarmed: the owner must still hear it.
  std::thread reader([this] {
    char byte;
    EXPECT_EQ(recv(pair.client, &byte, 1, 0), 1);
    Send("y");
  });
  EXPECT_EQ(MsgWaitForSocket(pair.client, 10000), WAIT_OBJECT_0);
  reader.join();
  EXPECT_EQ(TakeEvents(), (Events{{WORD(FD_READ), 0}}));
  EXPECT_EQ(Drain(), "y");
}

TEST(MsgWaitForSocket, AnUnknownSocketFails) {
  EXPECT_EQ(MsgWaitForSocket(INVALID_SOCKET, 0), WAIT_FAILED);
}

}  // namespace
