// Device contexts: creation, selection with GDI's ownership rules, saved
// states, attributes and device capabilities.
//
// Ownership as in GDI: a DC holds what is selected into it but owns none of
// it; DeleteObject of a bitmap that sits in a DC fails, while a deleted pen,
// brush or font stays usable by the DC that holds it until it is replaced.
// DeleteDC lets go of everything selected. A bitmap sits in one DC at most.
#pragma once

#include "platform/gdi/gdi_types.h"

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// A negative level counts back from the most recent save.
BOOL RestoreDC(HDC dc, int saved);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int id);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
DWORD GetObjectType(HGDIOBJ object);
// BITMAP or DIBSECTION for bitmaps, LOGPEN, LOGBRUSH, LOGFONT; with a null
// buffer the size needed.
int GetObject(HGDIOBJ object, int size, LPVOID out);
inline int GetObjectA(HGDIOBJ object, int size, LPVOID out) { return GetObject(object, size, out); }

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
int SetMapMode(HDC dc, int mode);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT out);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT out);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT out);

// BITSPIXEL 32, PLANES 1, LOGPIXELSX/Y 96, HORZRES/VERTRES the screen size.
int GetDeviceCaps(HDC dc, int index);
