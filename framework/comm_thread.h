// CGameCommThread: the thread between the game channel's socket and the
// main frame. It relays every server message to the registered frame (and
// frees those that come before one registers), and owns the wait dialog, so
// the wait text keeps painting while the user-interface thread is blocked
// in a request.
#pragma once

#include <atomic>
#include <memory>

#include "platform/afx/afx.h"

constexpr UINT WM_COMM_STOP = 0x903C;
constexpr UINT WM_COMM_SET_TARGET = 0x903D;
constexpr UINT WM_COMM_WAIT_TEXT = 0x9051;

// The wait dialog as the thread uses it; the dialog class implements it.
class CCommWaitView {
 public:
  virtual ~CCommWaitView() = default;
  // Creates the modeless dialog as a child of the thread's hidden window.
  virtual BOOL Create(HWND parent) = 0;
  // Shows the text, for `seconds` (0: until hidden or replaced).
  virtual void ShowText(const char* text, int seconds) = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  // The dialog's window once created (the frame sends it skin changes).
  virtual HWND Window() const { return nullptr; }
};

class CGameCommThread : public CWinThread {
  DECLARE_DYNCREATE(CGameCommThread)
 public:
  CGameCommThread();
  ~CGameCommThread() override;

  // Before the thread runs (start it suspended).
  void SetWaitView(std::unique_ptr<CCommWaitView> view) { m_pWaitView = std::move(view); }

  BOOL InitInstance() override;
  BOOL OnThreadMessage(const MSG& msg) override;

  void OnSetTarget(HWND window);
  void OnStop();
  void OnServerMessage(WPARAM context, LPARAM record);
  void OnShowWait(WPARAM text, LPARAM seconds);

  HWND GetHiddenWindow() const { return m_hHiddenWnd; }
  // The wait dialog's window, readable from any thread while the thread runs.
  HWND GetWaitWindow() const { return m_hWaitWnd; }

 private:
  // Frees what was posted to this thread and never handled.
  void DropQueuedPayloads();

  HWND m_hHiddenWnd = nullptr;
  HWND m_hTarget = nullptr;
  std::unique_ptr<CCommWaitView> m_pWaitView;
  std::atomic<HWND> m_hWaitWnd{nullptr};
};

// Frees a posted server message: its context, its record's body, its record.
void FreeServerMessage(WPARAM context, LPARAM record);
