// The communication thread: relaying server messages to the registered
// window in order, freeing what comes before one registers, the wait text,
// and stopping on its stop message.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "framework/comm_thread_control.h"
#include "messaging/msg_record.h"
#include "platform/core/time.h"
#include "platform/win/window.h"

namespace {

std::vector<DWORD> g_relayed;  // codes the frame window received, in order

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m != WM_OZL_MESSAGE) return DefWindowProc(w, m, wp, lp);
  auto* record = reinterpret_cast<OzlMsgRecord*>(lp);
  g_relayed.push_back(record->GetCode());
  FreeServerMessage(wp, lp);
  return 0;
}

HWND MakeFrame() {
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "CommTestFrame";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowEx(0, "CommTestFrame", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// What the wait dialog was asked to do, seen from the test thread.
struct WaitLog {
  std::mutex lock;
  std::vector<std::string> calls;
  void Add(std::string s) {
    std::lock_guard<std::mutex> l(lock);
    calls.push_back(std::move(s));
  }
  std::vector<std::string> Get() {
    std::lock_guard<std::mutex> l(lock);
    return calls;
  }
};

class RecordingWaitView : public CCommWaitView {
 public:
  explicit RecordingWaitView(WaitLog& log) : log_(log) {}
  BOOL Create(HWND parent) override {
    log_.Add(IsWindow(parent) ? "create" : "create without parent");
    return TRUE;
  }
  void ShowText(const char* text, int seconds) override { log_.Add(std::string(text) + "/" + std::to_string(seconds)); }
  void Hide() override { log_.Add("hide"); }
  void Destroy() override { log_.Add("destroy"); }

 private:
  WaitLog& log_;
};

bool PostServerMessage(DWORD thread, DWORD code, LONG body_bytes) {
  auto* context = new OzlMsgContext;
  auto* record = new OzlMsgRecord;
  record->SetCode(code);
  std::vector<BYTE> body(size_t(body_bytes), 0x11);
  record->SetBody(body.data(), body_bytes);
  if (PostThreadMessage(thread, WM_OZL_MESSAGE, WPARAM(context), LPARAM(record))) return true;
  FreeServerMessage(WPARAM(context), LPARAM(record));
  return false;
}

template <class Done>
bool PumpUntil(Done done, DWORD ms = 5000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    Sleep(1);
  }
  return true;
}

class CommThread : public ::testing::Test {
 protected:
  void SetUp() override {
    g_relayed.clear();
    ASSERT_TRUE(control.StartCommThread(std::make_unique<RecordingWaitView>(wait_log)));
  }
  void TearDown() override {
    control.StopCommThread();
    if (frame) DestroyWindow(frame);
  }
  WaitLog wait_log;
  CGameCommThreadControl control;
  HWND frame = nullptr;
};

TEST_F(CommThread, FreesMessagesBeforeRegistrationThenRelaysInOrder) {
  frame = MakeFrame();
  for (DWORD i = 0; i < 5; ++i) ASSERT_TRUE(PostServerMessage(control.GetThreadId(), 900 + i, 64));
  control.RegisterGameWindow(frame);
  for (DWORD i = 0; i < 200; ++i) ASSERT_TRUE(PostServerMessage(control.GetThreadId(), 1000 + i, LONG(i % 3)));
  ASSERT_TRUE(PumpUntil([] { return g_relayed.size() >= 200; }));
  PumpUntil([] { return false; }, 50);  // nothing more comes
  ASSERT_EQ(g_relayed.size(), 200u);  // the five early ones were freed, never relayed
  for (DWORD i = 0; i < 200; ++i) ASSERT_EQ(g_relayed[i], 1000 + i);
}

TEST_F(CommThread, MessagesForAWindowThatIsGoneAreFreed) {
  frame = MakeFrame();
  control.RegisterGameWindow(frame);
  DestroyWindow(frame);
  frame = nullptr;
  for (DWORD i = 0; i < 20; ++i) ASSERT_TRUE(PostServerMessage(control.GetThreadId(), i, 32));
  // Stopping after them makes sure they were all handled; the leak checker
  // of the sanitizer build sees any that were not freed.
  EXPECT_TRUE(control.StopCommThread());
  EXPECT_TRUE(g_relayed.empty());
}

TEST_F(CommThread, WaitTextIsShownForItsSecondsAndHidden) {
  control.ShowWaitText("正在连接游戏服务器......", TRUE);
  control.ShowWaitTextFor("正在打开", 20);
  control.ShowWaitText(nullptr, FALSE);
  control.ShowWaitText("ignored", FALSE);  // not shown: a hide
  EXPECT_TRUE(control.StopCommThread());
  const std::vector<std::string> expected = {"create", "正在连接游戏服务器....../0", "正在打开/20", "hide", "hide",
                                             "destroy"};
  EXPECT_EQ(wait_log.Get(), expected);
}

TEST_F(CommThread, StopsOnItsStopMessageWithoutBeingTerminated) {
  DWORD id = control.GetThreadId();
  EXPECT_TRUE(control.StopCommThread());  // ended by itself within the wait
  EXPECT_FALSE(control.IsRunning());
  EXPECT_FALSE(PostThreadMessage(id, WM_USER, 0, 0));  // its queue is gone
  EXPECT_TRUE(control.StopCommThread());               // a second stop finds no thread
  EXPECT_FALSE(PostServerMessage(id, 1, 8));           // a failed post is freed by the poster
}

}  // namespace
