// A saved picture of the GDI table read back, for checks at the areas'
// computed rectangles: points are the table view's, `origin` is where the
// view's corner lies in the picture (the main window's picture has panes
// beside it).
#pragma once

#include <png.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace mj_test {

struct Picture {
  int width = 0, height = 0;
  POINT origin{0, 0};
  std::vector<uint8_t> rgb;
  // CLR_INVALID outside the picture.
  COLORREF At(int x, int y) const {
    x += int(origin.x);
    y += int(origin.y);
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return RGB(p[0], p[1], p[2]);
  }
  int Count(const RECT& r, COLORREF c) const {
    int n = 0;
    for (int y = int(r.top); y < int(r.bottom); ++y)
      for (int x = int(r.left); x < int(r.right); ++x) n += At(x, y) == c;
    return n;
  }
};

// An empty picture when the file cannot be read.
inline Picture ReadPng(const std::string& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.width = int(image.width);
  p.height = int(image.height);
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) p = Picture{};
  return p;
}

// The yellow of the seats' names and the label's lines.
inline bool IsYellow(COLORREF c) {
  return c != CLR_INVALID && GetRValue(c) > 150 && GetGValue(c) > 150 && GetBValue(c) < 100;
}

inline int Yellow(const Picture& p, const RECT& r) {
  int n = 0;
  for (int y = int(r.top); y < int(r.bottom); ++y)
    for (int x = int(r.left); x < int(r.right); ++x) n += IsYellow(p.At(x, y));
  return n;
}

}  // namespace mj_test
