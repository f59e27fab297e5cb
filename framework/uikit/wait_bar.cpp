/*
 * Shows a band of colour that wanders along a bar while a timer runs. SetColors computes one
 * colour per cell, brightest-to-fade order being laid out around cell 3, and makes a brush for
 * each. Every tick of Start's timer rotates the colours by one cell, rebuilds the brushes and
 * draws at once; OnPaint redraws the same state without advancing it. Stop leaves the last picture
 * standing.
 */
#include "framework/uikit/wait_bar.h"

#include <algorithm>

namespace {

int Component(COLORREF colour, int shift) { return int((colour >> shift) & 0xFF); }

}  // namespace

BEGIN_MESSAGE_MAP(CWaitBar, CStatic)
  ON_WM_TIMER()
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CWaitBar::SetColors(COLORREF base, COLORREF fade) {
  base_ = base;
  fade_ = fade;
  ComputeCells();
  RebuildBrushes();
}

void CWaitBar::Start(UINT period_ms) {
  KillTimer(kTimerId);
  SetTimer(kTimerId, period_ms, nullptr);
}

void CWaitBar::Stop() { KillTimer(kTimerId); }

void CWaitBar::ComputeCells() {
  constexpr int kShifts[] = {0, 8, 16};
  int step[3];
  // The step is signed, positive where the base component is the larger. A difference smaller than
  // kFadeSteps divides to 0, and that component then keeps its base value in every cell.
  for (int c = 0; c < 3; ++c) step[c] = (Component(base_, kShifts[c]) - Component(fade_, kShifts[c])) / kFadeSteps;
  // One step towards the fade colour, never past it.
  auto fade_once = [&](COLORREF from) {
    COLORREF out = 0;
    for (int c = 0; c < 3; ++c) {
      int value = Component(from, kShifts[c]) - step[c];
      int limit = Component(fade_, kShifts[c]);
      // Going from 200 towards 100 in steps of 33 gives 167, 134, 101 and then 100, where it
      // stays.
      if (step[c] > 0) value = std::max(value, limit);
      if (step[c] < 0) value = std::min(value, limit);
      out |= COLORREF(value) << kShifts[c];
    }
    return out;
  };
  cells_[3] = base_;
  for (int i = 2; i >= 0; --i) cells_[size_t(i)] = fade_once(cells_[size_t(i) + 1]);
  for (int i = 4; i < kCells; ++i) cells_[size_t(i)] = fade_once(cells_[size_t(i) - 1]);
}

void CWaitBar::RebuildBrushes() {
  for (int i = 0; i < kCells; ++i) {
    // The old brush must go first, as this runs on every tick and would otherwise leave brushes
    // behind.
    brushes_[size_t(i)].DeleteObject();
    brushes_[size_t(i)].CreateSolidBrush(cells_[size_t(i)]);
  }
}

void CWaitBar::DrawCells(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, fade_);
  const int extent = horizontal ? client.Width() : client.Height();
  const int cell = extent / kCells;
  for (int i = 0; i < kCells; ++i) {
    int from = i * cell;
    // The last cell takes the pixels lost in the division: 100 pixels over 8 cells would give 12
    // each, with the last running from 84 to 100.
    int to = i == kCells - 1 ? extent : from + cell;
    CRect r = horizontal ? CRect(client.left + from, client.top, client.left + to, client.bottom)
                         : CRect(client.left, client.top + from, client.right, client.top + to);
    ::FillRect(dc->m_hDC, &r, static_cast<HBRUSH>(brushes_[size_t(i)].m_hObject));
  }
}

void CWaitBar::OnTimer(UINT_PTR id) {
  if (id == kTimerId) {
    if (forward) {
      // Rotating through reverse iterators moves each colour one index up and the last one to the
      // front; the other branch moves them down.
      std::rotate(cells_.rbegin(), cells_.rbegin() + 1, cells_.rend());
    } else {
      std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
    }
    RebuildBrushes();
    CDC* dc = GetDC();
    DrawCells(dc);
    ReleaseDC(dc);
  }
  CStatic::OnTimer(id);
}

void CWaitBar::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  DrawCells(CDC::FromHandle(dc));
  EndPaint(m_hWnd, &ps);
}
