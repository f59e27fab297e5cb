// The application's handle on the communication thread: start it, point it
// at the frame, show or hide its wait text, and stop it.
#pragma once

#include <memory>

#include "framework/comm_thread.h"

class CGameCommThreadControl {
 public:
  static constexpr DWORD kStopWaitMs = 1000;

  CGameCommThreadControl() = default;
  ~CGameCommThreadControl() { StopCommThread(); }
  CGameCommThreadControl(const CGameCommThreadControl&) = delete;
  CGameCommThreadControl& operator=(const CGameCommThreadControl&) = delete;

  BOOL StartCommThread(std::unique_ptr<CCommWaitView> wait_view = nullptr);
  // Posts the stop and waits for the thread to end by itself; only a thread
  // that has not ended within the wait is terminated. TRUE when it ended by
  // itself (or there was none).
  BOOL StopCommThread(DWORD wait_ms = kStopWaitMs);
  void ShowWaitText(const char* text, BOOL show);
  void ShowWaitTextFor(const char* text, int seconds);
  void RegisterGameWindow(HWND frame);

  DWORD GetThreadId() const { return m_dwThreadId; }
  HWND GetWaitWindow() const { return m_pThread ? m_pThread->GetWaitWindow() : nullptr; }
  BOOL IsRunning() const { return m_pThread != nullptr; }

 private:
  void PostWaitText(const char* text, LPARAM seconds);

  CGameCommThread* m_pThread = nullptr;
  HANDLE m_hThread = nullptr;  // the thread object's handle, closed by it
  DWORD m_dwThreadId = 0;
};
