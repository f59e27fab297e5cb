/*
 * Tests events and the wait calls on them: manual and automatic reset, waiting for one or for all
 * of several handles, bad arguments, and handles closed before or during a wait. Events set in
 * advance are checked with a timeout of 0, which looks at the state without blocking. Where a
 * sleeping thread must be woken, a helper first waits until the kernel shows that thread asleep,
 * so the order does not hang on timing. The long timeouts serve only to end a test that would
 * otherwise hang.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/sync.h"
#include "support/thread_state.h"

namespace {

// Owns an event handle for the length of a test.
struct Event {
  explicit Event(bool manual, bool initial = false)
      : handle(CreateEvent(nullptr, manual, initial, nullptr)) {}
  // Threads that use the handle must be joined before the Event goes out of scope.
  ~Event() { CloseHandle(handle); }
  HANDLE handle;
};

TEST(Events, TimeOutWhenNotSignalled) {
  Event event(true);
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(event.handle, 20), WAIT_TIMEOUT);
}

TEST(Events, ManualResetReleasesEveryWaiterAndStaysSet) {
  Event event(true);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(event.handle, 10000) == WAIT_OBJECT_0) ++released;
    });
  }
  // Some threads may not have reached their wait yet. They still get through, because a
  // manual-reset event stays set until ResetEvent.
  SetEvent(event.handle);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released, 4);
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_OBJECT_0);
  ResetEvent(event.handle);
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_TIMEOUT);
}

TEST(Events, AutoResetReleasesOneWaiterPerSet) {
  Event event(false);
  // Reports back from the waiter. It resets itself, so each round needs a fresh signal.
  Event done(false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      if (WaitForSingleObject(event.handle, 10000) == WAIT_OBJECT_0) {
        ++released;
        SetEvent(done.handle);
      }
    });
  }
  for (int round = 1; round <= 3; ++round) {
    SetEvent(event.handle);
    // Holds back the next SetEvent until this one has been used. Two sets with no wait between
    // them would count as one and leave a thread waiting.
    ASSERT_EQ(WaitForSingleObject(done.handle, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(released, round);  // one set, one waiter through
  }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_TIMEOUT);  // consumed
}

TEST(Events, InitiallySetAutoResetIsConsumedByOneWait) {
  Event event(false, true);
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event.handle, 0), WAIT_TIMEOUT);
}

TEST(Waits, WaitAnyReturnsLowestSignalledIndexAndConsumesOnlyIt) {
  Event a(false), b(false), c(false);
  HANDLE handles[] = {a.handle, b.handle, c.handle};
  // Set in the reverse of the array's order, to show that the index decides and not which event
  // came first.
  SetEvent(c.handle);
  SetEvent(b.handle);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_TIMEOUT);
}

TEST(Waits, WaitAnyWakesForAnEventSetByAnotherThread) {
  Event exit_event(true), work(false);
  HANDLE handles[] = {exit_event.handle, work.handle};
  // Taken here and not in the lambda, where it would name the setter's own thread.
  pid_t waiter = testsupport::KernelThreadId();
  std::thread setter([&] {
    // Without this the event could be set before the wait begins, and the wake-up would go
    // untested.
    testsupport::WaitUntilAsleep(waiter);
    SetEvent(work.handle);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 10000), WAIT_OBJECT_0 + 1);
  setter.join();
}

TEST(Waits, WaitAllNeedsEveryObjectAndConsumesNoneUntilThen) {
  Event manual(true), automatic(false);
  HANDLE handles[] = {manual.handle, automatic.handle};
  SetEvent(automatic.handle);
  // Only one of the two is set, so the wait runs out. If it had taken the automatic event on the
  // way, the second wait below could not succeed.
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 20), WAIT_TIMEOUT);
  // The partial wait left the auto-reset event signalled.
  pid_t waiter = testsupport::KernelThreadId();
  std::thread setter([&] {
    testsupport::WaitUntilAsleep(waiter);
    SetEvent(manual.handle);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 10000), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForSingleObject(automatic.handle, 0), WAIT_TIMEOUT);  // consumed with the wait
  EXPECT_EQ(WaitForSingleObject(manual.handle, 0), WAIT_OBJECT_0);
}

TEST(Waits, BadArgumentsFail) {
  Event event(true);
  // The same handle twice is refused even though both entries are valid.
  HANDLE twice[] = {event.handle, event.handle};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
  // One handle above the limit; the count alone is what should make this fail.
  std::vector<HANDLE> too_many(MAXIMUM_WAIT_OBJECTS + 1, event.handle);
  EXPECT_EQ(WaitForMultipleObjects(DWORD(too_many.size()), too_many.data(), FALSE, 0), WAIT_FAILED);
}

TEST(Handles, ClosedHandleIsRefusedAndIsNotReused) {
  HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  EXPECT_FALSE(CloseHandle(event));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetEvent(event));
  HANDLE next = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // A recycled value would let a stale handle act on the new event.
  EXPECT_NE(next, event);
  CloseHandle(next);
}

TEST(Handles, ClosingDuringAWaitLeavesTheWaiterSafe) {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::atomic<pid_t> waiting{0};
  DWORD result = 0;
  std::thread waiter([&] {
    waiting = testsupport::KernelThreadId();
    // Nobody sets the event, so the wait must last its full 300 ms and time out rather than fail
    // when the handle is closed. The main thread reads result only after the join.
    result = WaitForSingleObject(event, 300);
  });
  while (!waiting) std::this_thread::yield();
  EXPECT_TRUE(testsupport::WaitUntilAsleep(waiting));  // in the wait before the handle goes
  CloseHandle(event);  // the object lives on until the wait ends
  waiter.join();
  EXPECT_EQ(result, WAIT_TIMEOUT);
}

}  // namespace
