// The notice popups' base: a modeless dialog owned by the desktop that
// rises out of the bottom of the work area at the right, stays for its hold
// time, sinks back and deletes itself. Each popup opened while others are
// open stands 10 pixels further left. Create it with new; it deletes itself.
#pragma once

#include "framework/uikit/back_painter.h"
#include "platform/afx/dialog.h"

class CSlidePopupDlg : public CDialog {
 public:
  static constexpr UINT_PTR kSlideTimer = 10;
  static constexpr UINT_PTR kHoldTimer = 100;
  static constexpr UINT kSlideMs = 20;
  static constexpr int kStep = 5;

  CSlidePopupDlg();

  // Before Popup.
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void SetHoldSeconds(int seconds) { hold_ms_ = UINT(seconds) * 1000; }
  void SetFillColor(COLORREF colour) { fill_ = colour; }
  void SetBackColor(COLORREF colour) { background_ = colour; }
  void SetLeft(int x) { left_ = x; }
  void RaiseBottom(int pixels) { bottom_line_ -= pixels; }

  // Creates the dialog from `template_id`, hidden at height 0, brings
  // `keep_in_front` back to the foreground and starts rising. On failure
  // the object has deleted itself.
  BOOL Popup(UINT template_id, CWnd* keep_in_front = nullptr, int unused = 0);
  // Sinks from wherever the popup stands.
  void StartHide();

  // The window's rectangle on the screen as the slide has it.
  CRect Current() const { return CRect(left_, top_, left_ + width_, bottom_line_); }
  BOOL IsRising() const { return rising_; }

  // Popups open in the program.
  static int OpenCount();
  // The one-shot hooks fire for the first popup of a run; tests start a
  // new run here.
  static void ResetHookFlags();

  BOOL OnInitDialog() override;

 protected:
  void PostNcDestroy() override;
  virtual void OnFallenTwoThirds() {}
  virtual void OnRisenHalf() {}
  virtual void OnRisen() {}
  virtual void OnFallenHalf() {}

  void OnTimer(UINT_PTR id);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  DECLARE_MESSAGE_MAP()

 private:
  void Slide();
  void PaintBackground(HDC dc);

  COLORREF background_ = 0xFFFFFF;
  COLORREF fill_ = 0;
  int top_ = 0;
  int bottom_line_ = 0;  // the work area's bottom, less any raise
  int left_ = 0;
  int width_ = 240;
  int height_ = 120;
  UINT hold_ms_ = 3000;
  BOOL rising_ = TRUE;
  bool counted_ = false;
  CBackPainter painter_;
};
