// CGameFormView: the base of the main window's panes, a form view laid out
// from a dialog template. Its one-pixel border falls outside its parent's
// area, it erases nothing, and WM_SIZE reports only real size changes.
#pragma once

#include "framework/panes/pane_app.h"
#include "platform/afx/doc_view.h"

class CGameFormView : public CFormView {
  DECLARE_DYNAMIC(CGameFormView)

 public:
  explicit CGameFormView(UINT template_id) : CFormView(template_id) {}

  // Hides (0) or shows the pane; the skin library hears of a hide first.
  virtual void ShowPane(int show);
  // Repaints the whole pane now, erasing first.
  virtual void RefreshPane();
  // The application object; null when there is none.
  virtual CGamePaneApp* GetApp();

  void DoDataExchange(CDataExchange*) override {}

 protected:
  // Records a new client size: 0 when cx or cy is 0 or the size is the
  // recorded one, else 1.
  int OnSizeChanged(UINT type, int cx, int cy);
  int LastWidth() const { return last_width_; }
  int LastHeight() const { return last_height_; }

  void OnWindowPosChanging(WINDOWPOS* pos);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnSize(UINT type, int cx, int cy) { OnSizeChanged(type, cx, cy); }
  DECLARE_MESSAGE_MAP()

 private:
  int last_width_ = 0;
  int last_height_ = 0;
};
