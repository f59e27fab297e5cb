// CWnd: the MFC object around a window handle. So far only what finds the
// main window: the handle, and the thread's main window (AfxGetMainWnd).
#pragma once

#include "platform/afx/runtime_class.h"
#include "platform/win/window.h"

class CWnd : public CObject {
 public:
  CWnd() = default;
  ~CWnd() override = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND GetSafeHwnd() const { return m_hWnd; }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

  HWND m_hWnd = nullptr;
};

// The calling thread's main window (CWinThread::m_pMainWnd); null without one.
CWnd* AfxGetMainWnd();
