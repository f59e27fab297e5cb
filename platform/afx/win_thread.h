// CWinThread: a thread with MFC's life cycle. A worker thread runs its
// function; a user-interface thread runs InitInstance, then its message loop
// (Run) until WM_QUIT or AfxEndThread, and deletes its object at the end
// when m_bAutoDelete is set.
//
// Thread messages (posted with PostThreadMessage, no window) go to
// OnThreadMessage, which stands for MFC's thread message map: a derived
// thread answers TRUE for the messages it handles.
#pragma once

#include "platform/afx/cmd_target.h"
#include "platform/afx/runtime_class.h"
#include "platform/core/handles.h"
#include "platform/win/queue.h"

class CWnd;

using AFX_THREADPROC = UINT (*)(LPVOID parameter);

// Windows of the calling thread that get WM_IDLEUPDATECMDUI once its message
// loop has run dry, before it waits (MFC sends it to the whole window tree;
// here only to the windows that ask, so an idle wake stays cheap).
void AfxAddIdleUpdateWindow(HWND window);
void AfxRemoveIdleUpdateWindow(HWND window);
// Sends it now (CWinThread::OnIdle does, at its first call).
void AfxSendIdleUpdate();

class CWinThread : public CCmdTarget {
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC proc, LPVOID parameter);
  ~CWinThread() override;
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  // Starts the thread (CREATE_SUSPENDED: it waits for ResumeThread). Once
  // running, the thread has its message queue, so it can be posted to.
  BOOL CreateThread(DWORD create_flags = 0, UINT stack_size = 0);
  DWORD ResumeThread();
  BOOL PostThreadMessage(UINT message, WPARAM wparam, LPARAM lparam);

  virtual BOOL InitInstance();
  // The message loop: idle processing (OnIdle with a growing count while
  // the queue is empty and it answers TRUE; the first call sends
  // WM_IDLEUPDATECMDUI to the idle-update windows), then one message through
  // PreTranslateMessage, TranslateMessage and DispatchMessage; ends on
  // WM_QUIT with ExitInstance (an application's answers the WM_QUIT's code).
  virtual int Run();
  virtual int ExitInstance();
  virtual BOOL OnIdle(LONG count);
  // Offers the message to the window objects from its window up to its
  // top-level window (CWnd::PreTranslateMessage); TRUE when one took it.
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnThreadMessage(const MSG& msg);
  // Deletes the object when m_bAutoDelete is set.
  virtual void Delete();

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  BOOL m_bAutoDelete = TRUE;
  CWnd* m_pMainWnd = nullptr;

 private:
  friend void AfxEndThread(UINT exit_code, BOOL delete_thread);
  friend class CWinApp;
  static unsigned ThreadEntry(void* thread);

  AFX_THREADPROC proc_ = nullptr;
  LPVOID parameter_ = nullptr;
  HANDLE started_ = nullptr;
  bool end_requested_ = false;
  bool delete_on_end_ = true;
  UINT end_code_ = 0;
  int quit_code_ = 0;  // the wParam of the WM_QUIT that ended Run
};

// A worker thread running `proc`, or a user-interface thread of the class
// (which must be DECLARE_DYNCREATE and derive from CWinThread). Null on
// failure. The priority is accepted and ignored.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID parameter, int priority = 0,
                           UINT stack_size = 0, DWORD create_flags = 0,
                           LPSECURITY_ATTRIBUTES security = nullptr);
CWinThread* AfxBeginThread(const CRuntimeClass* thread_class, int priority = 0,
                           UINT stack_size = 0, DWORD create_flags = 0,
                           LPSECURITY_ATTRIBUTES security = nullptr);

// Ends the calling thread. A thread cannot be cut short safely here, so the
// thread ends as soon as the handler that called this returns (a worker
// thread: when its function returns), with `exit_code`; with
// `delete_thread` its object is deleted then. ExitInstance is not called.
void AfxEndThread(UINT exit_code, BOOL delete_thread = TRUE);

// The thread object of the calling thread; null for a thread not started
// through AfxBeginThread.
CWinThread* AfxGetThread();

namespace afx {
// Makes `thread` the calling thread's thread object (the application object
// on the main thread).
void SetCurrentThread(CWinThread* thread);
}  // namespace afx
