/*
 * Wraps GDI calls for keyed and tiled bitmaps, text measuring and DPI scaling. Objects a helper
 * selects into a DC are swapped back before it returns, so the caller's DC keeps its font and
 * bitmap. The scaling helpers end in ScaleByDpi: two use a screen factor kept from their first
 * call, MoveWindowByDpi asks the screen at every call.
 */
#include "framework/draw_utils.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBaseDpi = 96;

// Without a screen DC, or when the reported value is not positive, 96 is used, so sizes stay
// unscaled.
int ScreenDpi(int index) {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, index) : kBaseDpi;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kBaseDpi;
}

}  // namespace

void DrawTransparentBitmap(HDC target, int x, int y, int width, int height, HDC source, int source_x,
                           int source_y, COLORREF key) {
  if (width <= 0 || height <= 0) return;
  TransparentBlt(target, x, y, width, height, source, source_x, source_y, width, height, key);
}

void TileBitmap(HDC dc, const RECT& rect, HBITMAP bitmap, COLORREF fill) {
  BITMAP info{};
  // Zero-sized bitmaps also take the fill, which keeps floor_mod from dividing by zero.
  if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    return;
  }
  // Tiles only where they can show: the grid is anchored at the origin, so
  // cutting the rectangle to the clip moves no tile.
  RECT shown{}, area{};
  if (GetClipBox(dc, &shown) == NULLREGION || !IntersectRect(&area, &rect, &shown)) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const int w = info.bmWidth, h = info.bmHeight;
  // Grid anchored at the origin: the first tile starts inside the bitmap.
  auto floor_mod = [](int v, int m) { return ((v % m) + m) % m; };
  // With h = 50 and top = -20, sy is 30 and rows 20; the next band starts at 0 with sy 0.
  for (int top = area.top; top < area.bottom;) {
    int sy = floor_mod(top, h);
    int rows = std::min(h - sy, int(area.bottom - top));
    for (int left = area.left; left < area.right;) {
      int sx = floor_mod(left, w);
      int cols = std::min(w - sx, int(area.right - left));
      BitBlt(dc, left, top, cols, rows, memory, sx, sy, SRCCOPY);
      left += cols;
    }
    top += rows;
  }
  SelectObject(memory, old);
  DeleteDC(memory);
}

SIZE GetTextSize(HDC dc, HFONT font, const char* text) {
  SIZE size{0, 0};
  HGDIOBJ old = SelectObject(dc, font);
  GetTextExtentPoint32(dc, text, int(strlen(text)), &size);
  SelectObject(dc, old);
  return size;
}

// The 64-bit product cannot overflow: 100 at 144 DPI gives 150, -5 gives -7.
int ScaleByDpi(int value, int dpi) { return int(int64_t(value) * dpi / kBaseDpi); }

int ScaleByDpiX(int value) {
  static const int dpi = ScreenDpi(LOGPIXELSX);
  return ScaleByDpi(value, dpi);
}

int ScaleByDpiY(int value) {
  static const int dpi = ScreenDpi(LOGPIXELSY);
  return ScaleByDpi(value, dpi);
}

BOOL MoveWindowByDpi(HWND window, int x, int y, int width, int height, BOOL repaint) {
  int dx = ScreenDpi(LOGPIXELSX), dy = ScreenDpi(LOGPIXELSY);
  return MoveWindow(window, ScaleByDpi(x, dx), ScaleByDpi(y, dy), ScaleByDpi(width, dx),
                    ScaleByDpi(height, dy), repaint);
}
