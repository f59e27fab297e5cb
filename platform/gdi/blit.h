// Block transfers between DCs: raster operations, stretching (HALFTONE is an
// area-averaging scale, COLORONCOLOR picks the nearest pixel) and colour-key
// transparency. All of them are clipped to the destination's clip and to
// the source bitmap.
#pragma once

#include "platform/gdi/gdi_types.h"

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop);
BOOL PatBlt(HDC dest, int x, int y, int width, int height, DWORD rop);
// Copies the source leaving out pixels of colour `transparent` (stretching
// with the nearest pixel when the sizes differ).
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                    int src_width, int src_height, UINT transparent);
int StretchDIBits(HDC dest, int x, int y, int width, int height, int src_x, int src_y,
                  int src_width, int src_height, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dest, int x, int y, DWORD width, DWORD height, int src_x, int src_y,
                      UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
