// CExitRequestDlg: the dialog a seated player gets when closing the window
// during a game (dialog 3002). He may ask the others to let him go (at most
// twice a game), force the exit, or keep playing. Asking sends the request
// and closes the dialog with IDCANCEL, so the player stays until the others
// agree; forcing ends it with IDOK and the window closes. The hand's end
// takes its question away: the dialog closes and the window with it.
#pragma once

#include "platform/afx/dialog.h"

class IExitSite;

class CExitRequestDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 3002;
  static constexpr int kReasonEdit = 3008;
  static constexpr int kRequestButton = 3009;
  // Requests a chair may make in one game.
  static constexpr int kMaxRequests = 2;
  // Bytes of reason the edit takes (a GBK character takes one or two).
  static constexpr UINT kReasonLimit = 60;
  static constexpr COLORREF kChatColour = 0x2C5858;
  // The hand ended while the dialog was open: it closes with kHandOver, and
  // the window closes as it does when no game runs.
  static constexpr UINT kHandOverMessage = WM_APP + 0x126;
  static constexpr INT_PTR kHandOver = 100;

  // The site must outlive the dialog's modal run.
  CExitRequestDlg(CWnd* parent, IExitSite& site) : CDialog(kTemplateId, parent), site_(site) {}

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void OnRequestExit();
  LRESULT OnHandOver(WPARAM, LPARAM);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  int ButtonRowTop() const;
  void LayOutButtons(bool no_forced_exit);

  IExitSite& site_;
};
