/*
 * Spreads the operation pane's buttons evenly over its width, leaving out those that do not fit;
 * LayoutButtons then moves the windows there and centres the row vertically.
 */
#include "game/frame/operate_view.h"

IMPLEMENT_DYNCREATE(COperateView, CMJOperateView)

COperateView::Placement COperateView::PlaceButtons(int cx) {
  const int w = kButtonWidth;
  const int away = cx + kHiddenOffset;
  if (cx < w) return {0, away, away, away};
  if (cx < 2 * w) return {(cx - w) / 2, away, away, away};
  if (cx < 3 * w) {
    const int g = (cx - 2 * w) / 3;
    return {2 * g + w, g, away, away};
  }
  if (cx < 4 * w) {
    const int g = (cx - 3 * w) / 4;
    return {3 * g + 2 * w, 2 * g + w, g, away};
  }
  // At cx = 300, g is 108 / 5 = 21: rules at 21, settings at 90, spare at 159, close at 228.
  const int g = (cx - 4 * w) / 5;
  return {4 * g + 3 * w, 2 * g + w, g, 3 * g + 2 * w};
}

void COperateView::LayoutButtons(int cx, int cy) {
  const Placement at = PlaceButtons(cx);
  const int y = (cy - kButtonHeight) / 2;
  const struct {
    UINT id;
    int x;
  } buttons[] = {{kCloseButton, at.close}, {kSettingsButton, at.settings}, {kRulesButton, at.rules},
                 {kSpareButton, at.spare}};
  for (const auto& b : buttons) {
    CButton& button = Button(b.id);
    // A button that has no window yet is passed over.
    if (!button.GetSafeHwnd()) continue;
    button.MoveWindow(b.x, y, kButtonWidth, kButtonHeight, TRUE);
    button.Invalidate();
  }
}
