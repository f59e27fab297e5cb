// CCountdownMsgDlg: a modal message box with an icon, a text, two buttons
// and a seconds counter; at zero it closes itself (OK when it cannot be
// cancelled, else Cancel). The frame, the notification sink and the game
// layers ask their warnings and questions with CountdownMessageBox.
#pragma once

#include "platform/afx/dialog.h"

constexpr UINT IDD_COUNTDOWN = 143;
constexpr UINT IDC_COUNTDOWN_TEXT = 1010;
constexpr UINT IDC_COUNTDOWN_SECONDS = 1011;
constexpr UINT IDC_COUNTDOWN_ICON = 1012;
// The sound the box plays when it opens.
constexpr UINT kCountdownSound = 29014;

class CCountdownMsgDlg : public CDialog {
 public:
  static constexpr UINT_PTR kTickTimer = 1;
  static constexpr UINT kTickMs = 1000;

  explicit CCountdownMsgDlg(CWnd* parent = nullptr);

  void SetTexts(const char* message, const char* ok_text, const char* cancel_text);
  void SetSeconds(int seconds) { m_nSeconds = seconds; }
  void SetIconCode(int code) { m_nIconCode = code; }
  int GetSeconds() const { return m_nSeconds; }
  // Whether the icon code lets the user cancel.
  static bool CanCancel(int icon_code);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnCancel() override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);

 private:
  CString m_strOk;
  CString m_strCancel;
  CString m_strText;
  int m_nSeconds = 10;
  COLORREF m_crText = 0;
  UINT_PTR m_nTimer = 0;
  int m_nIconCode = 0;
};

// Runs the box with the main window as parent; the seconds left are written
// back through `seconds`. Empty button texts keep the template's.
int CountdownMessageBox(const char* text, const char* ok_text, const char* cancel_text, int* seconds,
                        int icon_code);
