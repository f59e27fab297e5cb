// CCommWaitDlg: the wait window of the communication thread: an animated
// wait bar over one line of text, painted in the current skin. It lives on
// that thread, so it keeps painting while the user-interface thread blocks
// in a request; other threads reach it by posted thread messages, and the
// frame sends it WM_SKIN_SELECTED with a new skin's path.
#pragma once

#include "framework/comm_thread.h"
#include "framework/uikit/wait_bar.h"
#include "platform/afx/dialog.h"

constexpr UINT WM_SKIN_SELECTED = 0x816C;
constexpr UINT IDD_COMM_WAIT = 142;
constexpr UINT IDC_WAIT_BAR = 1008;
constexpr UINT IDC_WAIT_TEXT = 1009;

class CCommWaitDlg : public CDialog, public CCommWaitView {
 public:
  static constexpr UINT_PTR kAutoHideTimer = 100;
  static constexpr UINT kWaitBarStepMs = 200;
  static constexpr COLORREF kDefaultBarFore = RGB(46, 70, 26);
  static constexpr COLORREF kDefaultBarBack = RGB(115, 148, 66);
  static constexpr size_t kSkinPathBytes = 260;

  CCommWaitDlg();
  ~CCommWaitDlg() override;

  // CCommWaitView, called on the communication thread.
  BOOL Create(HWND parent) override;
  void ShowText(const char* text, int seconds) override;
  void Hide() override;
  void Destroy() override;
  HWND Window() const override { return m_hWnd; }

  BOOL OnInitDialog() override;
  CWaitBar& GetWaitBar() { return m_waitBar; }
  const CString& GetSkinIniPath() const { return m_strSkinIni; }
  BOOL HasBackground() const { return m_hBackground != nullptr; }

  // The frame's skin change: wParam is a heap copy of the path, freed here;
  // 1 tells the sender the copy was taken.
  LRESULT OnSkinSelected(WPARAM path, LPARAM);

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnShowWindow(BOOL show, UINT status);
  void OnDestroy();
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  void OnCancel() override {}
  void OnOK() override {}

 private:
  void LoadSkinLook();
  void PaintBackground(CDC* dc);

  UINT_PTR m_nAutoHideTimer = 0;
  HBITMAP m_hBackground = nullptr;
  // The thread's hidden window as the dialog's owner, linked while it lives.
  CWnd m_owner;
  CWaitBar m_waitBar;
  CString m_strSkinIni;
};
