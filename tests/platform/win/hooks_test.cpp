/*
 * Exercises the window layer's extension points: message sources that feed the retrieval calls,
 * objects attached to a window's slots, observers of window changes, and hooks that supply default
 * results. The source tests add messages to a fake source's lists and let PeekMessage or
 * GetMessage pull them out through Take. The extension tests attach or register something, drive a
 * window through ordinary calls, and check what was heard, answered or destroyed. The source and
 * the observer must be unregistered before they go out of scope, because the layer is given bare
 * pointers to them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

#include "recorder.h"
#include "support/thread_state.h"

namespace {

using wintest::MakeWindow;
using wintest::Recorder;

// Offers one queued message per band, the way an input or paint layer would.
class FakeSource : public win::MessageSource {
 public:
  // Scans the band's list from the front, so matching messages come out oldest first. An entry is
  // passed over when it was added for another thread or the filter rejects it. With remove false
  // the entry stays and a later call can find it again.
  bool Take(win::MessageBand band, DWORD thread_id, const win::MessageFilter& filter, bool remove,
            MSG& out) override {
    std::lock_guard<std::mutex> lock(mutex);
    auto& list = band == win::MessageBand::kInput ? input : paint;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->second != thread_id || !filter.Accepts(it->first.hwnd, it->first.message)) continue;
      out = it->first;
      if (remove) list.erase(it);
      return true;
    }
    return false;
  }
  void Add(win::MessageBand band, const MSG& msg, DWORD thread_id) {
    {
      // The lock ends with this block, before WakeQueue, so a woken thread that calls Take does
      // not find the mutex still held here.
      std::lock_guard<std::mutex> lock(mutex);
      (band == win::MessageBand::kInput ? input : paint).emplace_back(msg, thread_id);
    }
    win::WakeQueue(thread_id, band == win::MessageBand::kInput ? QS_INPUT : QS_PAINT);
  }
  std::mutex mutex;
  std::deque<std::pair<MSG, DWORD>> input, paint;
};

struct SourceFixture : ::testing::Test {
  void SetUp() override { win::AddMessageSource(&source); }
  void TearDown() override { win::RemoveMessageSource(&source); }
  FakeSource source;
};

MSG Make(HWND hwnd, UINT message) {
  MSG msg;
  msg.hwnd = hwnd;
  msg.message = message;
  return msg;
}

TEST_F(SourceFixture, RetrievalFollowsWindowsPriority) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  DWORD me = GetCurrentThreadId();
  SetTimer(window, 1, 1, nullptr);
  // SetTimer raises the requested 1 ms to USER_TIMER_MINIMUM, so sleeping twice that long makes
  // the timer due before the first look.
  Sleep(2 * USER_TIMER_MINIMUM);
  // The order of arrival is timer, paint, quit, input, posted: the exact reverse of what is
  // expected, so going by arrival would fail.
  source.Add(win::MessageBand::kPaint, Make(window, WM_PAINT), me);
  PostQuitMessage(0);
  source.Add(win::MessageBand::kInput, Make(window, WM_LBUTTONDOWN), me);
  PostMessage(window, WM_USER, 0, 0);

  std::vector<UINT> order;
  MSG msg;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    order.push_back(msg.message);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_LBUTTONDOWN, WM_QUIT, WM_PAINT, WM_TIMER}));
  KillTimer(window, 1);
  DestroyWindow(window);
}

TEST_F(SourceFixture, WakeQueueWakesABlockedGetMessage) {
  Recorder recorder;
  std::atomic<HWND> window{nullptr};
  std::atomic<DWORD> id{0};
  std::atomic<pid_t> kernel_id{0};
  std::atomic<UINT> got{0};
  std::thread reader([&] {
    window = MakeWindow(&recorder);
    kernel_id = testsupport::KernelThreadId();
    // Stored last because the main thread spins on it: once id is non-zero, window and kernel_id
    // are set too.
    id = GetCurrentThreadId();
    MSG msg;
    GetMessage(&msg, nullptr, 0, 0);
    got = msg.message;
    DestroyWindow(window);
  });
  while (id == 0) std::this_thread::yield();
  EXPECT_TRUE(testsupport::WaitUntilAsleep(kernel_id));  // blocked in GetMessage
  source.Add(win::MessageBand::kInput, Make(window, WM_KEYDOWN), id);
  reader.join();
  EXPECT_EQ(got, WM_KEYDOWN);
}

struct Tracker : win::WindowExtension {
  explicit Tracker(bool* gone) : gone(gone) {}
  ~Tracker() override { *gone = true; }
  bool* gone;
};

TEST(Extensions, SlotObjectIsDestroyedWithTheWindow) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  bool gone = false;
  ASSERT_TRUE(win::SetExtension(window, win::ExtensionSlot::kPaint, std::make_unique<Tracker>(&gone)));
  EXPECT_NE(win::GetExtension(window, win::ExtensionSlot::kPaint), nullptr);
  EXPECT_EQ(win::GetExtension(window, win::ExtensionSlot::kInput), nullptr);
  DestroyWindow(window);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(win::SetExtension(window, win::ExtensionSlot::kPaint, nullptr));
}

struct ChangeLog : win::WindowObserver {
  void OnWindowChanged(HWND window, win::WindowChange change) override {
    changes.emplace_back(window, change);
  }
  std::vector<std::pair<HWND, win::WindowChange>> changes;
};

TEST(Extensions, ObserversHearGeometryChanges) {
  ChangeLog log;
  // Registered before MakeWindow so that the creation is heard, and removed after DestroyWindow so
  // that the destruction is too.
  win::AddWindowObserver(&log);
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  ShowWindow(window, SW_SHOW);
  // Position and size both change, from 0, 0, 0, 0 to 1, 2, 3, 4, which gives two entries: kMoved,
  // then kResized.
  MoveWindow(window, 1, 2, 3, 4, TRUE);
  SetWindowText(window, "x");
  DestroyWindow(window);
  win::RemoveWindowObserver(&log);
  std::vector<win::WindowChange> seen;
  for (auto& [hwnd, change] : log.changes) {
    if (hwnd == window) seen.push_back(change);
  }
  using C = win::WindowChange;
  // Shown with SW_SHOW, a top-level window becomes the active one.
  EXPECT_EQ(seen, (std::vector<C>{C::kCreated, C::kShown, C::kActivated, C::kMoved, C::kResized, C::kTextChanged,
                                  C::kDestroying}));
}

// A message of the test's own: the painting and input layers, when the linker
// brings them in, install default hooks for the system's messages before ours.
constexpr UINT kAskedForDefault = WM_APP + 77;

// Claims one message and declines the rest, so other defaults stay in effect while the hook is
// installed.
bool PaintDefault(HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
  if (message != kAskedForDefault) return false;
  *result = 1;
  return true;
}

TEST(Extensions, DefaultProcHookSuppliesDefaults) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  // The Recorder has no handler here, so the send falls through to DefWindowProc, where hooks take
  // part: 0 without the hook, 1 with it, 0 again after removal.
  EXPECT_EQ(SendMessage(window, kAskedForDefault, 0, 0), 0);
  win::AddDefaultProcHook(PaintDefault);
  EXPECT_EQ(SendMessage(window, kAskedForDefault, 0, 0), 1);
  win::RemoveDefaultProcHook(PaintDefault);
  EXPECT_EQ(SendMessage(window, kAskedForDefault, 0, 0), 0);
  DestroyWindow(window);
}

}  // namespace
