// The shutdown watch ends the process itself, once per process: each case
// runs in a child process of its own, the watch's own way out included.
#include "platform/win/shutdown_watch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

#include "platform/core/bounded_wait.h"
#include "platform/core/sync.h"
#include "platform/core/time.h"
#include "platform/win/win.h"
#include "recorder.h"

namespace {

// This thread, as the program's user-interface thread: it has a queue and
// the watch follows it.
void WatchThisThread() {
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  win::StartShutdownWatch();
}

// The watch over this thread, which has no queue yet, and another
// process's close: the close is taken up at the thread's first look at a
// queue, which cannot share a clock tick with the close's note.
void NoteACloseBeforeAnyLook() {
  win::StartShutdownWatch();
  win::NoteForeignClose(nullptr);
}

// Another process's close, posted to this thread and taken up.
void TakeUpAForeignClose() {
  WatchThisThread();
  win::NoteForeignClose(nullptr);
  PostThreadMessage(GetCurrentThreadId(), WM_CLOSE, 0, 0);
  MSG msg;
  GetMessage(&msg, nullptr, 0, 0);
  if (msg.message != WM_CLOSE) std::_Exit(2);
}

// Stops for `ms` where the watch sees no wait that ends by itself, and then
// ends the process with 0: the watch left it alone.
[[noreturn]] void StopAndEndWell(DWORD ms) {
  usleep(useconds_t(ms) * 1000);
  std::_Exit(0);
}

void WaitBounded(DWORD ms) {
  HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (WaitForSingleObject(never, ms) != WAIT_TIMEOUT) std::_Exit(3);
}

class ShutdownWatchDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A thread stuck on its way out (waiting for work that never ends) after
// it took the close up is ended as one that never took it up.
TEST_F(ShutdownWatchDeathTest, EndsAThreadThatTakesUpACloseAndThenStops) {
  EXPECT_EXIT(
      {
        TakeUpAForeignClose();
        // Bounds the case where the watch fails to end it.
        std::thread([] {
          Sleep(10 * win::kStoppedAfterCloseMs);
          std::_Exit(4);
        }).detach();
        HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        WaitForSingleObject(never, INFINITE);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(win::kExitCloseOverdue), "took up the close and then stopped");
}

// One that goes on answering its messages after the close, for longer than
// a stuck one is given, is left to end in its own time.
TEST_F(ShutdownWatchDeathTest, LeavesAThreadThatGoesOnAnsweringAfterTheClose) {
  EXPECT_EXIT(
      {
        TakeUpAForeignClose();
        SetTimer(nullptr, 0, win::kStoppedAfterCloseMs + 2 * win::kShutdownGraceMs, nullptr);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0 && msg.message != WM_TIMER) {
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("ending")));
}

// A wait with a time-out ends by itself: time in it is not taken for a
// stuck thread, however long, before the close is taken up (it is taken
// up when the wait is over) or after.
TEST_F(ShutdownWatchDeathTest, LeavesAThreadInAWaitThatEndsByItself) {
  EXPECT_EXIT(
      {
        NoteACloseBeforeAnyLook();
        WaitBounded(4 * win::kShutdownGraceMs);
        MSG msg;
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        WaitBounded(win::kStoppedAfterCloseMs + 2 * win::kShutdownGraceMs);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("ending")));
}

// A thread still in its bounded wait past the wait's end is stuck there:
// it is ended a grace after that end, not before.
TEST_F(ShutdownWatchDeathTest, EndsAThreadStuckPastTheEndOfItsWait) {
  constexpr DWORD kWaitMs = 3 * win::kShutdownGraceMs;
  const auto told_in_order = [](const std::string& said) {
    const size_t over = said.find("the wait is over");
    return over != std::string::npos && said.find("did not take up the close", over) != std::string::npos;
  };
  EXPECT_EXIT(
      {
        NoteACloseBeforeAnyLook();
        std::thread([] {
          Sleep(kWaitMs);
          std::fputs("the wait is over\n", stderr);
        }).detach();
        const plat::BoundedWait noted(kWaitMs);
        StopAndEndWell(10 * kWaitMs);
      },
      ::testing::ExitedWithCode(win::kExitCloseOverdue), ::testing::Truly(told_in_order));
}

// A close whose window outlives its handling was declined (the player
// stays): whatever the thread does after it, the watch does not end it. A
// close whose handling took its window is followed on the way out.
struct CloseCase {
  const char* name;
  bool destroys;  // the window's handling of the close destroys it
  bool ended;     // by the watch
};
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class ShutdownWatchCloseDeathTest : public ShutdownWatchDeathTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ShutdownWatchCloseDeathTest, FollowsAForeignCloseOnlyWhileItsWindowGoes) {
  const CloseCase c = GetParam();
  using Said = ::testing::Matcher<const std::string&>;
  const Said said = c.ended ? Said(::testing::HasSubstr("took up the close and then stopped"))
                            : Said(::testing::Not(::testing::HasSubstr("ending")));
  EXPECT_EXIT(
      {
        WatchThisThread();
        wintest::Recorder recorder;
        recorder.handler = [&](HWND window, UINT message, WPARAM, LPARAM, LRESULT* result) {
          if (message != WM_CLOSE) return false;
          if (c.destroys) DestroyWindow(window);
          *result = 0;
          return true;
        };
        HWND window = wintest::MakeWindow(&recorder);
        win::NoteForeignClose(window);
        PostMessage(window, WM_CLOSE, 0, 0);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) {
          DispatchMessage(&msg);
          if (msg.message == WM_CLOSE) break;
        }
        StopAndEndWell(win::kStoppedAfterCloseMs + 2 * win::kShutdownGraceMs);
      },
      ::testing::ExitedWithCode(c.ended ? win::kExitCloseOverdue : 0), said);
}

INSTANTIATE_TEST_SUITE_P(
    Closes, ShutdownWatchCloseDeathTest,
    ::testing::Values(CloseCase{"Declined", false, false}, CloseCase{"TakenOnTheWayOut", true, true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
