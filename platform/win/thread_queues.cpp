// One message queue per thread: made on first use, removed when the thread
// ends (its windows go with it, and senders still waiting on it are
// released with 0).
#include <algorithm>
#include <mutex>
#include <ctime>
#include <unordered_map>

#include "platform/core/thread_exit.h"
#include "platform/core/time.h"
#include "platform/win/internal.h"

namespace win::detail {
namespace {

struct QueueTable {
  std::shared_mutex mutex;
  std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues;
};

QueueTable& Queues() {
  static QueueTable* table = new QueueTable;  // outlives threads still running at exit
  return *table;
}

void EndThreadQueue();

// Ends the queue when a thread that was not started by this layer ends.
struct QueueOwner {
  std::shared_ptr<MessageQueue> queue;
  ~QueueOwner() {
    if (queue) EndThreadQueue();
  }
};

thread_local QueueOwner t_owner;

// Ends a queue: its windows go, posts and sends to it fail from now on,
// and senders still waiting on it are released with 0.
void EndQueue(const std::shared_ptr<MessageQueue>& q) {
  DropThreadWindows(q->thread_id);
  {
    std::unique_lock<std::shared_mutex> lock(Queues().mutex);
    auto it = Queues().queues.find(q->thread_id);
    if (it != Queues().queues.end() && it->second == q) Queues().queues.erase(it);
  }
  std::deque<std::shared_ptr<SentMessage>> orphans;
  {
    std::lock_guard<AdaptiveMutex> lock(q->mutex);
    q->alive = false;
    q->posted.clear();
    q->timers.clear();
    orphans.swap(q->incoming);
  }
  for (auto& sent : orphans) CompleteSend(*sent, 0);
}

void EndThreadQueue() {
  std::shared_ptr<MessageQueue> q = std::move(t_owner.queue);
  if (!q) return;
  EndQueue(q);
  q->taken.clear();  // this is the owner thread
}

// TerminateThread, on the terminating thread: the stopped thread will not
// touch its queue again.
void EndTerminatedQueue(DWORD thread_id) {
  if (auto q = FindQueue(thread_id)) EndQueue(q);
}

void RegisterExitHookOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::AddThreadExitHook(EndThreadQueue);
    plat::AddThreadTerminateHook(EndTerminatedQueue);
  });
}

}  // namespace

ULONGLONG CoarseTicks() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return ULONGLONG(ts.tv_sec) * 1000u + ULONGLONG(ts.tv_nsec) / 1000000u;
}

MessageQueue& CurrentQueue() {
  if (t_owner.queue) return *t_owner.queue;  // no reference-count traffic on the hot path
  return *CurrentQueueShared();
}

std::shared_ptr<MessageQueue> CurrentQueueShared() {
  if (t_owner.queue) return t_owner.queue;
  RegisterExitHookOnce();
  auto q = std::make_shared<MessageQueue>(GetCurrentThreadId());
  q->last_look = GetTickCount64();
  {
    std::unique_lock<std::shared_mutex> lock(Queues().mutex);
    Queues().queues[q->thread_id] = q;
  }
  t_owner.queue = q;
  return q;
}

std::shared_ptr<MessageQueue> FindQueue(DWORD thread_id) {
  std::shared_lock<std::shared_mutex> lock(Queues().mutex);
  auto it = Queues().queues.find(thread_id);
  return it == Queues().queues.end() ? nullptr : it->second;
}

bool NeedSignalLocked(MessageQueue& q, DWORD kind) {
  q.new_bits |= kind;
  if (!q.armed || (q.signaled_bits & kind) == kind) return false;
  q.signaled_bits |= kind;
  return true;
}

void SignalWake(MessageQueue& q, DWORD kind) {
  q.wake->ChangeState([&] { q.wake->bits |= kind; });
}

void Signal(MessageQueue& q, DWORD kind) {
  bool need;
  {
    std::lock_guard<AdaptiveMutex> lock(q.mutex);
    need = NeedSignalLocked(q, kind);
  }
  if (need) SignalWake(q, kind);
}

ArmTicket Arm(MessageQueue& q, DWORD mask) {
  // Clear first, then arm: a signal can only come after the arming, and the
  // caller looks at the queue after this returns.
  q.wake->ChangeState([&] {
    q.wake->bits = 0;
    q.wake->mask = mask;
  });
  std::lock_guard<AdaptiveMutex> lock(q.mutex);
  q.armed = true;
  q.signaled_bits = 0;
  q.last_look.store(GetTickCount64(), std::memory_order_relaxed);
  return ++q.arming;
}

bool StillArmed(const MessageQueue& q, ArmTicket ticket) { return q.arming == ticket; }

void Disarm(MessageQueue& q) {
  std::lock_guard<AdaptiveMutex> lock(q.mutex);
  q.armed = false;
  ++q.arming;
}

bool WaitWake(MessageQueue& q, ArmTicket ticket, DWORD timeout_ms) {
  if (!StillArmed(q, ticket)) return false;
  plat::KernelObject* object = q.wake.get();
  bool woken = plat::WaitForObjects({&object, 1}, false, timeout_ms) == WAIT_OBJECT_0;
  q.last_look.store(GetTickCount64(), std::memory_order_relaxed);
  Disarm(q);
  return woken;
}

bool PostToQueueLocked(MessageQueue& q, const MSG& msg, bool* signal) {
  if (!q.alive) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  // `taken_at_collect` only overstates what the owner still holds, so the
  // limit is never passed.
  if (q.posted.size() + q.taken_at_collect >= kPostLimit) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  q.posted.push_back(msg);
  if (!q.posts_pending.load(std::memory_order_relaxed)) {
    q.posts_pending.store(true, std::memory_order_release);
  }
  *signal = NeedSignalLocked(q, QS_POSTMESSAGE);
  return true;
}

void CompleteSend(SentMessage& sent, LRESULT result) {
  if (sent.done.load(std::memory_order_acquire)) return;  // replied early
  sent.result = result;
  sent.done.store(true, std::memory_order_release);
  if (sent.sender) Signal(*sent.sender, QS_SMRESULT);
}

void CollectLocked(MessageQueue& q) {
  if (q.taken.empty()) {
    std::swap(q.taken, q.posted);  // the usual case: nothing left over
  } else {
    q.taken.insert(q.taken.end(), q.posted.begin(), q.posted.end());
    q.posted.clear();
  }
  if (!q.purged.empty()) {
    std::erase_if(q.taken, [&](const MSG& m) {
      return m.hwnd && std::find(q.purged.begin(), q.purged.end(), m.hwnd) != q.purged.end();
    });
    q.purged.clear();
  }
  q.taken_at_collect = q.taken.size();
  q.new_bits = 0;  // the owner has now seen all that was posted
  q.posts_pending.store(false, std::memory_order_relaxed);
  q.urgent_pending.store(!q.incoming.empty(), std::memory_order_relaxed);
}

bool HandleIncomingSends(MessageQueue& q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard<AdaptiveMutex> lock(q.mutex);
      if (q.incoming.empty()) return any;
      sent = std::move(q.incoming.front());
      q.incoming.pop_front();
    }
    any = true;
    q.handling.push_back(sent.get());
    LRESULT result = IsWindow(sent->hwnd) ? CallProc(sent->hwnd, sent->message, sent->wparam,
                                                     sent->lparam)
                                          : 0;
    q.handling.pop_back();
    CompleteSend(*sent, result);
  }
}

}  // namespace win::detail
