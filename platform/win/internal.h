// Shared by the window layer's own files: the per-thread queue, the window
// objects and their registry. Not for use outside platform/win: the layers
// above use the public calls and the extension points (extension.h).
//
// Locks: the registry lock (windows, tree, geometry, classes) may be held
// while taking a queue's lock, never the other way round. No lock is held
// while a window procedure, a hook or a source runs.
#pragma once

#include <pthread.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/kernel_object.h"
#include "platform/win/extension.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace win::detail {

// Internal queue bit: the reply to this thread's cross-thread send arrived.
constexpr DWORD QS_SMRESULT = 0x8000;
constexpr size_t kPostLimit = 10000;
constexpr DWORD kHungAfterMs = 5000;

// Signalled when input of the kinds in `mask` arrived since the thread armed
// its queue; consumed by the wait that sees it.
class QueueWake final : public plat::KernelObject {
 public:
  bool IsSignaled() const override { return (bits & mask) != 0; }
  void OnWaitSatisfied() override { bits = 0; }
  DWORD bits = 0;  // under the dispatcher lock
  DWORD mask = QS_ALLINPUT;
};

struct MessageQueue;

// Names one arming of a queue (see Arm).
using ArmTicket = uint64_t;

// A mutex that spins a little before sleeping: the queue's critical
// sections are a few instructions long, and sleeping on a futex costs far
// more than waiting them out.
class AdaptiveMutex {
 public:
  AdaptiveMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~AdaptiveMutex() { pthread_mutex_destroy(&mutex_); }
  AdaptiveMutex(const AdaptiveMutex&) = delete;
  AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;
  void lock() { pthread_mutex_lock(&mutex_); }
  bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
  void unlock() { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  std::shared_ptr<MessageQueue> sender;
  std::atomic<bool> done{false};
  LRESULT result = 0;  // written before `done`
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  ULONGLONG next_due = 0;  // GetTickCount64 time
};

struct MessageQueue {
  explicit MessageQueue(DWORD tid) : thread_id(tid), wake(std::make_shared<QueueWake>()) {}

  const DWORD thread_id;
  AdaptiveMutex mutex;
  // Posted messages go into `posted` under the lock; the owner moves them in
  // one go to `taken` (its own, read without the lock) once it has used up
  // what it took before, so posters and the owner rarely meet on the lock.
  std::deque<MSG> posted;
  size_t taken_at_collect = 0;          // size of `taken` when last collected (the limit)
  std::vector<HWND> purged;             // destroyed windows whose taken messages must go
  std::atomic<bool> posts_pending{false};
  std::atomic<bool> urgent_pending{false};  // sent messages or purges: before anything else
  std::deque<std::shared_ptr<SentMessage>> incoming;
  std::vector<Timer> timers;
  // The earliest next_due of `timers`, or later (a killed timer may leave
  // it early): written under the lock, read by the owner without it.
  std::atomic<ULONGLONG> earliest_due{~0ull};
  bool quit = false;
  int quit_code = 0;
  bool alive = true;
  DWORD new_bits = 0;         // kinds arrived since the owner last looked (MsgWait's "new")
  bool armed = false;         // the owner looks again only after a signal
  DWORD signaled_bits = 0;    // kinds signalled since it armed
  std::shared_ptr<QueueWake> wake;

  // Written by the owner on every look; on a cache line of their own so
  // posters do not pay for them.
  alignas(64) std::atomic<ULONGLONG> last_look{0};  // when the owner last looked (hang test)
  // Owner thread only.
  std::deque<MSG> taken;
  // When the owner first took another message while a timer was due (0:
  // none due, or the timer has come since).
  ULONGLONG timer_passed_over_since = 0;
  LONG message_time = 0;
  ArmTicket arming = 0;  // bumped by every Arm and Disarm: the standing arming's ticket
  std::vector<SentMessage*> handling;  // sent messages being handled, innermost last
};

// GetTickCount's clock read coarsely (to the kernel's tick): cheap enough
// to stamp every message with.
ULONGLONG CoarseTicks();

// The calling thread's queue, made on first use.
MessageQueue& CurrentQueue();
std::shared_ptr<MessageQueue> CurrentQueueShared();
// The queue of a thread that has one, else null.
std::shared_ptr<MessageQueue> FindQueue(DWORD thread_id);

// Under q.mutex: whether a signal of `kind` must follow (outside the lock).
bool NeedSignalLocked(MessageQueue& q, DWORD kind);
void SignalWake(MessageQueue& q, DWORD kind);
void Signal(MessageQueue& q, DWORD kind);
// From now on new input of the kinds in `mask` wakes the owner. A handler
// run between arming and sleeping may wait on the same queue itself: it
// arms with its own mask and disarms on leaving. The ticket tells the outer
// wait that its arming no longer stands, so it looks again instead of
// sleeping through every later arrival.
ArmTicket Arm(MessageQueue& q, DWORD mask);
bool StillArmed(const MessageQueue& q, ArmTicket ticket);
// Ends whatever arming stands (its ticket with it).
void Disarm(MessageQueue& q);
// Waits for the wake with a time-out in ms; true when woken. False at once,
// without sleeping, when the arming of `ticket` no longer stands.
bool WaitWake(MessageQueue& q, ArmTicket ticket, DWORD timeout_ms);

// Owner only, under q.mutex: moves newly posted messages to `taken` and
// drops those of destroyed windows.
void CollectLocked(MessageQueue& q);
// Handles every message sent to this thread from others; true if any.
bool HandleIncomingSends(MessageQueue& q);
// Completes a sent message and wakes its sender.
void CompleteSend(SentMessage& sent, LRESULT result);

// Pushes a posted message; false with the last error set on failure.
bool PostToQueueLocked(MessageQueue& q, const MSG& msg, bool* signal);

// ---- timers (timers.cpp) ----
// Under q.mutex: the due timer message that the filter accepts.
bool TakeDueTimerLocked(MessageQueue& q, const MessageFilter& filter, bool remove, MSG* out);
// Owner only, without the lock: WM_TIMER of a timer that other messages
// have kept waiting for kStarvedTimerMs past its time, before them. Short
// enough that a clock's tick is not noticeably late, long enough that a
// burst of posts handled at once still comes first.
constexpr ULONGLONG kStarvedTimerMs = 100;
bool TakeStarvedTimer(MessageQueue& q, const MessageFilter& filter, bool remove, MSG* out);
// Under q.mutex, whenever a timer is set or fires.
void NoteEarliestDueLocked(MessageQueue& q);
// Under q.mutex: ms until the next timer falls due (INFINITE when none).
DWORD MsUntilNextTimerLocked(MessageQueue& q);
void DropWindowTimersLocked(MessageQueue& q, HWND hwnd);

// ---- the shutdown watch (shutdown_watch.cpp) ----
// Around the handling of a WM_CLOSE taken from the queue: when the
// outermost one, for the window another process closed last, returns with
// that window standing, the close was declined and the watch stops
// following it.
class CloseHandling {
 public:
  explicit CloseHandling(HWND window);
  ~CloseHandling();
  CloseHandling(const CloseHandling&) = delete;
  CloseHandling& operator=(const CloseHandling&) = delete;

 private:
  HWND window_ = nullptr;  // set for the outermost handling of that window
  uint64_t seen_ = 0;      // closes noted when it began
};

// ---- hooks (hooks.cpp) ----
bool AskSources(MessageBand band, DWORD thread_id, const MessageFilter& filter, bool remove,
                MSG& out);
DWORD RunPump(DWORD thread_id);  // max ms to sleep before pumping again
void Notify(HWND hwnd, WindowChange change);
ForeignWindowRouter* Router();
bool RunDefaultProcHooks(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
KeyTranslator Translator();

// ---- windows (windows.cpp) ----
struct WindowClass {
  std::string name;
  ATOM atom = 0;
  WNDCLASS info;  // lpszClassName points into `name`
  std::string menu_name;
  int windows = 0;
};

struct Window {
  HWND hwnd = nullptr;
  DWORD thread_id = 0;
  std::shared_ptr<MessageQueue> queue;
  std::shared_ptr<WindowClass> window_class;
  WNDPROC proc = nullptr;
  HWND parent = nullptr;  // WS_CHILD windows only
  HWND owner = nullptr;   // pop-ups and overlapped windows
  bool message_only = false;
  std::vector<HWND> children;  // z order, topmost first
  DWORD style = 0;
  DWORD ex_style = 0;
  RECT rect{};  // in the parent's client coordinates (screen for top level)
  RECT normal_rect{};  // the rectangle it has neither maximised nor minimised
  bool restore_to_maximized = false;  // minimised from maximised: restored, it is maximised again
  std::string text;
  LONG_PTR user_data = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  std::vector<uint8_t> extra;
  bool destroying = false;
  std::array<std::unique_ptr<WindowExtension>, size_t(ExtensionSlot::kCount)> extensions;
};

struct Registry {
  std::shared_mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
  std::vector<HWND> top_level;  // z order, topmost first
  std::unordered_map<std::string, std::shared_ptr<WindowClass>> classes;  // key: lower-case name
  uintptr_t next_handle = 0x10010;
  // With a handle block (cross-process windows), handles are block * 0x10000
  // + 0x10 and up, reused once the block has wrapped round.
  uint32_t handle_block = 0;
  uint32_t next_in_block = kFirstInBlock;
  ATOM next_atom = 0xC000;
  static constexpr uint32_t kFirstInBlock = 0x10;
  std::optional<RECT> work_area;  // where caption-less pop-ups stay
};

Registry& Windows();
// From now on new windows take their handles from `block` (see
// platform/core/window_link.h).
void SetHandleBlock(uint32_t block);
std::string ClassKey(std::string_view name);
bool IsAtom(LPCSTR name);
// Under the registry lock.
std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name);
// Under the registry lock (shared or exclusive).
Window* FindLocked(HWND hwnd);
std::shared_ptr<Window> Find(HWND hwnd);
// Calls the window's current procedure (no lock held).
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// ---- z order (geometry.cpp) ----
// Brings a top-level window to the top of its band (topmost windows above
// the others), the windows it owns above it; tells the observers. No
// messages.
void BringToTop(HWND hwnd);
// Under the registry lock: a new top-level window goes to the top of its band.
void InsertTopLevelLocked(HWND hwnd, bool topmost);

// ---- activation (activation.cpp) ----
// A top-level window was shown with a command that activates.
void ActivateShown(HWND hwnd);
// The window hides or goes: when it is active, the next one takes over.
void PassActivationOn(HWND leaving);
// A button pressed in the window of `press`, as it is taken from the queue:
// asks WM_MOUSEACTIVATE when its top-level window is not active and acts
// on the answer; false when the press is to be swallowed.
bool MouseActivate(const MSG& press);
// Removes every window of a thread that is ending, without messages.
void DropThreadWindows(DWORD thread_id);

}  // namespace win::detail
