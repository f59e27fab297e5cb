/*
 * Runs a table view's once-a-second timer, cursor and background. A size change invalidates the
 * client area and stretches the source bitmap into a cached copy, which DrawBackground then copies
 * from piece by piece, so the scaling is done once per size and not per paint. Without a cached
 * copy it fills with the plain colour.
 */
#include "framework/panes/game_table_view.h"

#include "platform/gdi/gdi.h"

IMPLEMENT_DYNAMIC(CGameTableView, CGameFormView)

BEGIN_MESSAGE_MAP(CGameTableView, CGameFormView)
  ON_WM_SETCURSOR()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CGameTableView::CGameTableView(UINT template_id)
    : CGameFormView(template_id),
      hand_(::LoadCursor(nullptr, IDC_HAND)),
      arrow_(::LoadCursor(nullptr, IDC_ARROW)),
      move_(::LoadCursor(nullptr, IDC_SIZEALL)) {}

CGameTableView::~CGameTableView() { DeleteStretched(); }

void CGameTableView::DeleteStretched() {
  if (stretched_) ::DeleteObject(stretched_);
  stretched_ = nullptr;
}

void CGameTableView::StartTickTimer() {
  // The stored id may be one a derived view set through SetTickTimerId, so that timer is ended
  // too.
  if (tick_timer_) KillTimer(tick_timer_);
  tick_timer_ = SetTimer(kTickTimer, kTickPeriodMs);
}

void CGameTableView::StopTickTimer() {
  if (!tick_timer_) return;
  KillTimer(tick_timer_);
  tick_timer_ = 0;
}

void CGameTableView::OnInitialUpdate() {
  CGameFormView::OnInitialUpdate();
  SetScrollSizes(MM_TEXT, SIZE{0, 0});
}

BOOL CGameTableView::OnSetCursor(CWnd*, UINT, UINT) {
  switch (cursor_mode_) {
    case kArrowCursor: ::SetCursor(arrow_); break;
    case kHandCursor: ::SetCursor(hand_); break;
    case kMoveCursor: ::SetCursor(move_); break;
    default: break;
  }
  // TRUE ends the message here; default handling would put the window class's cursor back.
  return TRUE;
}

void CGameTableView::OnSize(UINT type, int cx, int cy) {
  if (!OnSizeChanged(type, cx, cy)) return;
  RECT all{0, 0, cx, cy};
  InvalidateRect(&all, TRUE);
  // Invalidating only marks the area, so the new bitmap is ready before the later paint message.
  RebuildBackground();
}

BOOL CGameTableView::RebuildBackground() {
  if (!source_bitmap_) return FALSE;
  DeleteStretched();
  BITMAP source{};
  ::GetObject(source_bitmap_, sizeof source, &source);
  RECT client{};
  GetClientRect(&client);
  HDC window_dc = ::GetDC(m_hWnd);
  // Made from the window's DC, because a fresh memory DC holds a monochrome bitmap and would give
  // a monochrome copy.
  stretched_ = ::CreateCompatibleBitmap(window_dc, client.right, client.bottom);
  HDC to = ::CreateCompatibleDC(window_dc);
  HDC from = ::CreateCompatibleDC(window_dc);
  HGDIOBJ old_to = ::SelectObject(to, stretched_);
  HGDIOBJ old_from = ::SelectObject(from, source_bitmap_);
  ::StretchBlt(to, 0, 0, client.right, client.bottom, from, 0, 0, source.bmWidth, source.bmHeight, SRCCOPY);
  ::SelectObject(from, old_from);
  ::SelectObject(to, old_to);
  ::DeleteDC(from);
  ::DeleteDC(to);
  ::ReleaseDC(m_hWnd, window_dc);
  return TRUE;
}

void CGameTableView::DrawBackground(CDC* dc, const RECT& rect) {
  if (!dc) return;
  if (!stretched_) {
    HBRUSH brush = ::CreateSolidBrush(background_colour_);
    ::FillRect(dc->m_hDC, &rect, brush);
    ::DeleteObject(brush);
    return;
  }
  // Source and target share client coordinates: a rect from (10,20) to (50,60) copies 40 x 40
  // pixels from (10,20) in the cached bitmap.
  HDC from = ::CreateCompatibleDC(dc->m_hDC);
  HGDIOBJ old = ::SelectObject(from, stretched_);
  ::BitBlt(dc->m_hDC, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, from, rect.left, rect.top,
           SRCCOPY);
  ::SelectObject(from, old);
  ::DeleteDC(from);
}
