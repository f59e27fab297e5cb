/*
 * Exchanges window messages with a second, real process and checks what arrives, what is answered
 * and how sends fail when that process is gone or stuck. The fixture makes a parent window per
 * test, and StartPeer launches the peer program with that window's handle and a title, then takes
 * the peer's window from the sender of its first WM_COPYDATA. Whatever the peer sends or posts
 * back reaches ParentProc, which stores it in g_inbox for the test to read. Tests must call
 * StartPeer before they touch the peer, and TearDown kills a peer that is still running.
 */
#include "platform/win/cross_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>

#include <string>
#include <vector>

#include "platform/core/process.h"
#include "platform/core/time.h"
#include "platform/win/win.h"
#include "support/pump_messages.h"
#include "support/window_peer.h"

namespace {

using namespace window_peer;

struct Copied {
  ULONG_PTR kind;
  HWND sender;
  std::vector<uint8_t> bytes;
};

// What the parent window received; touched by the test thread only (sent
// messages are handled inside its PeekMessage and sends).
struct Inbox {
  std::vector<Copied> copies;
  std::vector<MSG> pongs;
} g_inbox;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) {
    const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    const auto* bytes = static_cast<const uint8_t*>(record->lpData);
    // The bytes are copied because lpData is valid only while this message is handled; for
    // WM_COPYDATA, wparam holds the sending window.
    g_inbox.copies.push_back({record->dwData, reinterpret_cast<HWND>(wparam), {bytes, bytes + record->cbData}});
    return 1;
  }
  if (message == kPong) {
    g_inbox.pongs.push_back(MSG{window, message, wparam, lparam, 0, {}});
    return 0;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

class CrossProcessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Names kPong as a private message other processes may deliver here; the peer's answer to
    // kPing depends on it.
    ASSERT_TRUE(win::StartCrossProcessWindows({kPong}));
    WNDCLASS cls;
    cls.lpfnWndProc = ParentProc;
    cls.lpszClassName = "MjParent";
    RegisterClass(&cls);
  }
  void SetUp() override {
    // The inbox outlives each test, and StartPeer takes copies[0] for the greeting, so an entry
    // left from an earlier test would give it the wrong window.
    g_inbox = {};
    window_ = CreateWindowEx(0, "MjParent", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(window_);
    // Handles fit the launch record's "%d".
    EXPECT_LE(reinterpret_cast<uintptr_t>(window_), uintptr_t(INT32_MAX));
  }
  void TearDown() override {
    if (peer_.hProcess) {
      // SIGKILL also ends a peer halted by SIGSTOP, which could not answer a WM_CLOSE.
      kill(pid_t(peer_.dwProcessId), SIGKILL);
      WaitForSingleObject(peer_.hProcess, 10000);
      CloseHandle(peer_.hProcess);
      CloseHandle(peer_.hThread);
    }
    DestroyWindow(window_);
  }

  // Starts the peer and waits for its greeting; returns its window.
  HWND StartPeer() {
    // A title of its own: other runs of this test may have peers up at the same time.
    title_ = "peer " + std::to_string(getpid()) + " " + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The program path and title are quoted because the title contains spaces; the handle travels
    // between them as a decimal number.
    std::string command = std::string("\"") + MJ_WINDOW_PEER + "\" " +
                          std::to_string(reinterpret_cast<uintptr_t>(window_)) + " \"" + title_ + "\"";
    STARTUPINFO startup;
    startup.cb = sizeof startup;
    EXPECT_TRUE(CreateProcess(MJ_WINDOW_PEER, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &peer_));
    bool greeted = PumpMessagesUntil([] { return !g_inbox.copies.empty(); });
    EXPECT_TRUE(greeted);
    if (!greeted) return nullptr;
    EXPECT_EQ(g_inbox.copies[0].kind, kHello);
    return g_inbox.copies[0].sender;
  }

  DWORD PeerExitCode() {
    // Waiting first makes the exit code final, and lets callers use this just to be sure the
    // process has ended.
    EXPECT_EQ(WaitForSingleObject(peer_.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(peer_.hProcess, &code);
    return code;
  }

  HWND window_ = nullptr;
  PROCESS_INFORMATION peer_;
  std::string title_;
};

TEST_F(CrossProcessTest, CopyDataBothWaysPostsAndFindWindow) {
  HWND peer = StartPeer();
  ASSERT_TRUE(peer);
  EXPECT_TRUE(IsWindow(peer));
  std::string shouted = title_;
  // The cast keeps toupper defined for bytes that are negative as plain char.
  for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(FindWindow("mjpeer", shouted.c_str()), peer);  // names compare without case
  EXPECT_EQ(FindWindow("MjPeer", (title_ + " else").c_str()), nullptr);

  // A status record with every byte value in it.
  std::vector<uint8_t> payload(188 + 256);
  // Since 7 is odd, any 256 consecutive indexes give 256 different values modulo 256: index 0
  // gives 3, 36 gives 255, 37 wraps to 6.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7 + 3);
  COPYDATASTRUCT record{kEcho, DWORD(payload.size()), payload.data()};
  DWORD_PTR sum = 0;
  ASSERT_TRUE(SendMessageTimeout(peer, WM_COPYDATA, WPARAM(window_), LPARAM(&record), SMTO_NORMAL, 5000, &sum));
  DWORD_PTR expected = 0;
  for (uint8_t b : payload) expected += b;
  EXPECT_EQ(sum, expected);
  // The peer sent its answer back while the send above waited.
  ASSERT_EQ(g_inbox.copies.size(), 2u);
  EXPECT_EQ(g_inbox.copies[1].kind, kEchoed);
  EXPECT_EQ(g_inbox.copies[1].sender, peer);
  // The peer returns the bytes in reverse, so a plain loop-back of the payload would not pass.
  std::vector<uint8_t> reversed(payload.rbegin(), payload.rend());
  EXPECT_EQ(g_inbox.copies[1].bytes, reversed);

  // The peer adds one to both values, 41 to 42 and -7 to -6; the negative one shows that the sign
  // survives the crossing.
  ASSERT_TRUE(PostMessage(peer, kPing, 41, -7));
  ASSERT_TRUE(PumpMessagesUntil([] { return !g_inbox.pongs.empty(); }));
  EXPECT_EQ(g_inbox.pongs[0].wParam, 42u);
  EXPECT_EQ(g_inbox.pongs[0].lParam, -6);

  // A pointer of this process means nothing in the other: the text it
  // points at travels, both ways, and a post that would leave it behind
  // fails; a private message the peer did not name is refused.
  EXPECT_FALSE(PostMessage(peer, WM_COPYDATA, 0, LPARAM(&record)));
  EXPECT_FALSE(PostMessage(peer, WM_SETTEXT, 0, LPARAM("posted")));
  EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
  const std::string renamed = title_ + " 改名";
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeout(peer, WM_SETTEXT, 0, LPARAM(renamed.c_str()), SMTO_NORMAL, 5000, &answer));
  EXPECT_EQ(FindWindow("MjPeer", renamed.c_str()), peer);
  // Eight bytes hold seven characters and the terminator, so the title is cut and the answer is 7.
  // The title's start is ASCII, for example "peer 12" with process id 1234, so the cut splits no
  // character.
  char text[8] = "unused";
  ASSERT_TRUE(SendMessageTimeout(peer, WM_GETTEXT, sizeof text, LPARAM(text), SMTO_NORMAL, 5000, &answer));
  EXPECT_EQ(answer, sizeof text - 1);
  EXPECT_EQ(std::string(text), renamed.substr(0, sizeof text - 1));
  EXPECT_FALSE(SendMessageTimeout(peer, kPong, 0, LPARAM(text), SMTO_NORMAL, 5000, &answer));
  EXPECT_FALSE(PostMessage(peer, kPong, 0, LPARAM(text)));
  // The search after the close must use the current title; the old one would find nothing even if
  // the window were still there.
  title_ = renamed;

  ASSERT_TRUE(PostMessage(peer, WM_CLOSE, 0, 0));
  // This waits for the process to end, so the checks below do not race with its exit.
  EXPECT_EQ(PeerExitCode(), 0u);
  EXPECT_FALSE(IsWindow(peer));
  EXPECT_EQ(FindWindow("MjPeer", title_.c_str()), nullptr);
  EXPECT_FALSE(PostMessage(peer, kPing, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(CrossProcessTest, SendToAKilledPeerFailsWithinItsTimeOut) {
  HWND peer = StartPeer();
  ASSERT_TRUE(peer);
  kill(pid_t(peer_.dwProcessId), SIGKILL);
  // Called for its wait alone: the send must start when the peer is already dead.
  PeerExitCode();
  uint8_t status[188] = {};
  COPYDATASTRUCT record{2, sizeof status, status};
  const ULONGLONG start = GetTickCount64();
  DWORD_PTR result = 0;
  EXPECT_FALSE(SendMessageTimeout(peer, WM_COPYDATA, WPARAM(window_), LPARAM(&record), SMTO_NORMAL, 5000, &result));
  // Staying under the limit shows that the send noticed the missing peer instead of waiting the
  // time out.
  EXPECT_LT(GetTickCount64() - start, 5000u);
  EXPECT_FALSE(IsWindow(peer));
}

TEST_F(CrossProcessTest, APeerThatDiesWhileHandlingFailsTheSendAtOnce) {
  HWND peer = StartPeer();
  ASSERT_TRUE(peer);
  COPYDATASTRUCT die{kDie, 0, nullptr};
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(SendMessageTimeout(peer, WM_COPYDATA, WPARAM(window_), LPARAM(&die), SMTO_NORMAL, 30000, nullptr));
  EXPECT_LT(GetTickCount64() - start, 30000u);
  // Code 3 comes from the peer's own exit while handling kDie, so the send was cut off in the
  // middle of its handling.
  EXPECT_EQ(PeerExitCode(), 3u);
}

TEST_F(CrossProcessTest, AHungPeerFailsTheSendWhenItsTimeOutRunsOut) {
  HWND peer = StartPeer();
  ASSERT_TRUE(peer);
  // A stopped process keeps its window but handles nothing, so the send can end only by its time
  // limit.
  kill(pid_t(peer_.dwProcessId), SIGSTOP);
  uint8_t byte = 1;
  COPYDATASTRUCT record{kEcho, 1, &byte};
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(SendMessageTimeout(peer, WM_COPYDATA, WPARAM(window_), LPARAM(&record), SMTO_NORMAL, 300, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  ULONGLONG waited = GetTickCount64() - start;
  // The lower bound proves the full 300 ms were waited; the upper one leaves room for a slow
  // machine.
  EXPECT_GE(waited, 300u);
  EXPECT_LT(waited, 5000u);
}

}  // namespace
