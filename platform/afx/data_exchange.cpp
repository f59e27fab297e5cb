/*
 * Moves values between a dialog's controls and variables, in the direction m_bSaveAndValidate
 * gives. The DDX functions find their control through PrepareCtrl and return early when it is
 * missing, leaving the variable as it was. A failure only clears the exchange's `ok` flag, which
 * is not set again here, so later items still run after an earlier one failed.
 */
#include "platform/afx/data_exchange.h"

#include <cstdio>

#include "platform/afx/control_styles.h"
#include "platform/afx/wnd.h"
#include "platform/afx/log_line.h"

HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  if (!control) {
    afx::LogLine("data exchange: the dialog has no control %d", id);
    Fail();
  }
  return control;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // An object that already has a window is left alone, so repeated exchanges do not subclass it
  // twice.
  if (control.m_hWnd) return;
  HWND window = dx->PrepareCtrl(id);
  if (!window) return;
  if (!control.SubclassWindow(window)) {
    afx::LogLine("data exchange: control %d already has an object", id);
    dx->Fail();
  }
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    CWnd::FromHandle(control)->GetWindowText(value);
  } else {
    ::SetWindowText(control, value);
  }
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    BOOL ok = FALSE;
    int got = int(dx->m_pDlgWnd->GetDlgItemInt(id, &ok, TRUE));
    // Text that is not a number fails the exchange and keeps the old `value`.
    if (ok) {
      value = got;
    } else {
      dx->Fail();
    }
  } else {
    dx->m_pDlgWnd->SetDlgItemInt(id, UINT(value), TRUE);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    value = int(::SendMessage(control, BM_GETCHECK, 0, 0));
  } else {
    ::SendMessage(control, BM_SETCHECK, WPARAM(value), 0);
  }
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int max_chars) {
  // Checked only when saving; text of exactly `max_chars` bytes passes.
  if (dx->m_bSaveAndValidate) {
    if (value.GetLength() > max_chars) dx->Fail();
  }
}
