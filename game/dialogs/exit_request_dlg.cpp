#include "game/dialogs/exit_request_dlg.h"

#include <algorithm>

#include "framework/draw_utils.h"
#include "game/dialogs/dialogs.h"
#include "platform/afx/control_styles.h"

namespace {

// Button places in pixels at 96 DPI, one row.
constexpr int kButtonTop = 110;
// The row's distance below the reason edit in that layout.
constexpr int kGapBelowReason = 9;
constexpr int kButtonHeight = 25;
constexpr int kRequestWidth = 80;
constexpr int kOtherWidth = 78;

}  // namespace

BEGIN_MESSAGE_MAP(CExitRequestDlg, CDialog)
  ON_BN_CLICKED(CExitRequestDlg::kRequestButton, OnRequestExit)
  ON_MESSAGE(CExitRequestDlg::kHandOverMessage, OnHandOver)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CExitRequestDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const int made = site_.GetOwnExitRequests();
  const int left = made < kMaxRequests ? kMaxRequests - made : 0;
  CString caption;
  caption.Format("请求退出(%d)", left);
  SetDlgItemText(kRequestButton, caption);
  if (left == 0) ::EnableWindow(::GetDlgItem(m_hWnd, kRequestButton), FALSE);
  LayOutButtons(site_.GetInfoField22() != 0);
  ::SendMessage(::GetDlgItem(m_hWnd, kReasonEdit), EM_LIMITTEXT, kReasonLimit, 0);
  site_.SetOpenExitDialog(m_hWnd);
  return TRUE;
}

LRESULT CExitRequestDlg::OnHandOver(WPARAM, LPARAM) {
  EndDialog(int(kHandOver));
  return 0;
}

void CExitRequestDlg::OnDestroy() {
  site_.SetOpenExitDialog(nullptr);
  CDialog::OnDestroy();
}

int CExitRequestDlg::ButtonRowTop() const {
  // The row stands below the reason edit: with a dialog font taller than
  // the one the pixel layout was made for, y 110 would cover the edit's
  // lower part, and the edit would take the buttons' clicks.
  RECT edit{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, kReasonEdit), &edit);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&edit), 2);
  const int below_edit = MulDiv(edit.bottom, 96, ScaleByDpiY(96)) + kGapBelowReason;
  return std::max(kButtonTop, below_edit);
}

void CExitRequestDlg::LayOutButtons(bool no_forced_exit) {
  HWND request = ::GetDlgItem(m_hWnd, kRequestButton);
  HWND force = ::GetDlgItem(m_hWnd, IDOK);
  HWND stay = ::GetDlgItem(m_hWnd, IDCANCEL);
  const int top = ButtonRowTop();
  if (no_forced_exit) {
    MoveWindowByDpi(request, 52, top, kRequestWidth, kButtonHeight, TRUE);
    ::ShowWindow(force, SW_HIDE);
    MoveWindowByDpi(stay, 177, top, kOtherWidth, kButtonHeight, TRUE);
  } else {
    MoveWindowByDpi(request, 18, top, kRequestWidth, kButtonHeight, TRUE);
    MoveWindowByDpi(force, 108, top, kOtherWidth, kButtonHeight, TRUE);
    MoveWindowByDpi(stay, 198, top, kOtherWidth, kButtonHeight, TRUE);
  }
}

void CExitRequestDlg::OnRequestExit() {
  CString reason;
  GetDlgItemText(kReasonEdit, reason);
  site_.SendExitRequest(reason);
  // The request counts whether or not the server confirms it.
  site_.SetOwnExitRequests(site_.GetOwnExitRequests() + 1);
  CString line;
  line.Format(" <c=%d>%s请求退出 \r\n", int(kChatColour), LPCSTR(site_.GetNameByUserId(site_.GetMyUserId())));
  site_.AppendChatLine(line);
  // Closing ends the modal run with IDCANCEL: the player stays until the
  // others have answered.
  SendMessage(WM_CLOSE);
}

void CExitRequestDlg::OnOK() {
  if (site_.GetInfoField22()) return;
  EndDialog(IDOK);
}

BOOL CExitRequestDlg::PreTranslateMessage(MSG* msg) {
  // Enter reaches the focused control as a plain key: it never presses a button.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return FALSE;
  return CDialog::PreTranslateMessage(msg);
}
