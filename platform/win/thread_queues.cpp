// One message queue per thread: made on first use, removed when the thread
// ends (its windows go with it, and senders still waiting on it are
// released with 0).
#include <mutex>
#include <unordered_map>

#include "platform/core/thread_exit.h"
#include "platform/core/time.h"
#include "platform/win/internal.h"

namespace win::detail {
namespace {

struct QueueTable {
  std::mutex mutex;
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

void EndThreadQueue() {
  std::shared_ptr<MessageQueue> q = std::move(t_owner.queue);
  if (!q) return;
  DropThreadWindows(q->thread_id);
  {
    std::lock_guard<std::mutex> lock(Queues().mutex);
    Queues().queues.erase(q->thread_id);
  }
  std::deque<std::shared_ptr<SentMessage>> orphans;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->alive = false;
    q->posted.clear();
    q->timers.clear();
    orphans.swap(q->incoming);
  }
  for (auto& sent : orphans) CompleteSend(*sent, 0);
}

void RegisterExitHookOnce() {
  static std::once_flag once;
  std::call_once(once, [] { plat::AddThreadExitHook(EndThreadQueue); });
}

}  // namespace

MessageQueue& CurrentQueue() { return *CurrentQueueShared(); }

std::shared_ptr<MessageQueue> CurrentQueueShared() {
  if (t_owner.queue) return t_owner.queue;
  RegisterExitHookOnce();
  auto q = std::make_shared<MessageQueue>(GetCurrentThreadId());
  q->last_look = GetTickCount64();
  {
    std::lock_guard<std::mutex> lock(Queues().mutex);
    Queues().queues[q->thread_id] = q;
  }
  t_owner.queue = q;
  return q;
}

std::shared_ptr<MessageQueue> FindQueue(DWORD thread_id) {
  std::lock_guard<std::mutex> lock(Queues().mutex);
  auto it = Queues().queues.find(thread_id);
  return it == Queues().queues.end() ? nullptr : it->second;
}

bool NeedSignalLocked(MessageQueue& q, DWORD kind) {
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
    std::lock_guard<std::mutex> lock(q.mutex);
    need = NeedSignalLocked(q, kind);
  }
  if (need) SignalWake(q, kind);
}

void Arm(MessageQueue& q, DWORD mask) {
  // Clear first, then arm: a signal can only come after the arming, and the
  // caller looks at the queue after this returns.
  q.wake->ChangeState([&] {
    q.wake->bits = 0;
    q.wake->mask = mask;
  });
  std::lock_guard<std::mutex> lock(q.mutex);
  q.armed = true;
  q.signaled_bits = 0;
  q.last_look = GetTickCount64();
}

bool WaitWake(MessageQueue& q, DWORD timeout_ms) {
  plat::KernelObject* object = q.wake.get();
  bool woken = plat::WaitForObjects({&object, 1}, false, timeout_ms) == WAIT_OBJECT_0;
  std::lock_guard<std::mutex> lock(q.mutex);
  q.armed = false;
  q.last_look = GetTickCount64();
  return woken;
}

bool PostToQueueLocked(MessageQueue& q, const MSG& msg, bool* signal) {
  if (!q.alive) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  if (q.posted.size() >= kPostLimit) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  q.posted.push_back(msg);
  *signal = NeedSignalLocked(q, QS_POSTMESSAGE);
  return true;
}

void CompleteSend(SentMessage& sent, LRESULT result) {
  if (sent.done.load(std::memory_order_acquire)) return;  // replied early
  sent.result = result;
  sent.done.store(true, std::memory_order_release);
  if (sent.sender) Signal(*sent.sender, QS_SMRESULT);
}

bool HandleIncomingSends(MessageQueue& q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard<std::mutex> lock(q.mutex);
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
