#include <gtest/gtest.h>

#include <atomic>

#include "recorder.h"
#include "support/pace.h"

namespace {

using wintest::MakeWindow;
using wintest::Recorder;

// Pumps for `ms` milliseconds, dispatching everything.
void PumpFor(DWORD ms) {
  DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < ms) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
}

TEST(Timers, FastAndSlowTimersFireAtTheirRatesAndStopWhenKilled) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  ASSERT_EQ(SetTimer(window, 0, 1, nullptr), 1u);  // id 0 is a valid id
  ASSERT_EQ(SetTimer(window, 7, 1000, nullptr), 7u);
  PumpFor(2300);
  size_t fast = 0, slow = 0;
  {
    std::lock_guard<std::mutex> lock(recorder.mutex);
    for (auto& s : recorder.seen) {
      if (s.message != WM_TIMER) continue;
      (s.wparam == 0 ? fast : slow) += 1;
      EXPECT_TRUE(s.wparam == 0 || s.wparam == 7);
    }
    recorder.seen.clear();
  }
  // Wide bounds below: the point is the order of magnitude, not the jitter.
  // Above, the 1 ms timer ticks no faster than the system timer's
  // resolution, so an idle thread is not woken a thousand times a second.
  EXPECT_GE(fast, 50u);
  EXPECT_LE(fast, 2300u / USER_TIMER_MINIMUM + 1);
  EXPECT_GE(slow, 1u);
  EXPECT_LE(slow, 3u);

  EXPECT_TRUE(KillTimer(window, 0));
  EXPECT_TRUE(KillTimer(window, 7));
  EXPECT_FALSE(KillTimer(window, 7));
  PumpFor(50);
  EXPECT_EQ(recorder.Count(WM_TIMER), 0u);
  DestroyWindow(window);
}

TEST(Timers, MissedTicksDoNotPileUp) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  SetTimer(window, 1, 200, nullptr);
  Sleep(700);  // three ticks missed
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_TIMER));
  EXPECT_EQ(msg.hwnd, window);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // only one outstanding
  KillTimer(window, 1);
  DestroyWindow(window);
}

TEST(Timers, TimerComesAfterPostedMessages) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  SetTimer(window, 1, 1, nullptr);
  Sleep(2 * USER_TIMER_MINIMUM);
  PostMessage(window, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT(WM_TIMER));
  KillTimer(window, 1);
  DestroyWindow(window);
}

// A thread whose queue never empties, as under a flood of posted
// messages (each one handled posts the next), still gets its timer: the
// posts come first for 100 ms past its time, not for as long as they last.
TEST(Timers, AFloodOfPostedMessagesDoesNotStarveADueTimer) {
  constexpr UINT kFlood = WM_USER + 7;
  constexpr ULONGLONG kPostsFirstMs = 100;
  // What a thread of this run may lose to the others on the machine
  // besides: 50 ms in the plain build on a quiet machine.
  const ULONGLONG late_by_the_machine = testsupport::Pace().Ms(50);
  HWND window = MakeWindow(nullptr);
  ASSERT_TRUE(PostMessage(window, kFlood, 0, 0));
  const ULONGLONG due = GetTickCount64() + USER_TIMER_MINIMUM;
  SetTimer(window, 1, USER_TIMER_MINIMUM, nullptr);
  int handled = 0;
  ULONGLONG ticked = 0;
  MSG msg;
  while (!ticked && GetTickCount64() <= due + kPostsFirstMs + late_by_the_machine &&
         GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_TIMER) {
      ticked = GetTickCount64();
    } else if (msg.message == kFlood) {
      ++handled;
      ASSERT_TRUE(PostMessage(window, kFlood, 0, 0));
    }
  }
  ASSERT_NE(ticked, 0u) << "no tick within " << kPostsFirstMs << " ms of its time and " << late_by_the_machine
                        << " ms more while " << handled << " posted messages came";
  EXPECT_GT(handled, 1) << "the timer came before the posts";
  EXPECT_GE(ticked, due + kPostsFirstMs - 1) << "the posts did not come first for a while";
  KillTimer(window, 1);
  DestroyWindow(window);
}

std::atomic<int> g_thread_timer_calls{0};
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++g_thread_timer_calls; }

TEST(Timers, ThreadTimerWithAProcIsCalledByDispatchMessage) {
  UINT_PTR id = SetTimer(nullptr, 0, 5, CountTick);
  ASSERT_NE(id, 0u);
  MSG msg;
  while (g_thread_timer_calls < 3) {
    ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
    if (msg.message == WM_TIMER) {
      EXPECT_EQ(msg.wParam, id);
    }
    DispatchMessage(&msg);
  }
  EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST(Timers, DestroyingTheWindowEndsItsTimers) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  SetTimer(window, 3, 1, nullptr);
  DestroyWindow(window);
  Sleep(2 * USER_TIMER_MINIMUM);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

}  // namespace
