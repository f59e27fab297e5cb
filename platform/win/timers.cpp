// SetTimer and KillTimer. Timers live in the queue of the thread that owns
// their window (or that set them, for thread timers); WM_TIMER is made when
// the queue is otherwise empty, at most one per timer, and a late timer
// skips the ticks it missed rather than piling them up. A timer that other
// messages have kept waiting for a while past its time comes before them:
// a clock must not stop for as long as a flood of posts lasts.
#include <algorithm>

#include "platform/core/time.h"
#include "platform/win/internal.h"

namespace win::detail {

bool TakeDueTimerLocked(MessageQueue& q, const MessageFilter& filter, bool remove, MSG* out) {
  if (q.timers.empty()) return false;
  ULONGLONG now = GetTickCount64();
  Timer* due = nullptr;
  for (Timer& timer : q.timers) {
    if (timer.next_due > now || !filter.Accepts(timer.hwnd, WM_TIMER)) continue;
    if (!due || timer.next_due < due->next_due) due = &timer;
  }
  if (!due) return false;
  out->hwnd = due->hwnd;
  out->message = WM_TIMER;
  out->wParam = due->id;
  out->lParam = reinterpret_cast<LPARAM>(due->proc);
  out->time = DWORD(now);
  out->pt = POINT{};
  if (remove) {
    ULONGLONG missed = (now - due->next_due) / due->interval;
    due->next_due += (missed + 1) * due->interval;
    q.timer_passed_over_since = 0;
    NoteEarliestDueLocked(q);
  }
  return true;
}

bool TakeStarvedTimer(MessageQueue& q, const MessageFilter& filter, bool remove, MSG* out) {
  const ULONGLONG now = GetTickCount64();
  if (q.earliest_due.load(std::memory_order_relaxed) > now) {
    q.timer_passed_over_since = 0;
    return false;
  }
  if (q.timer_passed_over_since == 0) {
    q.timer_passed_over_since = now;
    return false;
  }
  if (now - q.timer_passed_over_since < kStarvedTimerMs) return false;
  std::lock_guard<AdaptiveMutex> lock(q.mutex);
  return TakeDueTimerLocked(q, filter, remove, out);
}

void NoteEarliestDueLocked(MessageQueue& q) {
  ULONGLONG next = ~0ull;
  for (const Timer& timer : q.timers) next = std::min(next, timer.next_due);
  q.earliest_due.store(next, std::memory_order_relaxed);
}

DWORD MsUntilNextTimerLocked(MessageQueue& q) {
  if (q.timers.empty()) return INFINITE;
  ULONGLONG now = GetTickCount64();
  ULONGLONG next = ~0ull;
  for (const Timer& timer : q.timers) next = std::min(next, timer.next_due);
  return next <= now ? 0 : DWORD(std::min<ULONGLONG>(next - now, INFINITE - 1));
}

void DropWindowTimersLocked(MessageQueue& q, HWND hwnd) {
  std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
  NoteEarliestDueLocked(q);
}

namespace {

std::atomic<UINT_PTR> g_next_thread_timer{0x7FF0};

std::shared_ptr<MessageQueue> TimerQueue(HWND window) {
  if (!window) return CurrentQueueShared();
  auto w = Find(window);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w ? w->queue : nullptr;
}

}  // namespace
}  // namespace win::detail

using namespace win;
using namespace win::detail;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
  auto q = TimerQueue(window);
  if (!q) return 0;
  UINT interval = std::max<UINT>(elapse_ms, USER_TIMER_MINIMUM);
  UINT_PTR result;
  {
    std::lock_guard<AdaptiveMutex> lock(q->mutex);
    auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) {
      return t.hwnd == window && t.id == id && (window || id != 0);
    });
    if (it == q->timers.end()) {
      Timer timer;
      timer.hwnd = window;
      timer.id = window ? id : g_next_thread_timer.fetch_add(1) + 1;
      q->timers.push_back(timer);
      it = q->timers.end() - 1;
    }
    it->interval = interval;
    it->proc = proc;
    it->next_due = GetTickCount64() + interval;
    NoteEarliestDueLocked(*q);
    result = window ? (id ? id : 1) : it->id;
  }
  Signal(*q, QS_TIMER);  // a waiting owner recomputes its deadline
  return result;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  auto q = TimerQueue(window);
  if (!q) return FALSE;
  std::lock_guard<AdaptiveMutex> lock(q->mutex);
  auto removed = std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == window && t.id == id; });
  NoteEarliestDueLocked(*q);
  if (removed == 0) {
    SetLastError(ERROR_TIMER_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
