// Bitmaps: device-dependent (32-bit, or monochrome masks), DIB sections and
// the calls that read and write their bits.
#pragma once

#include "platform/gdi/gdi_types.h"

// Planes 1; 1 bit (a mask) or 32 bits per pixel. Bits, when given, are rows
// of bmWidthBytes as GetBitmapBits returns them.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
// Always a 32-bit colour bitmap, zero-filled.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// 32-bit BI_RGB only; a negative biHeight makes the rows top-down in memory.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);

// Rows top-down, bmWidthBytes each (4 x width for colour bitmaps). Copies at
// most `count` bytes; returns the bytes copied.
LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);

// Reads scan lines as the header asks (32, 24 or 16 bits (5-5-5), BI_RGB, bottom-up for a
// positive height). With null bits, fills in the header. Returns the lines.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info,
              UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
