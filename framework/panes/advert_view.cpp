/*
 * Creates the browser control once, keeps it at the size of the client area and sends it to the
 * address that comes with the ready message.
 */
#include "framework/panes/advert_view.h"

#include "framework/panes/pane_messages.h"

IMPLEMENT_DYNCREATE(CAdvertView, CGameFormView)

BEGIN_MESSAGE_MAP(CAdvertView, CGameFormView)
  ON_WM_SIZE()
  ON_MESSAGE(WM_GAME_READY, OnGameReady)
END_MESSAGE_MAP()

void CAdvertView::OnInitialUpdate() {
  CGameFormView::OnInitialUpdate();
  if (browser_.m_hWnd || !browser_.CreateFromStatic(kBrowserStaticId, this)) return;
  // The pane may have its size already: the browser fills it from the start.
  CRect client;
  GetClientRect(&client);
  browser_.MoveWindow(0, 0, client.Width(), client.Height());
}

void CAdvertView::OnSize(UINT type, int cx, int cy) {
  OnSizeChanged(type, cx, cy);
  if (browser_.m_hWnd) browser_.MoveWindow(0, 0, cx, cy);
}

LRESULT CAdvertView::OnGameReady(WPARAM address, LPARAM) {
  // Taken before the browser is checked, so the heap copy is freed even when there is nothing to
  // navigate.
  std::unique_ptr<char[]> copy = TakeAdvertAddress(address);
  if (!copy) return 0;
  CString url(copy.get());
  copy.reset();
  if (browser_.m_hWnd) browser_.NavigatePost(url);
  return 0;
}
