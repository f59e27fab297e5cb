/*
 * Runs functions on detached threads and stands for each with a ThreadObject, shared by the handle
 * table and the thread's own closure. A new thread records its identity, waits at the suspend
 * gate, runs its body and the exit hooks, and then calls Finish, which signals the handle.
 * TerminateThread reaches Finish from outside: it sets a flag and runs the terminate hooks, while
 * the target runs on until it checks CurrentThreadTerminated. Both hook lists sit behind one
 * mutex.
 */
#include "platform/core/threads.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/kernel_object.h"
#include "platform/core/thread_exit.h"

namespace {

std::atomic<DWORD> g_next_thread_id{1000};
thread_local DWORD t_thread_id = 0;

// Relaxed order is enough: callers need distinct numbers, and the id publishes no other data.
DWORD NewThreadId() { return g_next_thread_id.fetch_add(1, std::memory_order_relaxed); }

class ThreadObject final : public plat::KernelObject {
 public:
  ThreadObject(DWORD id, bool suspended) : id_(id), suspend_count_(suspended ? 1 : 0) {}

  bool IsSignaled() const override { return ended_; }

  DWORD id() const { return id_; }
  DWORD exit_code() const { return exit_code_.load(); }

  // The first end counts: a terminated thread that later returns changes
  // nothing.
  void Finish(DWORD code) {
    ChangeState([&] {
      if (ended_) return;
      // The code is stored before ended_ is set, so whoever sees the object signalled reads the
      // final code and not STILL_ACTIVE. It is atomic because exit_code() reads it without the
      // lock.
      exit_code_.store(code);
      ended_ = true;
    });
  }

  std::atomic<bool> terminated{false};

  void WaitUntilResumed() {
    std::unique_lock<std::mutex> lock(gate_mutex_);
    // The condition covers spurious wakeups and a Resume that comes before the thread gets here;
    // with a count of 0 it passes at once.
    gate_.wait(lock, [&] { return suspend_count_ == 0; });
  }

  DWORD Resume() {
    std::lock_guard<std::mutex> lock(gate_mutex_);
    DWORD previous = suspend_count_;
    // A thread created suspended returns 1 here and starts; a second call returns 0 and changes
    // nothing, so the unsigned count cannot wrap below zero.
    if (suspend_count_ > 0 && --suspend_count_ == 0) gate_.notify_all();
    return previous;
  }

 private:
  const DWORD id_;
  std::atomic<DWORD> exit_code_{STILL_ACTIVE};
  bool ended_ = false;  // under the dispatcher lock
  std::mutex gate_mutex_;
  std::condition_variable gate_;
  DWORD suspend_count_;
};

// A plain pointer is enough, because the closure in StartThread holds a shared_ptr for as long as
// the body and the exit hooks run.
thread_local ThreadObject* t_self = nullptr;  // threads started here

struct ExitHooks {
  std::mutex mutex;
  std::vector<void (*)()> hooks;
  std::vector<void (*)(DWORD)> terminate_hooks;
};

ExitHooks& Hooks() {
  static ExitHooks* hooks = new ExitHooks;  // used by threads that may outlive main
  return *hooks;
}

// Starts `body` on a new thread; returns its handle or nullptr (errno set).
HANDLE StartThread(std::function<DWORD()> body, bool suspended, DWORD* id_out) {
  auto thread = std::make_shared<ThreadObject>(NewThreadId(), suspended);
  HANDLE handle = plat::InsertHandle(thread);
  try {
    // The closure keeps its own reference, so the object survives a caller that closes the handle
    // while the thread still runs.
    std::thread([thread, body = std::move(body)] {
      t_thread_id = thread->id();
      t_self = thread.get();
      thread->WaitUntilResumed();
      DWORD code = body();
      plat::RunThreadExitHooks();
      thread->Finish(code);
    }).detach();
  } catch (const std::system_error& error) {
    // The caller gets nullptr and never learns of this handle, so it has to be taken out of the
    // table here.
    plat::RemoveHandle(handle);
    errno = error.code().value() ? error.code().value() : EAGAIN;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (id_out) *id_out = thread->id();
  return handle;
}

std::shared_ptr<ThreadObject> ThreadOf(HANDLE handle) {
  auto thread = plat::ReferenceHandleAs<ThreadObject>(handle);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

}  // namespace

namespace plat {

void AddThreadExitHook(void (*hook)()) {
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  Hooks().hooks.push_back(hook);
}

void AddThreadTerminateHook(void (*hook)(DWORD thread_id)) {
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  Hooks().terminate_hooks.push_back(hook);
}

bool CurrentThreadTerminated() {
  return t_self && t_self->terminated.load(std::memory_order_acquire);
}

void ParkTerminatedThread() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

void RunThreadExitHooks() {
  std::vector<void (*)()> hooks;
  {
    std::lock_guard<std::mutex> lock(Hooks().mutex);
    // The list is copied so that hooks run without the mutex: a hook may register another without
    // deadlock, and the new one takes part from the next run on.
    hooks = Hooks().hooks;
  }
  for (auto hook : hooks) hook();
}

}  // namespace plat

// Stack sizes are left to the system's default, which is ample for every
// thread the program starts.
uintptr_t _beginthreadex(void*, unsigned, unsigned (*start_address)(void*), void* argument,
                         unsigned init_flag, unsigned* thread_id) {
  if (!start_address) {
    errno = EINVAL;
    return 0;
  }
  DWORD id = 0;
  HANDLE handle = StartThread([start_address, argument] { return DWORD(start_address(argument)); },
                              (init_flag & CREATE_SUSPENDED) != 0, &id);
  if (handle && thread_id) *thread_id = id;
  return reinterpret_cast<uintptr_t>(handle);
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, size_t, LPTHREAD_START_ROUTINE start_address,
                    LPVOID parameter, DWORD creation_flags, LPDWORD thread_id) {
  if (!start_address) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return StartThread([start_address, parameter] { return start_address(parameter); },
                     (creation_flags & CREATE_SUSPENDED) != 0, thread_id);
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = ThreadOf(handle);
  return thread ? thread->Resume() : DWORD(-1);
}

BOOL TerminateThread(HANDLE handle, DWORD exit_code) {
  auto thread = ThreadOf(handle);
  if (!thread) return FALSE;
  // The exchange lets one caller through to the hooks. A repeated call returns TRUE and leaves the
  // first exit code in place.
  if (thread->terminated.exchange(true)) return TRUE;
  std::vector<void (*)(DWORD)> hooks;
  {
    std::lock_guard<std::mutex> lock(Hooks().mutex);
    hooks = Hooks().terminate_hooks;
  }
  for (auto hook : hooks) hook(thread->id());
  thread->Finish(exit_code);
  // Parking never returns, so a thread that ends itself must do this last, after the hooks have
  // run and its handle is signalled.
  if (thread.get() == t_self) plat::ParkTerminatedThread();
  return TRUE;
}

DWORD GetCurrentThreadId() {
  // A thread not started here gets its id when it first asks, and keeps it; 0 marks one that has
  // none yet.
  if (t_thread_id == 0) t_thread_id = NewThreadId();
  return t_thread_id;
}

DWORD GetThreadId(HANDLE handle) {
  auto thread = ThreadOf(handle);
  return thread ? thread->id() : 0;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exit_code) {
  auto thread = ThreadOf(handle);
  if (!thread || !exit_code) {
    // ThreadOf has already set the error for a bad handle, so only the null pointer is reported
    // here.
    if (thread) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *exit_code = thread->exit_code();
  return TRUE;
}
