// The shutdown watch ends the process itself, once per process: each case
// runs in a child process of its own, the watch's own way out included.
#include "platform/win/shutdown_watch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/core/sync.h"
#include "platform/core/time.h"
#include "platform/win/win.h"

namespace {

// This thread, as the program's user-interface thread: it has a queue,
// the watch follows it, and another process's close is posted to it and
// taken up.
void TakeUpAForeignClose() {
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  win::StartShutdownWatch(GetCurrentThreadId());
  win::NoteForeignClose();
  PostThreadMessage(GetCurrentThreadId(), WM_CLOSE, 0, 0);
  GetMessage(&msg, nullptr, 0, 0);
  if (msg.message != WM_CLOSE) std::_Exit(2);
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

}  // namespace
