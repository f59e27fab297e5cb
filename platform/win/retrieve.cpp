// Posting and retrieving: PostMessage, PostThreadMessage, PostQuitMessage,
// GetMessage, PeekMessage, WaitMessage, DispatchMessage, TranslateMessage.
#include <algorithm>

#include "platform/core/time.h"
#include "platform/win/internal.h"

namespace win::detail {
namespace {

const HWND kThreadOnly = reinterpret_cast<HWND>(intptr_t(-1));

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG msg;
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = DWORD(CoarseTicks());
  return msg;
}

// One look at the queue in Windows' order; true with *out filled.
bool TakePosted(MessageQueue& q, const MessageFilter& filter, bool remove, MSG* out) {
  auto it = std::find_if(q.taken.begin(), q.taken.end(), [&](const MSG& m) {
    return m.message == WM_QUIT || filter.Accepts(m.hwnd, m.message);
  });
  if (it == q.taken.end()) return false;
  *out = *it;
  if (remove) {
    if (it == q.taken.begin()) {
      q.taken.pop_front();
    } else {
      q.taken.erase(it);
    }
  }
  return true;
}

bool LookOnce(MessageQueue& q, const MessageFilter& filter, bool remove, MSG* out) {
  q.last_look.store(CoarseTicks(), std::memory_order_relaxed);
  while (q.urgent_pending.load(std::memory_order_acquire)) {
    bool sends;
    {
      std::lock_guard<AdaptiveMutex> lock(q.mutex);
      CollectLocked(q);
      sends = !q.incoming.empty();
    }
    if (!sends) break;
    HandleIncomingSends(q);
  }
  if (TakeStarvedTimer(q, filter, remove, out)) return true;
  if (TakePosted(q, filter, remove, out)) return true;
  if (q.posts_pending.load(std::memory_order_acquire)) {
    {
      std::lock_guard<AdaptiveMutex> lock(q.mutex);
      CollectLocked(q);
    }
    if (TakePosted(q, filter, remove, out)) return true;
  }
  if (AskSources(MessageBand::kInput, q.thread_id, filter, remove, *out)) return true;
  {
    std::lock_guard<AdaptiveMutex> lock(q.mutex);
    if (q.quit) {
      *out = MakeMessage(nullptr, WM_QUIT, WPARAM(q.quit_code), 0);
      if (remove) q.quit = false;
      return true;
    }
  }
  if (AskSources(MessageBand::kPaint, q.thread_id, filter, remove, *out)) return true;
  std::lock_guard<AdaptiveMutex> lock(q.mutex);
  if (TakeDueTimerLocked(q, filter, remove, out)) return true;
  // Looked at everything; but a message posted since the last collect has
  // not been seen, and stays new for MsgWaitForMultipleObjects.
  if (q.posted.empty() && q.incoming.empty()) q.new_bits = 0;
  return false;
}

// A short spin before going to sleep: a busy poster's next message usually
// comes within microseconds, and waking a sleeping thread costs far more.
bool SpinForArrival(MessageQueue& q) {
  for (int i = 0; i < 200; ++i) {
    if (q.posts_pending.load(std::memory_order_acquire) ||
        q.urgent_pending.load(std::memory_order_acquire)) {
      return true;
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  return false;
}

bool ValidFilter(HWND window) {
  if (!window || window == kThreadOnly) return true;
  auto w = Find(window);
  return w && w->thread_id == GetCurrentThreadId();
}

}  // namespace

// Retrieves a message; with `wait`, blocks until there is one.
bool Retrieve(MSG* out, const MessageFilter& filter, bool remove, bool wait) {
  MessageQueue& q = CurrentQueue();
  for (;;) {
    DWORD pump_ms = RunPump(q.thread_id);
    bool found = LookOnce(q, filter, remove, out);
    if (!found && wait && SpinForArrival(q)) found = LookOnce(q, filter, remove, out);
    ArmTicket ticket = 0;
    if (!found && wait) {
      // Arm, then look again, so nothing that arrives from here on is missed.
      ticket = Arm(q, QS_ALLINPUT);
      found = LookOnce(q, filter, remove, out);
      if (found) Disarm(q);
    }
    if (found) {
      if (remove) q.message_time = LONG(out->time);
      return true;
    }
    if (!wait) return false;
    DWORD timeout;
    {
      std::lock_guard<AdaptiveMutex> lock(q.mutex);
      timeout = std::min(MsUntilNextTimerLocked(q), pump_ms);
    }
    WaitWake(q, ticket, timeout);
  }
}

}  // namespace win::detail

using namespace win;
using namespace win::detail;

BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  if (!window) return PostThreadMessage(GetCurrentThreadId(), message, wparam, lparam);
  MSG msg;
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = DWORD(CoarseTicks());
  std::shared_ptr<MessageQueue> q;
  bool signal = false;
  {
    std::shared_lock<std::shared_mutex> lock(Windows().mutex);
    Window* w = FindLocked(window);
    if (w) {
      q = w->queue;
      std::lock_guard<AdaptiveMutex> queue_lock(q->mutex);
      if (!PostToQueueLocked(*q, msg, &signal)) return FALSE;
    }
  }
  if (!q) {
    if (ForeignWindowRouter* router = Router(); router && router->IsWindow(window)) {
      return router->Post(window, message, wparam, lparam) ? TRUE : FALSE;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (signal) SignalWake(*q, QS_POSTMESSAGE);
  return TRUE;
}

namespace {

// Set when this thread's cache of its last posted-to queue is destroyed;
// trivially destroyed itself, so it reads true to the thread's very end.
thread_local bool t_last_queue_gone = false;

struct LastQueue {
  DWORD id = 0;
  std::shared_ptr<MessageQueue> queue;
  ~LastQueue() { t_last_queue_gone = true; }
};

}  // namespace

BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  // The last queue this thread posted to, so a stream of posts to one thread
  // skips the lookup; a queue that has ended is looked up again (and then
  // not found, as thread ids are not reused). Once the thread's own storage
  // is gone (posts from static destructors at exit) every post looks up.
  thread_local LastQueue t_last;
  std::shared_ptr<MessageQueue> looked_up;
  std::shared_ptr<MessageQueue>* cached = t_last_queue_gone ? &looked_up : &t_last.queue;
  if (t_last_queue_gone || t_last.id != thread_id || !*cached) {
    *cached = FindQueue(thread_id);
    if (!t_last_queue_gone) t_last.id = thread_id;
  }
  MessageQueue* q = cached->get();
  MSG msg;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = DWORD(CoarseTicks());
  bool signal = false;
  bool ended = !q;
  if (q) {
    std::lock_guard<AdaptiveMutex> lock(q->mutex);
    if (!q->alive) {
      ended = true;
    } else if (!PostToQueueLocked(*q, msg, &signal)) {
      return FALSE;
    }
  }
  if (ended) {
    cached->reset();
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  if (signal) SignalWake(*q, QS_POSTMESSAGE);
  return TRUE;
}

void PostQuitMessage(int exit_code) {
  MessageQueue& q = CurrentQueue();
  bool signal;
  {
    std::lock_guard<AdaptiveMutex> lock(q.mutex);
    q.quit = true;
    q.quit_code = exit_code;
    signal = NeedSignalLocked(q, QS_POSTMESSAGE);
  }
  if (signal) SignalWake(q, QS_POSTMESSAGE);
}

BOOL GetMessage(LPMSG msg, HWND window, UINT min_filter, UINT max_filter) {
  if (!msg || !ValidFilter(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  Retrieve(msg, MessageFilter{window, min_filter, max_filter}, true, true);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(LPMSG msg, HWND window, UINT min_filter, UINT max_filter, UINT remove) {
  if (!msg) return FALSE;
  return Retrieve(msg, MessageFilter{window, min_filter, max_filter}, (remove & PM_REMOVE) != 0,
                  false)
             ? TRUE
             : FALSE;
}

BOOL WaitMessage() {
  MessageQueue& q = CurrentQueue();
  for (;;) {
    DWORD pump_ms = RunPump(q.thread_id);
    ArmTicket ticket = Arm(q, QS_ALLINPUT);
    HandleIncomingSends(q);
    MSG probe;
    MessageFilter all;
    if (LookOnce(q, all, false, &probe)) break;
    DWORD timeout;
    {
      std::lock_guard<AdaptiveMutex> lock(q.mutex);
      timeout = std::min(MsUntilNextTimerLocked(q), pump_ms);
    }
    if (WaitWake(q, ticket, timeout)) break;
  }
  Disarm(q);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd || !IsWindow(msg->hwnd)) return 0;
  if (msg->message == WM_CLOSE) {
    const CloseHandling handling(msg->hwnd);
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  }
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) {
  KeyTranslator translator = Translator();
  return translator && msg ? translator(msg) : FALSE;
}

LONG GetMessageTime() { return CurrentQueue().message_time; }
