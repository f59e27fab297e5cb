/*
 * Holds what the panes share: finding the application, warning the skin library before a hide,
 * widening the window by its border and filtering out repeated sizes.
 */
#include "framework/panes/game_form_view.h"

#include "platform/afx/win_app.h"

CGamePaneApp* GetPaneApp() { return dynamic_cast<CGamePaneApp*>(AfxGetApp()); }

IMPLEMENT_DYNAMIC(CGameFormView, CFormView)

BEGIN_MESSAGE_MAP(CGameFormView, CFormView)
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
END_MESSAGE_MAP()

void CGameFormView::ShowPane(int show) {
  if (!show) {
    if (CGamePaneApp* app = GetApp()) app->SkinPaneHiding(m_hWnd);
  }
  ShowWindow(show);
}

void CGameFormView::RefreshPane() {
  Invalidate(TRUE);
  UpdateWindow();
}

CGamePaneApp* CGameFormView::GetApp() { return GetPaneApp(); }

void CGameFormView::OnWindowPosChanging(WINDOWPOS* pos) {
  Default();
  // The pane's border lies one pixel outside the place its parent gives it.
  pos->x -= 1;
  // A place of 100 by 50 at (10, 20) becomes 102 by 52 at (9, 19).
  pos->y -= 1;
  pos->cx += 2;
  pos->cy += 2;
}

int CGameFormView::OnSizeChanged(UINT, int cx, int cy) {
  // A zero size is not recorded, so returning from it to the old size reports no change.
  if (cx == 0 || cy == 0 || (cx == last_width_ && cy == last_height_)) return 0;
  last_width_ = cx;
  last_height_ = cy;
  return 1;
}
