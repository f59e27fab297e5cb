// CAdvertView: the pane that shows the room's advert page in a web control
// that takes the place of its template's static 135 and fills the pane.
// The ready message brings the page address as a heap copy, which the pane
// frees.
#pragma once

#include "framework/panes/game_form_view.h"
#include "framework/uikit/html_ctrl.h"

class CAdvertView : public CGameFormView {
  DECLARE_DYNCREATE(CAdvertView)

 public:
  static constexpr UINT kTemplateId = 132;
  static constexpr UINT kBrowserStaticId = 135;

  CAdvertView() : CGameFormView(kTemplateId) {}

  void OnInitialUpdate() override;
  CHtmlCtrl& Browser() { return browser_; }

 protected:
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnGameReady(WPARAM address, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  CHtmlCtrl browser_;
};
