// CMJOperateView: the strip of four buttons at the top of the right
// column: the rules page, the settings dialog, a spare command and closing
// the client. The skin gives its background and the buttons' size.
#pragma once

#include "framework/panes/game_form_view.h"
#include "mjtable/skin_bitmap.h"
#include "platform/afx/controls.h"

class CMJOperateView : public CGameFormView {
  DECLARE_DYNCREATE(CMJOperateView)

 public:
  static constexpr UINT kTemplateId = 139;
  static constexpr UINT kRulesButton = 1001;
  static constexpr UINT kSettingsButton = 1002;
  static constexpr UINT kSpareButton = 1003;
  static constexpr UINT kCloseButton = 1004;
  static constexpr int kDefaultButtonWidth = 50;
  static constexpr int kDefaultButtonHeight = 36;
  // Where the table has two rows of seats the small screen stacks the buttons.
  static constexpr int kColumnTableMode = 2;

  CMJOperateView();

  void DoDataExchange(CDataExchange* dx) override;
  void OnInitialUpdate() override;
  // The skin's background bitmap and button size.
  virtual void LoadSkin();
  virtual void LayoutButtons(int cx, int cy);

  int GetButtonWidth() const { return m_nButtonWidth; }
  int GetButtonHeight() const { return m_nButtonHeight; }
  CButton& Button(UINT id);
  HBITMAP GetBackground() const { return m_background.Get(); }

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  // Each button's face with its caption; the spare command, which does
  // nothing, shows greyed.
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnGameReady(WPARAM, LPARAM) { return 0; }
  void OnRulesButton();
  void OnSettingsButton();
  void OnSpareButton() {}
  void OnCloseButton();
  DECLARE_MESSAGE_MAP()

 private:
  CSkinBitmap m_background;
  int m_nButtonWidth = kDefaultButtonWidth;
  int m_nButtonHeight = kDefaultButtonHeight;
  CButton m_btnRules;
  CButton m_btnSettings;
  CButton m_btnSpare;
  CButton m_btnClose;
};
