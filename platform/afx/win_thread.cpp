/*
 * Runs threads that have an object. CreateThread starts a suspended system thread on ThreadEntry,
 * which stores the object in a thread-local pointer, makes the message queue, sets the start
 * event, then calls the worker function or InitInstance and Run. ResumeThread waits for that
 * event. AfxEndThread only sets flags: Run checks them after a message, and ThreadEntry reads them
 * last to choose the exit code and whether to delete the object.
 */
#include "platform/afx/win_thread.h"

#include "platform/afx/wnd.h"

#include <algorithm>
#include <vector>

#include "platform/core/events.h"
#include "platform/core/threads.h"
#include "platform/win/queue.h"

namespace {

thread_local CWinThread* current_thread = nullptr;

}  // namespace

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID parameter) : proc_(proc), parameter_(parameter) {}

CWinThread::~CWinThread() {
  if (m_hThread) CloseHandle(m_hThread);
  if (started_) CloseHandle(started_);
  // Keeps AfxGetThread from answering a dead object on this thread.
  if (current_thread == this) current_thread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD create_flags, UINT stack_size) {
  // Manual reset: once set it stays set, however late the wait begins.
  started_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  if (!started_) return FALSE;
  // Always made suspended, so the handle and id are stored before the
  // thread can run (and perhaps delete this object).
  unsigned id = 0;
  uintptr_t handle = _beginthreadex(nullptr, stack_size, &CWinThread::ThreadEntry, this,
                                    CREATE_SUSPENDED, &id);
  if (!handle) return FALSE;
  m_hThread = reinterpret_cast<HANDLE>(handle);
  m_nThreadID = id;
  // Nothing after this touches a member, since a short thread may already have deleted the object.
  if (!(create_flags & CREATE_SUSPENDED)) ResumeThread();
  return TRUE;
}

DWORD CWinThread::ResumeThread() {
  // Copied first: a thread that ends at once may delete this object; the
  // wait on a handle closed meanwhile fails, which is as good as started.
  HANDLE started = started_;
  DWORD previous = ::ResumeThread(m_hThread);
  // The previous suspend count: 1 means this call set the thread going. With 2 it is still
  // suspended, and waiting here would block.
  if (previous == 1) WaitForSingleObject(started, INFINITE);
  return previous;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return ::PostThreadMessage(m_nThreadID, message, wparam, lparam);
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::Run() {
  for (;;) {
    MSG msg;
    // Starts at 0 again after each message, so every new idle spell begins with OnIdle(0).
    LONG idle = 0;
    while (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle++)) {
    }
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    // 0 is WM_QUIT; -1 is an error and leaves quit_code_ as it was.
    if (got == 0) quit_code_ = int(msg.wParam);
    if (got == 0 || got == -1) break;
    if (!PreTranslateMessage(&msg)) {
      if (msg.hwnd == nullptr) {
        OnThreadMessage(msg);
      } else {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    // Leaves without ExitInstance; ThreadEntry takes the code from end_code_ as well.
    if (end_requested_) return int(end_code_);
  }
  return ExitInstance();
}

int CWinThread::ExitInstance() { return 0; }

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  if (!msg->hwnd) return FALSE;
  return AfxWalkPreTranslate(nullptr, msg);
}

namespace {
thread_local std::vector<HWND> idle_update_windows;
}  // namespace

void AfxAddIdleUpdateWindow(HWND window) {
  // A second add is ignored, so a window gets one message per pass.
  if (window && std::find(idle_update_windows.begin(), idle_update_windows.end(), window) == idle_update_windows.end())
    idle_update_windows.push_back(window);
}

void AfxRemoveIdleUpdateWindow(HWND window) { std::erase(idle_update_windows, window); }

void AfxSendIdleUpdate() {
  // By index: a window may leave the list while it handles the message.
  for (size_t i = 0; i < idle_update_windows.size(); ++i)
    if (HWND window = idle_update_windows[i]; ::IsWindow(window)) ::SendMessage(window, WM_IDLEUPDATECMDUI, TRUE, 0);
}

BOOL CWinThread::OnIdle(LONG count) {
  // Temporary CWnd objects die here, so a pointer from FromHandle must not be kept past the
  // current message.
  if (count == 0) {
    CWnd::DeleteTempMap();
    AfxSendIdleUpdate();
  }
  return FALSE;
}

BOOL CWinThread::OnThreadMessage(const MSG&) { return FALSE; }

void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

unsigned CWinThread::ThreadEntry(void* argument) {
  auto* thread = static_cast<CWinThread*>(argument);
  current_thread = thread;
  MSG msg;
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue, before anyone posts
  SetEvent(thread->started_);

  int code;
  // A worker function takes precedence; without one, a FALSE from InitInstance skips the loop but
  // still runs ExitInstance.
  if (thread->proc_) {
    code = int(thread->proc_(thread->parameter_));
  } else if (!thread->InitInstance()) {
    code = thread->ExitInstance();
  } else {
    code = thread->Run();
  }
  // Read only now, as the thread's own code may have changed it; AfxEndThread's choice overrides
  // it.
  bool remove = thread->m_bAutoDelete;
  if (thread->end_requested_) {
    code = int(thread->end_code_);
    remove = thread->delete_on_end_;
  }
  current_thread = nullptr;
  if (remove) delete thread;
  return unsigned(code);
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter, int, UINT stack_size,
                           DWORD create_flags, LPSECURITY_ATTRIBUTES) {
  if (!proc) return nullptr;
  auto* thread = new CWinThread(proc, parameter);
  // ThreadEntry has not run when this fails, so the object is deleted here.
  if (!thread->CreateThread(create_flags, stack_size)) {
    delete thread;
    return nullptr;
  }
  return thread;
}

CWinThread* AfxBeginThread(const CRuntimeClass* thread_class, int, UINT stack_size,
                           DWORD create_flags, LPSECURITY_ATTRIBUTES) {
  if (!thread_class) return nullptr;
  CObject* object = thread_class->CreateObject();
  // Null when the class does not derive from CWinThread; the object just made is then deleted.
  auto* thread = dynamic_cast<CWinThread*>(object);
  if (!thread) {
    delete object;
    return nullptr;
  }
  if (!thread->CreateThread(create_flags, stack_size)) {
    delete thread;
    return nullptr;
  }
  return thread;
}

void AfxEndThread(UINT exit_code, BOOL delete_thread) {
  CWinThread* thread = current_thread;
  if (!thread) return;
  thread->end_requested_ = true;
  thread->end_code_ = exit_code;
  thread->delete_on_end_ = delete_thread != FALSE;
}

CWinThread* AfxGetThread() { return current_thread; }

void afx::SetCurrentThread(CWinThread* thread) { current_thread = thread; }

CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  return thread ? thread->m_pMainWnd : nullptr;
}
