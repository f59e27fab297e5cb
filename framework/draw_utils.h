// Drawing helpers the framework and the game layers share: transparent and
// tiled bitmaps, text measuring, and sizes scaled by the screen's DPI.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/win/window.h"

// Copies the source rectangle to (x, y) of `target`, leaving the target
// unchanged where the source has `key` colour.
void DrawTransparentBitmap(HDC target, int x, int y, int width, int height, HDC source, int source_x,
                           int source_y, COLORREF key);

// Covers `rect` with copies of `bitmap` on a grid anchored at the DC origin
// (neighbouring panes join seamlessly), or fills it with `fill` when there
// is no bitmap.
void TileBitmap(HDC dc, const RECT& rect, HBITMAP bitmap, COLORREF fill);

SIZE GetTextSize(HDC dc, HFONT font, const char* text);

// value x DPI / 96, truncated toward zero; the factors are measured once.
int ScaleByDpiX(int value);
int ScaleByDpiY(int value);
// The same on two given DPIs (ScaleByDpiX/Y use the screen's).
int ScaleByDpi(int value, int dpi);
// MoveWindow with x and width scaled horizontally, y and height vertically
// (the factors measured anew).
BOOL MoveWindowByDpi(HWND window, int x, int y, int width, int height, BOOL repaint);
