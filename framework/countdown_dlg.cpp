/*
 * Runs a modal message box that closes itself when its seconds run out. CountdownMessageBox fills
 * the dialog, runs it and gives back both the button result and the seconds left. The icon code
 * does double duty: IconOf picks the picture from it, and CanCancel decides whether Cancel works
 * and which result a timeout gives.
 */
#include "framework/countdown_dlg.h"

#include "framework/game_app.h"
#include "framework/sound_utils.h"
#include "framework/text_utils.h"
#include "platform/afx/controls.h"
#include "platform/afx/resources.h"
#include "platform/win/message_box.h"

BEGIN_MESSAGE_MAP(CCountdownMsgDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

// The system icon of an icon code; 0 for none.
int IconOf(int code) {
  switch (code) {
    case 0:
    case MB_ICONINFORMATION | MB_OKCANCEL: return IDI_ASTERISK;
    case MB_ICONERROR: return IDI_HAND;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONQUESTION | MB_OKCANCEL: return IDI_QUESTION;
    default: return 0;
  }
}

}  // namespace

CCountdownMsgDlg::CCountdownMsgDlg(CWnd* parent) : CDialog(IDD_COUNTDOWN, parent) {}

bool CCountdownMsgDlg::CanCancel(int code) {
  return !(code == 0 || code == int(MB_ICONERROR) || code == int(MB_ICONEXCLAMATION));
}

void CCountdownMsgDlg::SetTexts(const char* message, const char* ok_text, const char* cancel_text) {
  m_strText = message ? message : "";
  m_strOk = ok_text ? ok_text : "";
  m_strCancel = cancel_text ? cancel_text : "";
}

BOOL CCountdownMsgDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CGameApp* app = GetGameApp();
  SetWindowText(app ? app->GetGameTitle() : CString());
  if (int idi = IconOf(m_nIconCode)) {
    if (CWnd* icon = GetDlgItem(IDC_COUNTDOWN_ICON))
      icon->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(LoadSystemIcon(idi)), 0);
  }
  if (!CanCancel(m_nIconCode))
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(FALSE);
  SetDlgItemText(IDC_COUNTDOWN_TEXT, m_strText);
  // Empty captions leave the template's own button texts in place.
  if (!m_strOk.IsEmpty()) SetDlgItemText(IDOK, m_strOk);
  if (!m_strCancel.IsEmpty()) SetDlgItemText(IDCANCEL, m_strCancel);
  m_nTimer = SetTimer(kTickTimer, kTickMs, nullptr);
  SetDlgItemText(IDC_COUNTDOWN_SECONDS, IntToString(m_nSeconds));
  PlaySoundResource(kCountdownSound);
  return TRUE;
}

void CCountdownMsgDlg::OnTimer(UINT_PTR id) {
  if (id != kTickTimer) return;
  // Starting from 3, the ticks show 2, then 1, and the third closes the box without displaying 0.
  // A start of 0 or less closes at the first tick.
  int before = m_nSeconds--;
  if (before != 1) SetDlgItemText(IDC_COUNTDOWN_SECONDS, IntToString(m_nSeconds));
  // Timing out counts as Cancel where the user could have cancelled, else as OK.
  if (m_nSeconds <= 0) EndDialog(CanCancel(m_nIconCode) ? IDCANCEL : IDOK);
}

BOOL CCountdownMsgDlg::PreTranslateMessage(MSG* msg) {
  // Caught before the dialog handles them, so Enter and Space mean OK even while Cancel has the
  // focus.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE)) {
    SendMessage(WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CCountdownMsgDlg::OnCancel() {
  // The close box and Esc are greyed out with the Cancel button.
  if (CanCancel(m_nIconCode)) CDialog::OnCancel();
}

void CCountdownMsgDlg::OnDestroy() {
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  CDialog::OnDestroy();
}

HBRUSH CCountdownMsgDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  // The base call comes first, so it cannot overwrite the text colour set below.
  HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
  if (control && control->GetDlgCtrlID() == int(IDC_COUNTDOWN_TEXT)) dc->SetTextColor(m_crText);
  return brush;
}

int CountdownMessageBox(const char* text, const char* ok_text, const char* cancel_text, int* seconds,
                        int icon_code) {
  CCountdownMsgDlg box(AfxGetMainWnd());
  box.SetTexts(text, ok_text, cancel_text);
  if (seconds) box.SetSeconds(*seconds);
  box.SetIconCode(icon_code);
  int result = int(box.DoModal());
  // After a timeout from a positive start this is 0; if OK is pressed with 4 on display, the
  // caller gets 4 back.
  if (seconds) *seconds = box.GetSeconds();
  return result;
}
