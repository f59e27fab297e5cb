// A memory DC over a top-down 32-bit DIB section whose pixels a test reads
// directly.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/gdi/gdi.h"

#include <ostream>

inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

struct TestSurface {
  TestSurface(int w, int h, bool bottom_up = false) : width(w), height(h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row 0 of `bits` is the top of the picture; a
    // positive one stores the bottom row first, which At undoes.
    info.bmiHeader.biHeight = bottom_up ? h : -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = SelectObject(dc, bitmap);
    this->bottom_up = bottom_up;
  }
  ~TestSurface() {
    // A bitmap cannot be deleted while a DC holds it, so the original goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  TestSurface(const TestSurface&) = delete;
  TestSurface& operator=(const TestSurface&) = delete;

  // Pixel (x, y) of the picture, 0x00RRGGBB.
  uint32_t& At(int x, int y) { return bits[(bottom_up ? height - 1 - y : y) * width + x]; }
  void Fill(uint32_t p) {
    for (int i = 0; i < width * height; ++i) bits[i] = p;
  }
  // Bounding box of pixels that differ from `background`; empty when none.
  RECT Ink(uint32_t background) {
    // Starts inside out, so the first differing pixel sets all four edges: a single pixel at (3,
    // 4) gives {3, 4, 4, 5}, right and bottom being exclusive.
    RECT r{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // The top byte is masked off the pixel but not off `background`, so callers pass a colour
        // whose top byte is zero.
        if ((At(x, y) & 0xFFFFFF) == background) continue;
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
    }
    // No pixel differed: the inside-out start becomes all zeros, which tests compare with RECT{}.
    if (r.left >= r.right) r = RECT{};
    return r;
  }

  int width, height;
  bool bottom_up;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
};
