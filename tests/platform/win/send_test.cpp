/*
 * Checks messages sent between threads: where the handler runs, how its result gets back, and how
 * a send ends when the receiver is slow or gone. Recorder windows answer private messages with
 * known numbers, so a lost or mixed-up reply shows in the result. A sender blocked on a reply
 * still handles messages sent to it, and the tests with mutual and nested sends depend on that.
 * Other tests run one wait inside another on the same queue, then post once the outer wait has
 * looked or gone to sleep; their state is held by a shared_ptr, so a stuck thread can be left
 * behind.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/win/extension.h"
#include "recorder.h"
#include "support/thread_state.h"

namespace {

using wintest::MakeWindow;
using wintest::Recorder;
using wintest::WindowThread;

constexpr UINT WM_ASK = WM_USER + 10;
constexpr UINT WM_ASK_BACK = WM_USER + 11;

TEST(SendMessage, SameThreadIsADirectCall) {
  Recorder recorder;
  recorder.handler = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
    if (m != WM_ASK) return false;
    *r = LRESULT(w * 2);
    return true;
  };
  HWND window = MakeWindow(&recorder);
  EXPECT_EQ(SendMessage(window, WM_ASK, 21, 0), 42);
  EXPECT_FALSE(InSendMessage());
  DestroyWindow(window);
  // A handler could also answer 0, so the last error is what shows that the window was gone.
  EXPECT_EQ(SendMessage(window, WM_ASK, 21, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(SendMessage, OtherThreadHandlesItOnItsOwnThreadAndReturnsTheResult) {
  Recorder recorder;
  std::atomic<BOOL> in_send{FALSE};
  recorder.handler = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
    if (m != WM_ASK) return false;
    // Read inside the handler, on the owner's thread, because the answer is about the message
    // being handled there; the test's thread checks the stored value afterwards.
    in_send = InSendMessage();
    *r = LRESULT(w + l);
    return true;
  };
  WindowThread owner(&recorder);
  EXPECT_EQ(SendMessage(owner.window(), WM_ASK, 40, 2), 42);
  EXPECT_TRUE(in_send);
  // The owner's loop is still running and records under this mutex, so reading seen needs the
  // lock.
  std::lock_guard<std::mutex> lock(recorder.mutex);
  EXPECT_EQ(recorder.seen.back().thread, owner.id());
}

TEST(SendMessage, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  Recorder a_recorder, b_recorder;
  // Builds a handler that replies base + w. Different bases make the totals show whose window
  // answered.
  auto answer = [](UINT base) {
    return [base](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
      if (m != WM_ASK) return false;
      *r = LRESULT(base + w);
      return true;
    };
  };
  a_recorder.handler = answer(1000);
  b_recorder.handler = answer(2000);
  std::atomic<HWND> a_window{nullptr}, b_window{nullptr};
  // One counter serves two meeting points. At 2 both windows exist and sending may start; both
  // sides add one more when their sends are done, so at 4 neither window is needed and each side
  // may destroy its own.
  std::atomic<int> at_barrier{0};
  LRESULT a_got = 0, b_got = 0;
  auto run = [&](Recorder* mine, std::atomic<HWND>* my_window, std::atomic<HWND>* their_window,
                 LRESULT* got) {
    *my_window = MakeWindow(mine);
    ++at_barrier;
    while (at_barrier < 2 || !*their_window) std::this_thread::yield();
    for (int i = 0; i < 200; ++i) *got += SendMessage(*their_window, WM_ASK, 1, 0);
    // Stay responsive until the other side is done too.
    ++at_barrier;
    wintest::PumpUntil([&] { return at_barrier >= 4; });
    DestroyWindow(*my_window);
  };
  std::thread a(run, &a_recorder, &a_window, &b_window, &a_got);
  std::thread b(run, &b_recorder, &b_window, &a_window, &b_got);
  a.join();
  b.join();
  // The first thread sends w = 1 to the second window, whose base is 2000, so it gets 2001 from
  // each of its 200 sends.
  EXPECT_EQ(a_got, 200 * 2001);
  EXPECT_EQ(b_got, 200 * 1001);
}

TEST(SendMessage, AHandlerMaySendBackToItsBlockedSender) {
  Recorder mine, theirs;
  mine.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_ASK_BACK) return false;
    *r = 5;
    return true;
  };
  HWND my_window = MakeWindow(&mine);
  // Runs on the owner's thread while the test's thread is blocked in SendMessage. That blocked
  // thread must serve the send back: it answers 5, and the outer reply becomes 10 * 5 = 50.
  theirs.handler = [my_window](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_ASK) return false;
    *r = 10 * SendMessage(my_window, WM_ASK_BACK, 0, 0);  // back to the blocked sender
    return true;
  };
  {
    // The block joins the owner thread before the count is read and my_window is destroyed.
    WindowThread owner(&theirs);
    EXPECT_EQ(SendMessage(owner.window(), WM_ASK, 0, 0), 50);
  }
  EXPECT_EQ(mine.Count(WM_ASK_BACK), 1u);
  DestroyWindow(my_window);
}

// Signals once its thread has looked at its queue (and found nothing) after
// `armed` was set.
class EmptyLookSignal : public win::MessageSource {
 public:
  // Members are initialised before this body runs, so looked is ready by the time another thread
  // can call Take.
  EmptyLookSignal() { win::AddMessageSource(this); }
  // Unregisters first, so a later look cannot reach the event after it is closed.
  ~EmptyLookSignal() override {
    win::RemoveMessageSource(this);
    CloseHandle(looked);
  }
  bool Take(win::MessageBand, DWORD thread_id, const win::MessageFilter&, bool, MSG&) override {
    // Being asked is itself the signal. Take has nothing to offer, and its false lets the look
    // carry on; the event is manual-reset, so further looks leave it set.
    if (thread_id == watched && armed) SetEvent(looked);
    return false;
  }
  std::atomic<DWORD> watched{0};
  std::atomic<bool> armed{false};
  HANDLE looked = CreateEvent(nullptr, TRUE, FALSE, nullptr);
};

// The owner handles a sent message inside WaitMessage, and its handler waits
// on the same queue (a send back to the sender). WaitMessage must still wake
// for what the sender posts once the owner has looked and gone to sleep.
TEST(SendMessage, AWaitThatRanANestedWaitStillWakesForLaterInput) {
  constexpr UINT WM_WAKE = WM_USER + 12;
  struct Shared {
    Recorder mine, theirs;
    EmptyLookSignal look;
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE woke = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> their_window{nullptr};
    ~Shared() {
      CloseHandle(ready);
      CloseHandle(woke);
    }
  };
  auto shared = std::make_shared<Shared>();
  shared->mine.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_ASK_BACK) return false;
    *r = 5;
    return true;
  };
  HWND my_window = MakeWindow(&shared->mine);
  shared->theirs.handler = [my_window, look = &shared->look](HWND, UINT m, WPARAM, LPARAM,
                                                             LRESULT* r) {
    if (m != WM_ASK) return false;
    *r = 10 * SendMessage(my_window, WM_ASK_BACK, 0, 0);
    // Set after the nested send has returned, so looks made during that inner wait do not count.
    // The signal comes from a later look, when the outer WaitMessage is about to sleep.
    look->armed = true;
    return true;
  };
  std::thread owner([shared] {
    shared->their_window = MakeWindow(&shared->theirs);
    shared->look.watched = GetCurrentThreadId();
    SetEvent(shared->ready);
    // Busy until the send is queued; this wait does not handle it.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE);
    WaitMessage();  // handles the send, then waits for the post
    SetEvent(shared->woke);
    DestroyWindow(shared->their_window);
  });
  ASSERT_EQ(WaitForSingleObject(shared->ready, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(SendMessage(shared->their_window, WM_ASK, 0, 0), 50);
  // Posting before this point could let the owner find the message by looking. After it, the owner
  // has looked without finding the post, so WaitMessage depends on being woken.
  ASSERT_EQ(WaitForSingleObject(shared->look.looked, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(PostMessage(shared->their_window, WM_WAKE, 0, 0));
  bool woke = WaitForSingleObject(shared->woke, 10000) == WAIT_OBJECT_0;
  EXPECT_TRUE(woke) << "WaitMessage slept through a post";
  if (woke) {
    owner.join();
  } else {
    owner.detach();  // stuck for good; `shared` stays alive with it
  }
  DestroyWindow(my_window);
}

// A message source whose first two looks on one thread wait on that
// thread's queue themselves (a send to another thread), as a layer that
// asks another thread something while taking input would.
class WaitingSource : public win::MessageSource {
 public:
  explicit WaitingSource(HWND ask) : ask_(ask) { win::AddMessageSource(this); }
  ~WaitingSource() override { win::RemoveMessageSource(this); }
  bool Take(win::MessageBand band, DWORD thread_id, const win::MessageFilter&, bool,
            MSG&) override {
    // The send below waits on this thread's queue and may bring another call to Take before it
    // returns. The limit of two ends that nesting, and raising waits before the send makes a
    // nested call count towards it.
    if (band == win::MessageBand::kInput && thread_id == watched && waits < 2) {
      ++waits;
      SendMessage(ask_, WM_ASK_BACK, 0, 0);
    }
    return false;
  }
  std::atomic<DWORD> watched{0};
  std::atomic<int> waits{0};

 private:
  HWND ask_;
};

// Selects the blocking call the owner thread makes; the set-up, the post and the check are the
// same for all three.
enum class OwnerWait { kGetMessage, kWaitMessage, kMsgWaitInputAvailable };

// The wait looks at its queue after arming; the look runs a wait of its
// own. The outer wait must still wake for a post that comes once it sleeps.
bool WakesAfterANestedWaitInItsLook(OwnerWait how) {
  constexpr UINT WM_WAKE = WM_USER + 13;
  struct Shared {
    Recorder mine;
    // Held by pointer because the source needs my_window, which is created after this object.
    std::unique_ptr<WaitingSource> source;
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE woke = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<pid_t> kernel_id{0};
    ~Shared() {
      CloseHandle(ready);
      CloseHandle(woke);
    }
  };
  auto shared = std::make_shared<Shared>();
  shared->mine.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    *r = 5;
    // RecorderProc uses the result only when the handler returns true, so the 5 stored for other
    // messages has no effect.
    return m == WM_ASK_BACK;
  };
  HWND my_window = MakeWindow(&shared->mine);
  shared->source = std::make_unique<WaitingSource>(my_window);
  std::thread owner([shared, how] {
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue, before anyone posts
    shared->kernel_id = testsupport::KernelThreadId();
    // Stored after the PeekMessage that makes the queue, so that first look does not use up one of
    // the two nested waits.
    shared->source->watched = GetCurrentThreadId();
    SetEvent(shared->ready);
    switch (how) {
      case OwnerWait::kGetMessage:
        GetMessage(&msg, nullptr, 0, 0);
        break;
      case OwnerWait::kWaitMessage:
        WaitMessage();
        break;
      case OwnerWait::kMsgWaitInputAvailable:
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        break;
    }
    SetEvent(shared->woke);
  });
  EXPECT_EQ(WaitForSingleObject(shared->ready, 10000), WAIT_OBJECT_0);
  // Pumping lets this thread answer the owner's nested sends. At a count of 2 both have been
  // received, so an owner found asleep afterwards is taken to be in the outer wait, and the post
  // can test its wake-up.
  EXPECT_TRUE(wintest::PumpUntil([&] { return shared->mine.Count(WM_ASK_BACK) == 2; }));
  EXPECT_TRUE(testsupport::WaitUntilAsleep(shared->kernel_id));
  EXPECT_TRUE(PostThreadMessage(shared->source->watched, WM_WAKE, 0, 0));
  bool woke = WaitForSingleObject(shared->woke, 10000) == WAIT_OBJECT_0;
  if (woke) {
    owner.join();
    // The owner has ended, so nothing there still uses the source; it is removed before the window
    // it sends to is destroyed.
    shared->source.reset();
  } else {
    owner.detach();  // stuck for good; `shared` stays alive with it
  }
  DestroyWindow(my_window);
  return woke;
}

TEST(SendMessage, EveryWaitThatLooksAfterArmingSurvivesANestedWaitInTheLook) {
  const std::pair<OwnerWait, const char*> cases[] = {
      {OwnerWait::kGetMessage, "GetMessage"},
      {OwnerWait::kWaitMessage, "WaitMessage"},
      {OwnerWait::kMsgWaitInputAvailable, "MsgWaitForMultipleObjectsEx, MWMO_INPUTAVAILABLE"},
  };
  for (auto [how, name] : cases) {
    EXPECT_TRUE(WakesAfterANestedWaitInItsLook(how)) << name << " slept through a post";
  }
}

TEST(SendMessage, TimeoutReturnsWhileTheOwnerIsBusyAndTheLateReplyIsHarmless) {
  Recorder recorder;
  recorder.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_ASK) return false;
    *r = 7;
    return true;
  };
  HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> window{nullptr};
  std::thread owner([&] {
    window = MakeWindow(&recorder);
    WaitForSingleObject(release, INFINITE);  // not looking at its queue
    // The message stayed queued after the sender gave up, so it is still delivered here. The loop
    // ends once the Recorder has counted it.
    wintest::PumpUntil([&] { return recorder.Count(WM_ASK) == 1; });
    DestroyWindow(window);
  });
  while (!window) Sleep(1);
  // The handler answers 7, so a 99 left in place shows that the call which timed out did not write
  // a result.
  DWORD_PTR result = 99;
  EXPECT_EQ(SendMessageTimeout(window, WM_ASK, 0, 0, SMTO_NORMAL, 50, &result), 0);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_EQ(result, 99u);
  SetEvent(release);
  owner.join();  // handled the abandoned message without touching this frame
  CloseHandle(release);
}

TEST(SendMessage, TimeoutSucceedsWhenTheOwnerAnswers) {
  Recorder recorder;
  recorder.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_ASK) return false;
    *r = 8;
    return true;
  };
  WindowThread owner(&recorder);
  DWORD_PTR result = 0;
  // The return value tells success from failure; the handler's answer comes back separately,
  // through result.
  EXPECT_NE(SendMessageTimeout(owner.window(), WM_ASK, 0, 0, SMTO_ABORTIFHUNG, 10000, &result), 0);
  EXPECT_EQ(result, 8u);
}

TEST(SendMessage, SenderIsReleasedWhenTheOwnerThreadEnds) {
  Recorder recorder;
  HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HWND> window{nullptr};
  std::thread owner([&] {
    window = MakeWindow(&recorder);
    WaitForSingleObject(release, INFINITE);  // ends without taking messages
  });
  while (!window) Sleep(1);
  // Taken on the sending thread, since inside the releaser the same call would give the releaser's
  // own id.
  pid_t my_kernel_id = testsupport::KernelThreadId();
  std::thread releaser([&] {
    testsupport::WaitUntilAsleep(my_kernel_id);  // blocked in the send below
    SetEvent(release);
  });
  EXPECT_EQ(SendMessage(window, WM_ASK, 0, 0), 0);
  owner.join();
  releaser.join();
  EXPECT_FALSE(IsWindow(window));
  // With nothing recorded, the 0 returned above came from the owner's end and not from a handler.
  EXPECT_EQ(recorder.Count(WM_ASK), 0u);
  CloseHandle(release);
}

TEST(SendMessage, ReplyMessageReleasesTheSenderEarly) {
  Recorder recorder;
  HANDLE proceed = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  recorder.handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_ASK) return false;
    // Hands 3 to the sender while this handler is still running; the value the handler leaves
    // afterwards is dropped.
    EXPECT_TRUE(ReplyMessage(3));
    WaitForSingleObject(proceed, 10000);  // goes on only once the sender has its answer
    *r = 4;  // too late to matter
    return true;
  };
  WindowThread owner(&recorder);
  // The handler is still waiting on proceed when this returns. If the early reply did not free the
  // sender, proceed would stay unset until the handler's ten-second wait ran out.
  EXPECT_EQ(SendMessage(owner.window(), WM_ASK, 0, 0), 3);
  SetEvent(proceed);
  CloseHandle(proceed);
}

}  // namespace
