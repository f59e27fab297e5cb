// The main frame's splitter with skinned bars: a drawing mode picks the
// look of borders and bars, mode 2 and 3 tile the skin's bar bitmaps
// (which the splitter does not own).
#pragma once

#include "platform/afx/splitter_wnd.h"

class CSkinSplitterWnd : public CSplitterWnd {
 public:
  CSkinSplitterWnd();

  void SetDrawMode(int mode) { draw_mode_ = mode; }
  void SetBarBitmaps(HBITMAP vertical, HBITMAP horizontal) {
    vertical_bar_ = vertical;
    horizontal_bar_ = horizontal;
  }
  void SetBarColor(COLORREF colour) { bar_colour_ = colour; }

  void OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect) override;

 private:
  int draw_mode_ = 0;
  COLORREF bar_colour_;
  HBITMAP vertical_bar_ = nullptr;
  HBITMAP horizontal_bar_ = nullptr;
};

// Covers `rect` with copies of `bitmap` anchored at the device origin;
// nothing for a null or empty bitmap.
void TileBitmap(HDC dc, HBITMAP bitmap, const RECT& rect);
