/*
 * Starts, addresses and stops one communication thread from the outside. Requests travel as posted
 * thread messages to a saved thread id, and without a thread they are dropped. StopCommThread
 * clears the saved state, so a new thread can be started afterwards.
 */
#include "framework/comm_thread_control.h"

#include <cstring>

#include "platform/core/threads.h"

BOOL CGameCommThreadControl::StartCommThread(std::unique_ptr<CCommWaitView> wait_view) {
  // With a thread already running, the passed view is discarded and the old one stays in use.
  if (m_pThread) return TRUE;
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CGameCommThread), 0, 0, CREATE_SUSPENDED);
  auto* comm = dynamic_cast<CGameCommThread*>(thread);
  if (!comm) return FALSE;
  // The thread is still suspended here, so the view is in place before InitInstance reads it.
  comm->SetWaitView(std::move(wait_view));
  m_pThread = comm;
  m_hThread = comm->m_hThread;
  m_dwThreadId = comm->m_nThreadID;
  comm->ResumeThread();
  return TRUE;
}

BOOL CGameCommThreadControl::StopCommThread(DWORD wait_ms) {
  if (!m_pThread) return TRUE;
  BOOL ended = TRUE;
  if (PostThreadMessage(m_dwThreadId, WM_COMM_STOP, 0, 0)) {
    // The thread deletes its object, closing this handle; a wait already
    // under way still sees the thread end, and a wait begun after it fails
    // at once, which also means it has ended.
    DWORD waited = WaitForSingleObject(m_hThread, wait_ms);
    if (waited == WAIT_TIMEOUT) {
      TerminateThread(m_hThread, 0);
      delete m_pThread;
      ended = FALSE;
    }
  }
  m_pThread = nullptr;
  m_hThread = nullptr;
  m_dwThreadId = 0;
  return ended;
}

void CGameCommThreadControl::PostWaitText(const char* text, LPARAM seconds) {
  if (!m_pThread) return;
  char* copy = nullptr;
  if (text) {
    size_t n = strlen(text);
    // Zero-filled, so the text ends in a terminator. The thread frees the copy after a successful
    // post; if the post fails, it is freed here.
    copy = new char[n + 2]();
    memcpy(copy, text, n);
  }
  if (!PostThreadMessage(m_dwThreadId, WM_COMM_WAIT_TEXT, WPARAM(copy), seconds)) delete[] copy;
}

void CGameCommThreadControl::ShowWaitText(const char* text, BOOL show) {
  PostWaitText(show ? text : nullptr, 0);
}

void CGameCommThreadControl::ShowWaitTextFor(const char* text, int seconds) { PostWaitText(text, seconds); }

void CGameCommThreadControl::RegisterGameWindow(HWND frame) {
  if (m_pThread) PostThreadMessage(m_dwThreadId, WM_COMM_SET_TARGET, WPARAM(frame), 0);
}
