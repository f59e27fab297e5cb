/*
 * Checks how a thread's message queue behaves: the order of posted messages, filters, when a queue
 * begins and ends, quitting, and waits that must wake for new input. The tests post to their own
 * thread or to a helper, retrieve with PeekMessage or GetMessage, and compare what came out, often
 * with wParam as a sequence number. A thread accepts posts once it has a queue, so many tests open
 * with a PeekMessage that removes nothing. Helper threads publish their ids before anyone posts to
 * them, and tests of blocking wait until the other thread is asleep before they post.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <future>
#include <thread>
#include <vector>

#include "platform/core/sync.h"
#include "recorder.h"
#include "support/thread_state.h"

namespace {

using wintest::MakeWindow;
using wintest::Recorder;

// Base of the private messages; some tests add a small offset to tell posters or filter ranges
// apart.
constexpr UINT WM_TEST = WM_USER + 1;

// Mixes two kinds of post in one numbered run: i = 0, 3, 6 and so on go to the thread, the others
// to the window. If the kinds were queued apart, wParam would jump instead of counting 0, 1, 2.
TEST(PostedMessages, KeepPostOrderForWindowAndThreadMessages) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 100; ++i) {
    if (i % 3 == 0) {
      ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_TEST, i, 0));
    } else {
      ASSERT_TRUE(PostMessage(window, WM_TEST, i, 0));
    }
  }
  MSG msg;
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TEST);
    EXPECT_EQ(msg.wParam, WPARAM(i));
    // A thread message belongs to no window, so its hwnd is null.
    EXPECT_EQ(msg.hwnd, i % 3 == 0 ? nullptr : window);
  }
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(window);
}

TEST(PostedMessages, EachPosterKeepsItsOrderAcrossThreads) {
  DWORD me = GetCurrentThreadId();
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // make the queue
  constexpr int kPosters = 4, kEach = 1000;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    // Captured by value, so a poster keeps its own p after the loop moves on. The message number
    // WM_TEST + p is how the reader tells the posters apart.
    posters.emplace_back([=] {
      for (int i = 0; i < kEach; ++i) {
        while (!PostThreadMessage(me, WM_TEST + p, i, 0)) Sleep(1);  // full queue: retry
      }
    });
  }
  // One expected value per poster: the four streams may interleave freely, but within one stream
  // wParam must rise by one.
  int next[kPosters] = {};
  int received = 0;
  // Drains the queue before joining. The posters retry while the queue is full, so a join placed
  // first could wait on threads that need this loop to make room.
  while (received < kPosters * kEach) {
    ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
    int p = int(msg.message - WM_TEST);
    ASSERT_GE(p, 0);
    ASSERT_LT(p, kPosters);
    EXPECT_EQ(msg.wParam, WPARAM(next[p]));
    // Continues from what arrived instead of adding one to the expected value, so a gap is
    // reported once: if 5 were lost, 6 would fail against 5 and the next expected value would be
    // 7.
    next[p] = int(msg.wParam) + 1;
    ++received;
  }
  for (auto& t : posters) t.join();
}

TEST(PostedMessages, PeekWithoutRemoveLeavesTheMessageAndFiltersApply) {
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // a thread has a queue only once it asks
  PostThreadMessage(GetCurrentThreadId(), WM_TEST, 1, 0);
  PostThreadMessage(GetCurrentThreadId(), WM_TEST + 5, 2, 0);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  // Both limits are the same number, so one message passes the filter; the pair 0, 0 used
  // elsewhere means no filter.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_TEST + 5, WM_TEST + 5, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);  // the filter skipped the first
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(PostedMessages, PostToADestroyedWindowFailsAndThePosterKeepsThePayload) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  ASSERT_TRUE(DestroyWindow(window));
  auto payload = std::make_unique<std::string>("body");
  // The pointer travels as a plain number, so ownership may pass to the receiver only when the
  // post succeeds. Passing get() and not release() keeps the string owned here when the post is
  // refused.
  EXPECT_FALSE(PostMessage(window, WM_TEST, 0, reinterpret_cast<LPARAM>(payload.get())));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(*payload, "body");  // still ours; freed by the unique_ptr
  EXPECT_FALSE(IsWindow(window));
}

TEST(PostedMessages, MessagesQueuedForAWindowGoWithIt) {
  Recorder recorder;
  HWND doomed = MakeWindow(&recorder);
  HWND other = MakeWindow(&recorder);
  PostMessage(doomed, WM_TEST, 1, 0);
  PostMessage(other, WM_TEST, 2, 0);
  // Message 1 is dropped with its window, while message 2, in the same thread's queue, stays for
  // other.
  DestroyWindow(doomed);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, other);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(other);
}

TEST(PostedMessages, CopyDataCannotBePosted) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  COPYDATASTRUCT data;
  // The lParam of WM_COPYDATA points into the sender's memory, which has to last until the
  // receiver is done. A post returns at once and cannot promise that, so it is refused, not
  // queued.
  EXPECT_FALSE(PostMessage(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
  EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
  DestroyWindow(window);
}

// The socket worker's start-up handshake: the creator posts until the
// worker has made its queue, then waits for the worker's answer.
constexpr UINT WM_THREADSTART = 0x2B12;

// Two manual-reset events shared by creator and worker: go lets the worker make its queue, and
// ready reports that it has received the first message. The worker holds a bare pointer to this
// object, which must therefore outlive its use there.
struct Handshake {
  HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  ~Handshake() {
    CloseHandle(ready);
    CloseHandle(go);
  }
};

unsigned __stdcall HandshakeWorker(void* argument) {
  auto* shake = static_cast<Handshake*>(argument);
  WaitForSingleObject(shake->go, INFINITE);  // no queue until this point
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_THREADSTART) SetEvent(shake->ready);
  }
  // GetMessage returned 0 for WM_QUIT and left that message in msg, so its wParam becomes the
  // thread's exit code: 3 in the test below.
  return unsigned(msg.wParam);
}

TEST(PostedMessages, ThreadWithoutAQueueRefusesPostsUntilItMakesOne) {
  Handshake shake;
  unsigned id = 0;
  auto thread = reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, HandshakeWorker, &shake, 0, &id));
  ASSERT_NE(thread, nullptr);
  // The worker is parked on go and has not looked at its queue, so the refusal does not depend on
  // timing.
  EXPECT_FALSE(PostThreadMessage(id, WM_THREADSTART, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  SetEvent(shake.go);
  int tries = 0;
  while (!PostThreadMessage(id, WM_THREADSTART, 0, 0)) {
    // Early failures are expected while the worker is on its way to its first PeekMessage. The cap
    // turns a queue that is not made into a failure after about five seconds instead of an endless
    // loop.
    ASSERT_LT(++tries, 1000);
    Sleep(5);
  }
  EXPECT_EQ(WaitForSingleObject(shake.ready, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(PostThreadMessage(id, WM_QUIT, 3, 0));
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 3u);
  // The queue ended with the thread.
  EXPECT_FALSE(PostThreadMessage(id, WM_TEST, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  CloseHandle(thread);
}

TEST(Quit, PostQuitMessageEndsGetMessageAfterThePostedMessages) {
  // A thread of its own keeps the quit state out of the queue of the thread that runs the other
  // tests.
  std::thread worker([] {
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // a thread's queue comes with its first look
    PostThreadMessage(GetCurrentThreadId(), WM_TEST, 1, 0);
    // The quit takes no place in line: message 2, posted after it, is still delivered first. So
    // got holds 1 and 2, and then GetMessage returns FALSE with the code 9.
    PostQuitMessage(9);
    PostThreadMessage(GetCurrentThreadId(), WM_TEST, 2, 0);
    std::vector<WPARAM> got;
    BOOL result;
    while ((result = GetMessage(&msg, nullptr, 0, 0)) > 0) got.push_back(msg.wParam);
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 9u);
    EXPECT_EQ(got, (std::vector<WPARAM>{1, 2}));
  });
  worker.join();
}

TEST(Quit, WmQuitIsReturnedWhateverTheFilter) {
  std::thread worker([] {
    PostQuitMessage(0);
    MSG msg;
    // The range WM_TIMER to WM_TIMER does not include WM_QUIT, yet the quit must come through;
    // with no timer set, a filtered quit would leave this call blocked.
    EXPECT_EQ(GetMessage(&msg, nullptr, WM_TIMER, WM_TIMER), FALSE);
  });
  worker.join();
}

TEST(Quit, GetMessageBlocksUntilAnotherThreadPosts) {
  std::atomic<DWORD> id{0};
  std::atomic<pid_t> kernel_id{0};
  std::atomic<int> got{0};
  std::thread worker([&] {
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    kernel_id = testsupport::KernelThreadId();
    // Published after kernel_id, which the main thread reads as soon as it sees a non-zero id.
    id = GetCurrentThreadId();
    while (GetMessage(&msg, nullptr, 0, 0) > 0) ++got;
  });
  while (id == 0) std::this_thread::yield();
  EXPECT_TRUE(testsupport::WaitUntilAsleep(kernel_id));
  EXPECT_EQ(got, 0);
  PostThreadMessage(id, WM_TEST, 0, 0);
  // Queued behind WM_TEST, it ends the worker's loop without being counted, so got is exactly 1
  // after the join.
  PostThreadMessage(id, WM_QUIT, 0, 0);
  worker.join();
  EXPECT_EQ(got, 1);
}

TEST(MsgWait, InputPostedBeforeTheWaitButAfterTheLastLookCounts) {
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  DWORD me = GetCurrentThreadId();
  // Joined before the wait begins, so the message is already queued and nothing further will
  // arrive to wake the thread. The wait has to notice by itself that the message came after the
  // last look.
  std::thread([me] { PostThreadMessage(me, WM_TEST, 0, 0); }).join();
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0);
  EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MsgWait, ReportsAnEventOrNewInputOrTheTimeOut) {
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  // With one handle, WAIT_OBJECT_0 stands for the event and WAIT_OBJECT_0 + 1 for new input.
  // Neither has happened yet, so this wait runs out.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_ALLINPUT), WAIT_TIMEOUT);

  DWORD me = GetCurrentThreadId();
  pid_t my_kernel_id = testsupport::KernelThreadId();
  std::thread poster([&] {
    testsupport::WaitUntilAsleep(my_kernel_id);  // in the wait below
    PostThreadMessage(me, WM_TEST, 0, 0);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  poster.join();
  // Not looked at yet: still new.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  // A look makes it old, though it stays in the queue.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_ALLINPUT), WAIT_TIMEOUT);
  // MWMO_INPUTAVAILABLE also counts input that was already looked at, so the same queue that just
  // timed out now ends the wait.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE),
            WAIT_OBJECT_0 + 1);
  // Empties the queue so that the event alone can end the next wait.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

  SetEvent(event);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0);
  CloseHandle(event);
}

}  // namespace

namespace {

constexpr UINT WM_STOP = 0x903C;

unsigned __stdcall HungLoop(void* argument) {
  auto* window = static_cast<std::atomic<HWND>*>(argument);
  // RecorderProc accepts a null Recorder: it records nothing and passes messages to DefWindowProc.
  wintest::Recorder* none = nullptr;
  *window = wintest::MakeWindow(none);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_STOP) Sleep(INFINITE);  // hangs instead of stopping
  }
  return 0;
}

TEST(Terminate, ATerminatedThreadLosesItsQueueAndWindows) {
  auto& window = *new std::atomic<HWND>{nullptr};  // the parked thread keeps it for good
  unsigned id = 0;
  auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, HungLoop, &window, 0, &id));
  while (!window) Sleep(1);
  ASSERT_TRUE(PostThreadMessage(id, WM_STOP, 0, 0));
  EXPECT_EQ(WaitForSingleObject(thread, 100), WAIT_TIMEOUT);  // the stopper's wait runs out
  ASSERT_TRUE(TerminateThread(thread, 0));
  // Termination may still be under way when TerminateThread returns, so the checks on the window
  // and queue come after the thread handle is signalled.
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(PostThreadMessage(id, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  CloseHandle(thread);
}

}  // namespace

namespace {

// The proxy connector's loop: take every message, then wait for new input.
// A message posted between the look and the wait must end the wait; before
// the fix it could sit unseen until the wait's time-out.
TEST(MsgWait, AMessagePostedJustAfterTheLookEndsTheWait) {
  constexpr int kRounds = 400;
  std::atomic<DWORD> owner_id{0};
  std::atomic<int> acked{0};
  int missed = 0;
  std::thread owner([&] {
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    owner_id = GetCurrentThreadId();
    int seen = 0;
    while (seen < kRounds) {
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ++seen;
        // The poster spins on this count and posts again as soon as it rises, which aims the next
        // post at the gap between the final empty look and the wait below.
        acked = seen;
      }
      // After the last message nothing more is posted, so another wait would run its full two
      // seconds.
      if (seen == kRounds) break;
      // A time-out alone could mean that the poster was slow; it counts as missed only if a
      // message is there as well. The look leaves that message queued, so the outer loop still
      // takes it and the rounds go on.
      if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 2000, QS_ALLINPUT) == WAIT_TIMEOUT &&
          PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        ++missed;  // timed out with a message waiting: its post woke nobody
      }
    }
  });
  while (!owner_id) Sleep(1);
  for (int i = 0; i < kRounds; ++i) {
    PostThreadMessage(owner_id, WM_TEST, WPARAM(i), 0);
    // Message i is acknowledged once acked exceeds i: after message 0 this spins until acked is 1.
    // At most one message is outstanding at a time.
    while (acked.load() <= i) {
      // spin: post the next one the moment the owner has looked
    }
  }
  owner.join();
  EXPECT_EQ(missed, 0);
}

}  // namespace

namespace {

// The thread a late poster posts to.
DWORD g_late_target = 0;

// Posts from its destructor, which runs among the thread's last.
struct PostAtThreadEnd {
  ~PostAtThreadEnd() { PostThreadMessage(g_late_target, WM_TEST + 1, 2, 0); }
};

TEST(PostedMessages, APostFromAThreadsLastDestructorsStillArrives) {
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread's queue exists
  g_late_target = GetCurrentThreadId();
  std::thread poster([] {
    thread_local PostAtThreadEnd late;  // made before the poster's queue cache, so gone after it
    (void)late;
    // This post carries 1 and the destructor's carries 2, so the result shows both that the late
    // post arrived and that it came second.
    PostThreadMessage(g_late_target, WM_TEST + 1, 1, 0);
    // Then a post to a thread that ends: the cache keeps the last hold on its queue.
    std::promise<DWORD> ready;
    std::promise<void> go;
    std::thread brief([&] {
      MSG m;
      PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
      ready.set_value(GetCurrentThreadId());
      go.get_future().wait();
    });
    // The brief thread has made its queue before it sets ready, so it can take this post. It then
    // ends without retrieving it.
    PostThreadMessage(ready.get_future().get(), WM_TEST + 1, 0, 0);
    go.set_value();
    brief.join();
  });
  // A thread's thread_local objects are destroyed before join returns, so both posts have been
  // made by the time the queue is read.
  poster.join();
  std::vector<WPARAM> got;
  while (PeekMessage(&msg, nullptr, WM_TEST + 1, WM_TEST + 1, PM_REMOVE)) got.push_back(msg.wParam);
  EXPECT_EQ(got, (std::vector<WPARAM>{1, 2}));
}

}  // namespace
