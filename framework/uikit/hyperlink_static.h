// A static text that behaves like a link: the parent gets its clicks
// (STN_CLICKED), its target shows as a tooltip, it changes colour under the
// mouse and shows a hand cursor.
#pragma once

#include <string>

#include "platform/afx/controls.h"
#include "platform/gdi/gdi_classes.h"

class CHyperLinkStatic : public CStatic {
 public:
  static constexpr COLORREF kUseHighlight = 0xFFFFFFFF;

  CHyperLinkStatic();

  void SetColours(COLORREF link, COLORREF visited, COLORREF hover = kUseHighlight);
  // Null: no cursor of its own, the pointer stays as it was.
  void SetLinkCursor(HCURSOR cursor) { cursor_ = cursor; }
  void SetTarget(const std::string& target) { target_ = target; }
  const std::string& GetTarget() const { return target_; }
  void SetVisited(BOOL visited) { visited_ = visited; }
  BOOL IsHovered() const { return mouse_over_; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  void PreSubclassWindow() override;
  HBRUSH CtlColor(CDC* dc, UINT kind);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* window, UINT hit_test, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  static constexpr UINT_PTR kToolId = 1;

  void Redraw();

  COLORREF link_colour_ = RGB(0, 0, 238);
  COLORREF visited_colour_ = RGB(85, 26, 139);
  COLORREF hover_colour_;
  BOOL mouse_over_ = FALSE;
  BOOL visited_ = FALSE;
  BOOL underline_ = FALSE;
  std::string target_;
  CFont link_font_;
  HCURSOR cursor_ = nullptr;
  CToolTipCtrl tooltip_;
};
