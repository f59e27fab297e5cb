#include "platform/win/shutdown_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/core/bounded_wait.h"
#include "platform/core/time.h"
#include "platform/win/internal.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"

namespace win {
namespace {

// What wakes the watch: a byte on its pipe, written by the signal handler
// (which may do no more) and by the cross-process router.
constexpr char kSignalled = 'S';
constexpr char kClosed = 'C';
// How often the watch looks whether a close was taken up.
constexpr int kCloseCheckMs = 50;
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_wake_read = -1;
// The user-interface thread's scheduling figures, opened on that thread.
int g_ui_schedstat = -1;
std::atomic<int> g_wake_write{-1};
volatile sig_atomic_t g_signal = 0;  // the first signal that asked
// When the earliest close not yet taken up was noted (0: none), stamped
// before the message is posted: the thread may take it at once.
std::atomic<ULONGLONG> g_close_since{0};
// How many closes were noted, the window of the last, and how many of them
// a handling that left its window standing had seen when it began.
std::atomic<uint64_t> g_closes_noted{0};
std::atomic<HWND> g_close_window{nullptr};
std::atomic<uint64_t> g_closes_declined{0};
// WM_CLOSE handlings under way on this thread.
thread_local int t_closes_handled = 0;

void Wake(char what) {
  const int fd = g_wake_write.load(std::memory_order_relaxed);
  if (fd >= 0) (void)!write(fd, &what, 1);  // a full pipe has woken the watch already
}

void OnSignal(int signal) {
  const int saved = errno;
  if (g_signal != 0) {
    // Asked again: end now. The signal is blocked while this runs and
    // comes back, with its default action, once this returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  } else {
    g_signal = signal;
    Wake(kSignalled);
  }
  errno = saved;
}

[[noreturn]] void EndBySignal(int signal) {
  std::fprintf(stderr, "windows: the user-interface thread did not end within %u ms of signal %d; ending\n",
               unsigned(kShutdownGraceMs), signal);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  _exit(128 + signal);  // not reached
}

// The milliseconds the user-interface thread has spent waiting for a
// processor while it could run, read from its scheduling figures (0 where
// the kernel keeps none). A loaded machine that holds the thread back has
// not stuck it: the watch counts the thread's own time, the clock's less
// this.
ULONGLONG QueuedMs() {
  char figures[96];
  const ssize_t got = g_ui_schedstat < 0 ? -1 : pread(g_ui_schedstat, figures, sizeof figures - 1, 0);
  if (got <= 0) return 0;
  figures[got] = '\0';
  // "<ns on a processor> <ns waiting on the run queue> <time slices>"
  char* end = nullptr;
  std::strtoull(figures, &end, 10);
  const unsigned long long queued_ns = std::strtoull(end, nullptr, 10);
  return ULONGLONG(queued_ns / 1000000);
}

// `later` - `earlier`, or 0 where the two clocks' grains put `later` first.
ULONGLONG Elapsed(ULONGLONG later, ULONGLONG earlier) { return later > earlier ? later - earlier : 0; }

// Whether the thread looked at its messages at `since` or later: a thread
// stuck in work or in a wait does not.
bool LookedSince(DWORD thread, ULONGLONG since) {
  std::shared_ptr<detail::MessageQueue> queue = detail::FindQueue(thread);
  return queue && queue->last_look.load(std::memory_order_relaxed) >= since;
}

// Whether the thread looked at its messages at `since` or later, or waits
// for them now (a thread idle in its message loop looks only when woken).
bool AnsweringSince(DWORD thread, ULONGLONG since) {
  std::shared_ptr<detail::MessageQueue> queue = detail::FindQueue(thread);
  if (!queue) return false;
  if (queue->last_look.load(std::memory_order_relaxed) >= since) return true;
  std::lock_guard<detail::AdaptiveMutex> lock(queue->mutex);
  return queue->armed;
}

// Whether the thread is in a wait that ends by itself and has not overrun
// its end: it is not stuck there.
bool InBoundedWait(const plat::BoundedWaitNote& waits) {
  const ULONGLONG until = waits.Until();
  return until != 0 && GetTickCount64() < until;
}

void Watch(DWORD ui_thread, std::shared_ptr<const plat::BoundedWaitNote> waits) {
  ULONGLONG signal_deadline = 0;  // 0: no signal yet
  ULONGLONG taken_up = 0;         // when the last close was taken up, while it is followed
  uint64_t followed = 0;          // how many closes had been noted then
  // The thread's own time (see QueuedMs) when it was last seen answering
  // since the close was taken up, and when the close not yet taken up was
  // first seen.
  ULONGLONG answered_own = 0, close_seen_own = 0, close_seen = 0;
  ULONGLONG last_check = detail::CoarseTicks();
  for (;;) {
    ULONGLONG close_since = g_close_since.load();
    const int timeout = close_since || signal_deadline || taken_up ? kCloseCheckMs : -1;
    pollfd wake{g_wake_read, POLLIN, 0};
    if (poll(&wake, 1, timeout) > 0) {
      char what[64];
      const ssize_t got = read(g_wake_read, what, sizeof what);
      for (ssize_t i = 0; i < got; ++i) {
        if (what[i] == kSignalled && !signal_deadline) {
          signal_deadline = detail::CoarseTicks() + kShutdownGraceMs;
          // As when the hall is gone: the message loop ends and the
          // program cleans up on its way out.
          if (!PostThreadMessage(ui_thread, WM_QUIT, 0, 0)) EndBySignal(g_signal);
        }
      }
    }
    const ULONGLONG now = detail::CoarseTicks();
    const ULONGLONG own_now = now - std::min(QueuedMs(), now);
    if (signal_deadline && now >= signal_deadline) EndBySignal(g_signal);
    // A close taken up goes on being watched for a while: the thread
    // that stops looking at its messages on its way out (waiting for
    // work it cannot stop) is as stuck as one that never took it up.
    if (taken_up && (now - taken_up >= kCloseFollowMs || g_closes_declined.load() >= followed)) taken_up = 0;
    // Time in a wait that ends by itself does not count, up to its end.
    const bool bounded = InBoundedWait(*waits);
    if (taken_up && (bounded || AnsweringSince(ui_thread, last_check))) answered_own = own_now;
    last_check = now;
    if (taken_up && Elapsed(own_now, answered_own) >= kStoppedAfterCloseMs) {
      std::fprintf(stderr, "windows: the user-interface thread took up the close and then stopped for %u ms; ending\n",
                   unsigned(kStoppedAfterCloseMs));
      std::fflush(stderr);
      _exit(kExitCloseOverdue);
    }
    close_since = g_close_since.load();
    if (close_since && LookedSince(ui_thread, close_since)) {
      followed = g_closes_noted.load();
      g_close_since = 0;  // taken up; no other close is noted meanwhile
      taken_up = now;
      answered_own = own_now;
      continue;
    }
    if (close_since != close_seen) {
      // Counted from when it was noted, as if the thread had not been held
      // back in the moment before the watch woke.
      close_seen = close_since;
      close_seen_own = own_now - std::min(Elapsed(now, close_since), own_now);
    }
    if (close_since && bounded) close_seen_own = own_now;
    if (close_since && Elapsed(own_now, close_seen_own) >= kShutdownGraceMs) {
      std::fprintf(stderr, "windows: the user-interface thread did not take up the close within %u ms; ending\n",
                   unsigned(kShutdownGraceMs));
      std::fflush(stderr);
      _exit(kExitCloseOverdue);
    }
  }
}

}  // namespace

void StartShutdownWatch() {
  if (g_wake_read >= 0) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("windows: no shutdown watch");
    return;
  }
  g_wake_read = ends[0];
  g_wake_write = ends[1];
  g_ui_schedstat = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  // Watches to the end of the process.
  std::thread(Watch, GetCurrentThreadId(), plat::NoteBoundedWaits()).detach();
  for (int signal : kEndingSignals) {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
}

int EndingSignal() { return g_signal; }

void NoteForeignClose(HWND window) {
  g_close_window = window;
  ++g_closes_noted;
  ULONGLONG none = 0;
  g_close_since.compare_exchange_strong(none, detail::CoarseTicks());
  Wake(kClosed);
}

namespace detail {

CloseHandling::CloseHandling(HWND window) {
  if (t_closes_handled++ > 0) return;  // inside another close's handling, which decides
  if (window && window == g_close_window.load()) {
    window_ = window;
    seen_ = g_closes_noted.load();
  }
}

CloseHandling::~CloseHandling() {
  --t_closes_handled;
  if (window_ && IsWindow(window_)) g_closes_declined = seen_;
}

}  // namespace detail

}  // namespace win
