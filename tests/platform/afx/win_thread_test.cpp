/*
 * Starts threads through both forms of AfxBeginThread, one taking a runtime class and one a plain
 * function, and checks message order, exit code and who deletes the thread object. RecordingThread
 * reports through the globals, which outlive it. The test must point g_seen at a live vector
 * before resuming the thread, and reads that vector only after waiting for the destructor to be
 * counted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/afx/afx.h"
#include "platform/core/events.h"
#include "platform/core/threads.h"
#include "platform/core/time.h"

namespace {

constexpr UINT kRecord = WM_USER + 1;
constexpr UINT kEnd = WM_USER + 2;

std::vector<WPARAM>* g_seen = nullptr;
std::atomic<int> g_destroyed{0};
std::atomic<CWinThread*> g_self{nullptr};

class RecordingThread : public CWinThread {
  DECLARE_DYNCREATE(RecordingThread)
 public:
  ~RecordingThread() override { ++g_destroyed; }
  BOOL InitInstance() override {
    g_self = AfxGetThread();
    return TRUE;
  }
  BOOL OnThreadMessage(const MSG& msg) override {
    if (msg.message == kRecord) {
      g_seen->push_back(msg.wParam);
      return TRUE;
    }
    if (msg.message == kEnd) {
      // TRUE has the thread object deleted as the thread ends, which is what raises g_destroyed.
      AfxEndThread(7, TRUE);
      return TRUE;
    }
    return FALSE;
  }
};
IMPLEMENT_DYNCREATE(RecordingThread)

TEST(WinThread, HandlesThreadMessagesInOrderAndEndsOnRequest) {
  std::vector<WPARAM> seen;
  g_seen = &seen;
  g_destroyed = 0;
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(RecordingThread), 0, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  // Copied while the thread is still suspended: once it runs it may delete itself, and from then
  // on the pointer is only compared, not followed.
  DWORD id = thread->m_nThreadID;
  HANDLE handle = thread->m_hThread;
  thread->ResumeThread();
  // Posting works as soon as AfxBeginThread or ResumeThread returns.
  for (WPARAM i = 0; i < 50; ++i) ASSERT_TRUE(PostThreadMessage(id, kRecord, i, 0));
  ASSERT_TRUE(PostThreadMessage(id, kEnd, 0, 0));
  // The thread deletes its object and with it the handle, so the wait ends
  // either by the signal or by the handle being gone.
  DWORD waited = WaitForSingleObject(handle, 5000);
  EXPECT_NE(waited, WAIT_TIMEOUT);
  // The wait can return before the destructor has run, so the count gets about another second, 500
  // sleeps of 2 ms.
  for (int i = 0; i < 500 && g_destroyed == 0; ++i) Sleep(2);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(g_self.load(), thread);
  ASSERT_EQ(seen.size(), 50u);
  for (WPARAM i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i);
}

UINT Worker(LPVOID parameter) {
  static_cast<std::atomic<int>*>(parameter)->store(AfxGetThread() ? 1 : -1);
  return 3;
}

TEST(WinThread, WorkerThreadKeepsItsObjectWhenAskedAndReportsItsCode) {
  std::atomic<int> ran{0};
  CWinThread* thread = AfxBeginThread(Worker, &ran, 0, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  // Cleared before the thread runs, so the object and its handle outlast the worker and the exit
  // code can still be read; the test then deletes the object itself.
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(ran, 1);
  delete thread;
}

TEST(WinThread, AClassThatIsNoThreadIsRefused) {
  struct NotAThread : CObject {
    static CObject* Make() { return new NotAThread; }
  };
  CRuntimeClass plain{"NotAThread", &NotAThread::Make};
  EXPECT_EQ(AfxBeginThread(&plain), nullptr);
  EXPECT_EQ(AfxGetThread(), nullptr);
}

}  // namespace
