// SendMessage across threads, SendMessageTimeout, ReplyMessage and
// MsgWaitForMultipleObjects.
#include <algorithm>
#include <vector>

#include "platform/core/time.h"
#include "platform/win/internal.h"

namespace win::detail {
namespace {

// Sends a message to a window's procedure and waits for its result, and lets a thread wait for
// handles and queue input together. A window of the calling thread is called directly, one the
// router knows goes to it, and any other send is queued as a SentMessage that the owner completes
// through HandleIncomingSends or ReplyMessage. The waits here share one pattern: arm the queue,
// look again at the state, sleep, disarm. The second look matters because an unarmed queue only
// records bits and is not signalled.
enum class SendOutcome { kHandled, kNoWindow, kTimedOut, kHung };

// Sends and waits; on the window's own thread a direct call.
SendOutcome Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT flags,
                 DWORD timeout_ms, LRESULT* result) {
  // Shared ownership keeps the queue usable after the window table's lock is dropped, even if the
  // owning thread ends meanwhile.
  std::shared_ptr<MessageQueue> target;
  DWORD owner = 0;
  {
    std::shared_lock<std::shared_mutex> lock(Windows().mutex);
    if (Window* w = FindLocked(window)) {
      target = w->queue;
      owner = w->thread_id;
    }
  }
  if (!target) {
    ForeignWindowRouter* router = Router();
    if (router && router->IsWindow(window)) {
      // The hang and block flags are not passed on, and a false return from the router is reported
      // as a time-out.
      return router->Send(window, message, wparam, lparam, timeout_ms, result)
                 ? SendOutcome::kHandled
                 : SendOutcome::kTimedOut;
    }
    return SendOutcome::kNoWindow;
  }
  if (owner == GetCurrentThreadId()) {
    *result = CallProc(window, message, wparam, lparam);
    return SendOutcome::kHandled;
  }

  auto me = CurrentQueueShared();
  // Shared between sender and owner: after a time-out the owner can still complete it without
  // touching the sender's stack.
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = window;
  sent->message = message;
  sent->wparam = wparam;
  sent->lparam = lparam;
  sent->sender = me;
  bool signal;
  {
    std::lock_guard<AdaptiveMutex> lock(target->mutex);
    // EndQueue clears alive and takes the incoming sends under this same mutex, so a send is
    // either refused here or later released with 0.
    if (!target->alive) return SendOutcome::kNoWindow;
    // An armed owner is waiting for messages, so an old last_look does not count as hung.
    if ((flags & SMTO_ABORTIFHUNG) && !target->armed &&
        GetTickCount64() - target->last_look.load(std::memory_order_relaxed) > kHungAfterMs) {
      return SendOutcome::kHung;
    }
    target->incoming.push_back(sent);
    target->urgent_pending.store(true, std::memory_order_release);
    signal = NeedSignalLocked(*target, QS_SENDMESSAGE);
  }
  if (signal) SignalWake(*target, QS_SENDMESSAGE);

  const bool block = (flags & SMTO_BLOCK) != 0;
  // With a time-out of 200 at tick 1000 the deadline is 1200, and a pass at tick 1150 sleeps at
  // most 50. The all-ones value means no deadline.
  const ULONGLONG deadline = timeout_ms == INFINITE ? ~0ull : GetTickCount64() + timeout_ms;
  for (;;) {
    if (sent->done.load(std::memory_order_acquire)) break;
    // Answers sends to this thread while it waits; otherwise two threads sending to each other
    // would both wait for good.
    if (!block) HandleIncomingSends(*me);
    ArmTicket ticket = Arm(*me, QS_SMRESULT | (block ? 0 : QS_SENDMESSAGE));
    // A reply that came before the arming raised no wake-up, so sleeping without this second look
    // could miss it.
    if (sent->done.load(std::memory_order_acquire)) break;
    {
      std::lock_guard<AdaptiveMutex> lock(me->mutex);
      if (!block && !me->incoming.empty()) continue;
    }
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) {
      Disarm(*me);
      return SendOutcome::kTimedOut;  // the owner may still handle it later
    }
    WaitWake(*me, ticket, deadline == ~0ull ? INFINITE : DWORD(deadline - now));
  }
  // Disarming also advances the arming count, so an outer wait whose handler made this send finds
  // its ticket stale.
  Disarm(*me);
  *result = sent->result;
  return SendOutcome::kHandled;
}

}  // namespace
}  // namespace win::detail

using namespace win;
using namespace win::detail;

LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  // With no deadline and no hang flag, kTimedOut can only come from the router; the result is then
  // returned without setting an error.
  if (Send(window, message, wparam, lparam, SMTO_NORMAL, INFINITE, &result) ==
      SendOutcome::kNoWindow) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return result;
}

LRESULT SendMessageTimeout(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT flags,
                           UINT timeout_ms, PDWORD_PTR result) {
  LRESULT value = 0;
  // A time-out that is not wanted while the owner answers is still bounded
  // by the hang test.
  DWORD wait = (flags & SMTO_NOTIMEOUTIFNOTHUNG) ? INFINITE : timeout_ms;
  switch (Send(window, message, wparam, lparam, flags, wait, &value)) {
    case SendOutcome::kHandled:
      if (result) *result = DWORD_PTR(value);
      return 1;
    case SendOutcome::kNoWindow:
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    case SendOutcome::kTimedOut:
    case SendOutcome::kHung:
      SetLastError(ERROR_TIMEOUT);
      return 0;
  }
  return 0;
}

// HandleIncomingSends fills handling, so a direct same-thread call does not count by itself.
BOOL InSendMessage() { return CurrentQueue().handling.empty() ? FALSE : TRUE; }

BOOL ReplyMessage(LRESULT result) {
  MessageQueue& q = CurrentQueue();
  if (q.handling.empty()) return FALSE;
  // Sends can nest, and the last entry is the innermost one being handled.
  SentMessage* sent = q.handling.back();
  if (sent->done.load(std::memory_order_acquire)) return FALSE;
  // Releases the sender while the handler runs on; CompleteSend later ignores the handler's own
  // return value because done is set.
  CompleteSend(*sent, result);
  return TRUE;
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wake_mask, DWORD flags) {
  // One wait slot is kept for the queue's wake object.
  if (count > MAXIMUM_WAIT_OBJECTS - 1 || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Keeps the objects alive through the wait, as the other vector holds bare pointers.
  std::vector<std::shared_ptr<plat::KernelObject>> held;
  std::vector<plat::KernelObject*> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = plat::ReferenceHandle(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(object.get());
    held.push_back(std::move(object));
  }
  MessageQueue& q = CurrentQueue();
  // Placed last so its index equals count: with two handles, results 0 and 1 are the handles and 2
  // is input.
  objects.push_back(q.wake.get());
  const bool wait_all = (flags & MWMO_WAITALL) != 0;
  const ULONGLONG deadline = milliseconds == INFINITE ? ~0ull : GetTickCount64() + milliseconds;
  // The first look (or the look after a handler's own wait made the arming
  // stale) takes any waiting input with MWMO_INPUTAVAILABLE.
  bool look_for_waiting = (flags & MWMO_INPUTAVAILABLE) != 0;
  for (;;) {
    DWORD pump_ms = RunPump(q.thread_id);
    if (!wait_all) {
      // Input that came since the thread last looked at its queue counts,
      // even if it came before this call.
      std::lock_guard<AdaptiveMutex> lock(q.mutex);
      if (q.new_bits & wake_mask) return WAIT_OBJECT_0 + count;
    }
    ArmTicket ticket = Arm(q, wake_mask);
    if (!wait_all) {
      // Input posted between the look above and the arming set its bit
      // without signalling: look once more now that every post signals.
      std::unique_lock<AdaptiveMutex> lock(q.mutex);
      if (q.new_bits & wake_mask) {
        // Disarm takes the same mutex, so it must be released first.
        lock.unlock();
        Disarm(q);
        return WAIT_OBJECT_0 + count;
      }
    }
    if (look_for_waiting) {
      MSG probe;
      std::unique_lock<AdaptiveMutex> lock(q.mutex);
      bool waiting = !q.taken.empty() || !q.posted.empty() || !q.incoming.empty() || q.quit;
      lock.unlock();
      if (waiting || (!wait_all && PeekMessage(&probe, nullptr, 0, 0, PM_NOREMOVE))) {
        Disarm(q);
        return WAIT_OBJECT_0 + count;
      }
      if (!StillArmed(q, ticket)) continue;  // the peek ran a handler that waited
      look_for_waiting = false;
    }
    DWORD timer_ms;
    {
      std::lock_guard<AdaptiveMutex> lock(q.mutex);
      timer_ms = (wake_mask & QS_TIMER) ? MsUntilNextTimerLocked(q) : INFINITE;
    }
    if (timer_ms == 0 && !wait_all) {
      Disarm(q);
      return WAIT_OBJECT_0 + count;
    }
    ULONGLONG now = GetTickCount64();
    DWORD left = deadline == ~0ull ? INFINITE : DWORD(deadline > now ? deadline - now : 0);
    // With 500 ms left, a pump due in 16 and a timer in 40, the step is 16; that time-out only
    // starts another pass. WAIT_TIMEOUT is returned when the step was all the time left.
    DWORD step = std::min({left, pump_ms, timer_ms});
    DWORD result = plat::WaitForObjects(objects, wait_all, step);
    Disarm(q);
    if (result != WAIT_TIMEOUT) return result;
    if (step == left) return WAIT_TIMEOUT;
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                                DWORD milliseconds, DWORD wake_mask) {
  return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wake_mask,
                                     wait_all ? MWMO_WAITALL : 0);
}
