/*
 * Slides a popup up from a fixed bottom line, holds it and sinks it again, driven by two timers.
 * Popup starts the slide timer, OnTimer moves top_, and Slide turns top_ and bottom_line_ into the
 * window's rectangle. At full height the hold timer takes over; its tick, or StartHide, turns the
 * motion downwards. The end of the window deletes the object in PostNcDestroy. The open count and
 * the hook flags are shared by all popups.
 */
#include "framework/uikit/slide_popup_dlg.h"

#include <atomic>

#include "platform/afx/log_line.h"
#include "platform/afx/resources.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kNextPopupShift = 10;
constexpr int kRightMargin = 250;

// Program-wide: the popups open now, and the one-shot hook flags.
std::atomic<int> open_popups{0};
std::atomic<bool> risen_half_pending{true};
std::atomic<bool> fallen_two_thirds_pending{true};
std::atomic<bool> fallen_half_pending{true};

}  // namespace

BEGIN_MESSAGE_MAP(CSlidePopupDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSlidePopupDlg::CSlidePopupDlg() {
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  bottom_line_ = work.bottom;
  top_ = work.bottom;
  // The count is read at construction, not in Popup: with a work area ending at 1920 and two
  // popups open, left_ is 1920 - 20 - 250 = 1650.
  left_ = work.right - kNextPopupShift * open_popups.load() - kRightMargin;
}

int CSlidePopupDlg::OpenCount() { return open_popups.load(); }

void CSlidePopupDlg::ResetHookFlags() {
  risen_half_pending = fallen_two_thirds_pending = fallen_half_pending = true;
}

BOOL CSlidePopupDlg::Popup(UINT template_id, CWnd* keep_in_front, int) {
  top_ = bottom_line_;
  painter_.mode = CBackPainter::kFromTop;
  // The painter gets the colours here, so SetFillColor or SetBackColor after Popup does not reach
  // it.
  painter_.SetColors({fill_, fill_, background_});
  if (!afx::FindDialogTemplate(int(template_id))) {
    // No window will ever come to delete the popup: it goes now.
    afx::LogLine("slide popup: no dialog %u", template_id);
    delete this;
    return FALSE;
  }
  if (!Create(template_id, nullptr)) return FALSE;  // the window's end deleted it
  if (keep_in_front && ::IsWindow(keep_in_front->m_hWnd)) keep_in_front->SetForegroundWindow();
  rising_ = TRUE;
  SetTimer(kSlideTimer, kSlideMs);
  // Set only once the window exists, so that PostNcDestroy after a failed Create does not lower a
  // count that was never raised.
  counted_ = true;
  ++open_popups;
  return TRUE;
}

void CSlidePopupDlg::StartHide() {
  KillTimer(kHoldTimer);
  SetTimer(kSlideTimer, kSlideMs);
  rising_ = FALSE;
}

BOOL CSlidePopupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

void CSlidePopupDlg::PostNcDestroy() {
  if (counted_) --open_popups;
  delete this;
}

void CSlidePopupDlg::OnTimer(UINT_PTR id) {
  if (id == kHoldTimer) {
    KillTimer(kHoldTimer);
    SetTimer(kSlideTimer, kSlideMs);
    rising_ = FALSE;
    return;
  }
  if (id != kSlideTimer) {
    CDialog::OnTimer(id);
    return;
  }
  if (rising_) {
    top_ -= kStep;
    // With height 120 and steps of 5, the 24th tick ends the rise and the window stays at the 115
    // pixels of the 23rd.
    if (top_ <= bottom_line_ - height_) {
      // Full height: this tick does not move the window.
      KillTimer(kSlideTimer);
      SetTimer(kHoldTimer, hold_ms_);
      OnRisen();
      return;
    }
    // The height test comes first, so the flag is spent only when the mark is reached. Slide still
    // runs after the hook, so an override must not delete the popup.
    if (2 * (bottom_line_ - top_) >= height_ && risen_half_pending.exchange(false)) OnRisenHalf();
  } else {
    top_ += kStep;
    if (top_ >= bottom_line_) {
      KillTimer(kSlideTimer);
      DestroyWindow();  // deletes this
      return;
    }
    const int shown = bottom_line_ - top_;
    // Both marks are multiplied out to avoid rounding: at height 120 they fall at 80 and 60 pixels
    // shown.
    if (3 * shown <= 2 * height_ && fallen_two_thirds_pending.exchange(false)) OnFallenTwoThirds();
    if (2 * shown <= height_ && fallen_half_pending.exchange(false)) OnFallenHalf();
  }
  Slide();
}

void CSlidePopupDlg::Slide() {
  SetWindowPos(nullptr, left_, top_, width_, bottom_line_ - top_, SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate();
  ShowWindow(SW_SHOWNOACTIVATE);
}

void CSlidePopupDlg::PaintBackground(HDC dc) {
  painter_.Draw(CDC::FromHandle(dc), CRect(0, 0, width_, bottom_line_ - top_), 0, -1, 0);
}

BOOL CSlidePopupDlg::OnEraseBkgnd(CDC* dc) {
  if (dc) PaintBackground(dc->m_hDC);
  return TRUE;
}

void CSlidePopupDlg::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  PaintBackground(dc);
  EndPaint(m_hWnd, &ps);
}

HBRUSH CSlidePopupDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  // The default first: a label that colours itself (a link) still does.
  HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
  // For static controls the null brush replaces the default one, so the popup's painted background
  // shows through behind their text.
  if (kind != CTLCOLOR_STATIC) return brush;
  dc->SetBkMode(TRANSPARENT);
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}
