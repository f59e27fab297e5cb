// Posted-message throughput and cross-thread post-to-handle latency of the
// window layer's queues, each beside the same hand-off done with a plain
// mutex, condition variable and deque, so the two can be compared in one
// run ("items_per_second" counts messages; latency is per round trip of two
// posts, one each way).
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/sync.h"
#include "platform/win/win.h"

namespace {

constexpr UINT WM_WORK = WM_USER + 1;
constexpr UINT WM_PONG = WM_USER + 2;
// One iteration posts this many messages and waits once at the end, so the wait for the consumer
// is spread over 1000 messages.
constexpr int kBatch = 1000;

// ---- the window layer ----

// A thread with a queue that counts WM_WORK and answers WM_PONG's sender.
struct QueueThread {
  QueueThread() {
    // Manual-reset and initially unset. The constructor waits on it, so id is already published
    // when the first caller posts, and the handle is closed only after that wait.
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    thread = std::thread([this, ready] {
      MSG msg;
      // Peeking makes the thread's message queue exist before its id is given out; a post to a
      // thread without a queue fails.
      PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
      id = GetCurrentThreadId();
      SetEvent(ready);
      // GetMessage gives 0 for WM_QUIT and -1 on error, so the test for > 0 ends the loop on both.
      while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_WORK) {
          handled.fetch_add(1, std::memory_order_release);
        } else if (msg.message == WM_PONG) {
          // wParam carries the sender's thread id, which is the address for the answer.
          PostThreadMessage(DWORD(msg.wParam), WM_PONG, 0, 0);
        }
      }
    });
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
  }
  ~QueueThread() {
    PostThreadMessage(id, WM_QUIT, 0, 0);
    thread.join();
  }
  std::thread thread;
  std::atomic<DWORD> id{0};
  std::atomic<long> handled{0};
};

void PostedThroughput(benchmark::State& state) {
  QueueThread consumer;
  // handled is never reset, so the target accumulates: 1000 after the first iteration, 3000 after
  // the third.
  long target = 0;
  for (auto _ : state) {
    // A post that fails, as on a full queue, is retried after a yield, so each of the batch's
    // messages is counted.
    for (int i = 0; i < kBatch; ++i) {
      while (!PostThreadMessage(consumer.id, WM_WORK, WPARAM(i), 0)) std::this_thread::yield();
    }
    target += kBatch;
    while (consumer.handled.load(std::memory_order_acquire) < target) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
// Much of the work runs on the consumer's thread, so rates are taken from wall time, not this
// thread's processor time.
BENCHMARK(PostedThroughput)->UseRealTime();

void PostRoundTrip(benchmark::State& state) {
  QueueThread echo;
  DWORD me = GetCurrentThreadId();
  MSG msg;
  // This thread needs a queue of its own before the echo can post back to it.
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  for (auto _ : state) {
    PostThreadMessage(echo.id, WM_PONG, me, 0);
    while (GetMessage(&msg, nullptr, 0, 0) > 0 && msg.message != WM_PONG) {
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PostRoundTrip)->UseRealTime();

// ---- the plain hand-off it is measured against ----

struct Channel {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<MSG> items;

  void Put(const MSG& msg) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      items.push_back(msg);
    }
    // Notified after the lock is released, so the woken thread need not block on the mutex.
    ready.notify_one();
  }
  MSG Take() {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers spurious wakeups and items put before the wait began.
    ready.wait(lock, [&] { return !items.empty(); });
    MSG msg = items.front();
    items.pop_front();
    return msg;
  }
};

struct PlainThread {
  explicit PlainThread(Channel* reply_to) : replies(reply_to) {
    // Started in the body, when inbox, replies and handled are all initialized, though handled is
    // declared after thread.
    thread = std::thread([this] {
      for (;;) {
        MSG msg = inbox.Take();
        if (msg.message == WM_QUIT) return;
        if (msg.message == WM_WORK) handled.fetch_add(1, std::memory_order_release);
        if (msg.message == WM_PONG) replies->Put(msg);
      }
    });
  }
  ~PlainThread() {
    MSG quit;
    quit.message = WM_QUIT;
    // The deque is first in, first out, so messages put earlier are handled before the thread
    // quits.
    inbox.Put(quit);
    thread.join();
  }
  Channel inbox;
  Channel* replies;
  std::thread thread;
  std::atomic<long> handled{0};
};

void PlainThroughput(benchmark::State& state) {
  // Null is enough here: replies is used only for WM_PONG, and this run sends WM_WORK.
  PlainThread consumer(nullptr);
  long target = 0;
  MSG msg;
  msg.message = WM_WORK;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      msg.wParam = WPARAM(i);
      consumer.inbox.Put(msg);
    }
    target += kBatch;
    while (consumer.handled.load(std::memory_order_acquire) < target) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(PlainThroughput)->UseRealTime();

void PlainRoundTrip(benchmark::State& state) {
  // Declared before echo, so it is destroyed after echo's destructor has joined the thread that
  // writes to it.
  Channel replies;
  PlainThread echo(&replies);
  MSG ping;
  ping.message = WM_PONG;
  for (auto _ : state) {
    echo.inbox.Put(ping);
    benchmark::DoNotOptimize(replies.Take());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlainRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
