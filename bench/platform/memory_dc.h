// A memory DC over a compatible bitmap of its own, for the drawing
// benchmarks.
#pragma once

#include "platform/gdi/gdi.h"

struct MemoryDc {
  MemoryDc(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bitmap);
  }
  ~MemoryDc() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};
