// Dialog data exchange: DoDataExchange moves values between a dialog's
// members and its controls (m_bSaveAndValidate: controls to members) and
// binds member control objects to their controls (DDX_Control).
#pragma once

#include "platform/core/cstring.h"
#include "platform/win/window.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL save) : m_pDlgWnd(dialog), m_bSaveAndValidate(save) {}
  // The control `id` of the dialog; null (and the exchange failed) when missing.
  HWND PrepareCtrl(int id);
  void Fail() { ok = false; }

  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  bool ok = true;
};

// Binds `control` to the dialog's control `id` the first time (subclassing
// it, so its message map and virtual hooks run); later calls do nothing.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// Limits the edit's text to `max_chars` bytes.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int max_chars);
