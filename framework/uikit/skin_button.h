// The client's push button: flat, owner-drawn, lit while the mouse is over
// it, with an icon beside or instead of its caption, per-state colours and
// a tooltip. Any button subclassed by it turns owner-drawn.
#pragma once

#include <array>
#include <memory>

#include "platform/afx/controls.h"
#include "platform/gdi/gdi_classes.h"

class CSkinButton : public CButton {
 public:
  enum ColorIndex : int { kBkIn = 0, kFgIn, kBkOut, kFgOut, kBkFocus, kFgFocus, kColorCount };
  enum Result : DWORD { kOk = 0, kIconFailed = 1, kBadIndex = 3, kBadOffset = 5, kBadStyle = 6 };

  CSkinButton();
  ~CSkinButton() override;

  // Takes both icons (the second, shown while the button is idle, may be
  // null); kIconFailed when the first is not an icon.
  DWORD SetIcon(HICON icon, HICON idle_icon = nullptr);
  DWORD SetColor(int index, COLORREF colour, BOOL repaint = TRUE);
  DWORD OffsetColor(int index, int offset, BOOL repaint = TRUE);
  COLORREF GetColor(int index) const { return colours_[size_t(index)]; }
  void SetDefaultColors(BOOL repaint = TRUE);
  void SetTooltipText(LPCSTR text, BOOL activate = TRUE);
  int GetCheck() const { return check_; }
  void SetCheck(int check, BOOL repaint = TRUE);
  DWORD SetPressedStyle(int style, BOOL repaint = TRUE);
  BOOL IsHovered() const { return mouse_over_; }

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  virtual void OnDrawBackground(CDC* dc, const CRect& rect);
  virtual void OnDrawBorder(CDC*, const CRect&) {}
  virtual void DrawTheIcon(CDC* dc, BOOL has_caption, const CRect& item, CRect& caption);
  virtual void DrawTheText(CDC* dc, LPCSTR caption, CRect& rect);

  void PreSubclassWindow() override;
  void OnMouseMove(UINT flags, CPoint point);
  void OnMouseLeave();
  void OnKillFocus(CWnd* next);
  void OnCancelMode();
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnEnable(BOOL enable);
  UINT OnGetDlgCode();
  HBRUSH CtlColor(CDC* dc, UINT kind);
  void OnClicked();
  LRESULT OnSetStyle(WPARAM style, LPARAM redraw);
  LRESULT OnSetCheck(WPARAM check, LPARAM);
  LRESULT OnGetCheck(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  struct Icon {
    HICON handle = nullptr;
    int width = 0;
    int height = 0;
  };

  void CancelHover();
  void FreeIcons();
  void Repaint(BOOL repaint);

  CPoint image_origin_{3, 3};
  CPoint pressed_offset_{1, 1};
  BOOL flat_ = TRUE;
  BOOL mouse_over_ = FALSE;
  BOOL pressed_ = FALSE;
  BOOL focused_ = FALSE;
  BOOL disabled_ = FALSE;
  BOOL default_ = FALSE;
  BOOL check_box_ = FALSE;
  BOOL draw_border_ = TRUE;
  BOOL draw_flat_focus_ = FALSE;
  std::array<COLORREF, kColorCount> colours_{};
  std::unique_ptr<CToolTipCtrl> tooltip_;
  BOOL always_track_ = TRUE;
  int check_ = 0;
  std::array<Icon, 2> icons_{};
};
