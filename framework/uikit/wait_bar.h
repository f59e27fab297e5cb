// The animated waiting strip: six cells fading from a base colour, rotated
// on every tick of timer 1 so that the bright cell runs along the strip.
#pragma once

#include <array>

#include "platform/afx/controls.h"
#include "platform/gdi/gdi_classes.h"

class CWaitBar : public CStatic {
 public:
  static constexpr int kCells = 6;
  static constexpr UINT_PTR kTimerId = 1;

  void SetColors(COLORREF base, COLORREF fade);
  void Start(UINT period_ms);
  void Stop();
  COLORREF CellColor(int cell) const { return cells_[size_t(cell)]; }

  BOOL horizontal = TRUE;
  BOOL forward = TRUE;

 protected:
  void OnTimer(UINT_PTR id);
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  static constexpr int kFadeSteps = 3;

  void ComputeCells();
  void RebuildBrushes();
  void DrawCells(CDC* dc);

  std::array<COLORREF, kCells> cells_{};
  COLORREF base_ = 0;
  COLORREF fade_ = 0xFFFFFF;
  std::array<CBrush, kCells> brushes_;
};
