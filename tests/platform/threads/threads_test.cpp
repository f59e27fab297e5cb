/*
 * Tests thread creation and exit codes, thread ids, the Interlocked calls, critical sections and
 * forced termination. Workers that must be caught while still running park on an event, so the
 * test decides when they finish. A thread's handle is waited on like an event and becomes
 * signalled when the thread ends. The contention tests let several threads change shared counters
 * and compare exact totals after all have been joined, since a single lost update shows in the
 * sum.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/core/sync.h"

namespace {

// Shared by a test and its worker. A seen_id other than 0 shows that the worker has started, and
// setting release lets it end. The Gate has to outlive the worker, which uses both fields.
struct Gate {
  HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> seen_id{0};
  ~Gate() { CloseHandle(release); }
};

unsigned __stdcall GatedWorker(void* argument) {
  auto* gate = static_cast<Gate*>(argument);
  gate->seen_id = GetCurrentThreadId();
  WaitForSingleObject(gate->release, INFINITE);
  return 42;
}

TEST(Threads, HandleSignalsWhenTheFunctionReturnsWithItsExitCode) {
  Gate gate;
  unsigned id = 0;
  // _beginthreadex returns an integer, hence the cast. The caller owns the handle and must close
  // it.
  auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, GatedWorker, &gate, 0, &id));
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(GetThreadId(handle), id);
  // The worker cannot pass the gate yet, so the time-out and the STILL_ACTIVE code below do not
  // depend on how fast it runs.
  EXPECT_EQ(WaitForSingleObject(handle, 20), WAIT_TIMEOUT);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(handle, &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  SetEvent(gate.release);
  EXPECT_EQ(WaitForSingleObject(handle, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(handle, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(gate.seen_id, id);  // the id the creator got is the thread's own
  EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_TRUE(CloseHandle(handle));
}

TEST(Threads, WaitAnyOnAnEventAndAThread) {
  Gate gate;
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, GatedWorker, &gate, 0, nullptr));
  HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE handles[] = {never, thread};
  SetEvent(gate.release);
  // The first event is never set, so only the thread's end can satisfy the wait, at index 1. It
  // also means the worker is done with gate before gate is destroyed.
  EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 10000), WAIT_OBJECT_0 + 1);
  CloseHandle(never);
  CloseHandle(thread);
}

DWORD WINAPI CountingWorker(LPVOID argument) {
  // Counts runs in the caller's LONG, so the test can tell no run from one run.
  InterlockedIncrement(static_cast<LONG*>(argument));
  return 7;
}

TEST(Threads, CreateSuspendedRunsOnlyAfterResume) {
  LONG runs = 0;
  DWORD id = 0;
  HANDLE handle = CreateThread(nullptr, 0, CountingWorker, &runs, CREATE_SUSPENDED, &id);
  ASSERT_NE(handle, nullptr);
  // Gives a thread that wrongly started at once the time to show itself before runs is checked.
  EXPECT_EQ(WaitForSingleObject(handle, 30), WAIT_TIMEOUT);
  EXPECT_EQ(runs, 0);
  // The return value is the suspend count before the call: 1 means the thread was suspended once
  // and now runs.
  EXPECT_EQ(ResumeThread(handle), 1u);
  EXPECT_EQ(WaitForSingleObject(handle, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(runs, 1);
  DWORD code = 0;
  GetExitCodeThread(handle, &code);
  EXPECT_EQ(code, 7u);
  CloseHandle(handle);
}

TEST(Threads, ClosingTheHandleLetsTheThreadRunOn) {
  static Gate gate;  // the thread may still read it after the test returns
  HANDLE handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, GatedWorker, &gate, 0, nullptr));
  // Closing gives up the handle only. The loop below ends because the worker still gets to store
  // its id.
  CloseHandle(handle);
  while (gate.seen_id == 0) Sleep(1);
  SetEvent(gate.release);
  EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
}

TEST(Threads, IdsAreStablePerThreadAndDistinct) {
  DWORD mine = GetCurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(GetCurrentThreadId(), mine);
  std::set<DWORD> ids{mine};
  std::vector<DWORD> others(4);
  std::vector<std::thread> threads;
  for (auto& slot : others) threads.emplace_back([&slot] { slot = GetCurrentThreadId(); });
  for (auto& t : threads) t.join();
  ids.insert(others.begin(), others.end());
  // This thread and four others make five; a shared id would leave the set smaller.
  EXPECT_EQ(ids.size(), 5u);
}

TEST(Interlocked, CountersStayExactUnderContention) {
  constexpr int kThreads = 8, kRounds = 20000;
  // down starts at 8 * 20000 = 160000 so that it must end at exactly 0, while added must reach
  // 480000.
  LONG up = 0, down = kThreads * kRounds, added = 0, spin = 0, guarded = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        InterlockedIncrement(&up);
        InterlockedDecrement(&down);
        InterlockedExchangeAdd(&added, 3);
        // A compare-exchange spin lock guarding a plain increment.
        while (InterlockedCompareExchange(&spin, 1, 0) != 0) {
        }
        // A plain read and write, correct only while the spin lock admits one thread at a time.
        guarded = guarded + 1;
        // Opens the lock; without it every thread, this one included, would spin for good.
        InterlockedExchange(&spin, 0);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(up, kThreads * kRounds);
  EXPECT_EQ(down, 0);
  EXPECT_EQ(added, 3 * kThreads * kRounds);
  EXPECT_EQ(guarded, kThreads * kRounds);
}

// Increment and decrement return the new value, while the exchange calls return the old one. So
// adding 2 to 9 returns 9 and leaves 11.
TEST(Interlocked, ReturnValuesFollowWindows) {
  LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 2), 9);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 0), 11);  // no match: unchanged
  EXPECT_EQ(value, 11);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 11), 11);
  EXPECT_EQ(value, 1);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));  // same thread enters again
  EXPECT_EQ(section.RecursionCount, 2);

  // Tries from a fresh thread, as the owner would always get in again. A successful try is undone
  // on that same thread, because only the owner may leave.
  auto other_try = [&] {
    BOOL got = FALSE;
    std::thread([&] {
      got = TryEnterCriticalSection(&section);
      if (got) LeaveCriticalSection(&section);
    }).join();
    return got;
  };
  EXPECT_FALSE(other_try());
  LeaveCriticalSection(&section);
  EXPECT_FALSE(other_try());  // still held once
  LeaveCriticalSection(&section);
  EXPECT_TRUE(other_try());
  DeleteCriticalSection(&section);
}

TEST(CriticalSection, SerialisesAReadModifyWrite) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  long total = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&section);
        // The second entry checks that the inner leave does not open the section while the outer
        // one still holds it.
        EnterCriticalSection(&section);
        total = total + 1;
        LeaveCriticalSection(&section);
        LeaveCriticalSection(&section);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(total, 80000);
  DeleteCriticalSection(&section);
}

}  // namespace

namespace {

// never is left unset until the thread has been terminated, and woke records whether the worker
// got past its wait.
struct Stuck {
  HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> woke{false};
};

unsigned __stdcall StuckWorker(void* argument) {
  auto* stuck = static_cast<Stuck*>(argument);
  WaitForSingleObject(stuck->never, INFINITE);
  stuck->woke = true;  // must never run once terminated
  return 1;
}

TEST(Threads, TerminateSignalsTheHandleAndTheThreadNeverResumes) {
  auto& stuck = *new Stuck;  // the parked thread keeps it for good
  auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, StuckWorker, &stuck, 0, nullptr));
  EXPECT_EQ(WaitForSingleObject(handle, 30), WAIT_TIMEOUT);
  // The code 5 given here differs from the worker's own 1, so the exit code shows which of the two
  // ended the thread.
  ASSERT_TRUE(TerminateThread(handle, 5));
  EXPECT_EQ(WaitForSingleObject(handle, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(handle, &code);
  EXPECT_EQ(code, 5u);
  SetEvent(stuck.never);  // what it waited for comes, but it stays stopped
  // Gives a thread that was merely signalled as ended, but not stopped, time to set woke.
  Sleep(50);
  EXPECT_FALSE(stuck.woke);
  CloseHandle(handle);
}

}  // namespace
