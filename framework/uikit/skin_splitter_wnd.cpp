/*
 * Paints a splitter's borders and bars in the look that draw_mode_ picks, and fills areas with a
 * repeated bitmap. OnDrawSplitter settles borders alone in modes 0 to 4; for bars it lets the base
 * class draw first and then paints over the result. Modes 2 and 3 pass the bar to TileBitmap.
 */
#include "framework/uikit/skin_splitter_wnd.h"

#include <algorithm>

#include "platform/gdi/gdi_classes.h"

namespace {

constexpr int kBarPixels = 5;

}  // namespace

CSkinSplitterWnd::CSkinSplitterWnd() : bar_colour_(::GetSysColor(COLOR_BTNSHADOW)) {
  m_cxSplitter = m_cySplitter = kBarPixels;
  m_cxSplitterGap = m_cySplitterGap = kBarPixels;
  m_cxBorderShare = m_cyBorderShare = 0;
  m_cxBorder = m_cyBorder = 1;
}

void TileBitmap(HDC dc, HBITMAP bitmap, const RECT& rect) {
  BITMAP info{};
  if (!bitmap || !::GetObject(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return;
  const int width = int(info.bmWidth), height = int(info.bmHeight);
  // Tiles only where they can show; the grid stays anchored at the origin.
  RECT shown{}, area{};
  if (::GetClipBox(dc, &shown) == NULLREGION || !::IntersectRect(&area, &rect, &shown)) return;
  HDC source = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(source, bitmap);
  // C++ gives -3 % 8 as -3, so the size is added back to get 5, a valid offset into the bitmap.
  auto phase = [](int at, int size) { return ((at % size) + size) % size; };
  for (int y = area.top; y < area.bottom;) {
    int sy = phase(y, height);
    // Only the first tile can start inside the bitmap: from y 10 with height 8, sy is 2 and h at
    // most 6, so the next row starts at 16 with sy 0.
    int h = std::min(height - sy, int(area.bottom) - y);
    for (int x = area.left; x < area.right;) {
      int sx = phase(x, width);
      int w = std::min(width - sx, int(area.right) - x);
      ::BitBlt(dc, x, y, w, h, source, sx, sy, SRCCOPY);
      x += w;
    }
    y += h;
  }
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

void CSkinSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect) {
  if (dc && type == splitBorder) {
    switch (draw_mode_) {
      case 0: dc->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT)); return;
      case 1: dc->Draw3dRect(&rect, ::GetSysColor(COLOR_GRAYTEXT), ::GetSysColor(COLOR_BTNHIGHLIGHT)); return;
      case 2:
      case 3: return;
      case 4: dc->Draw3dRect(&rect, bar_colour_, bar_colour_); return;
      default: break;
    }
  }
  CSplitterWnd::OnDrawSplitter(dc, type, rect);
  if (!dc || type != splitBar) return;
  switch (draw_mode_) {
    case 1:
    case 4: dc->FillSolidRect(&rect, bar_colour_); break;
    case 2:
    case 3: {
      // A square bar counts as upright. If that direction has no bitmap, TileBitmap draws nothing
      // and the base class's bar stays.
      const bool upright = rect.right - rect.left <= rect.bottom - rect.top;
      TileBitmap(dc->m_hDC, upright ? vertical_bar_ : horizontal_bar_, rect);
      break;
    }
    default: break;
  }
}
