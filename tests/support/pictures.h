// Pictures for drawing tests: a 32-bit canvas to draw into and read back
// (and save as PNG to look at), and PNG files made on the spot.
#pragma once

#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

// A 32-bit picture to draw into, read back pixel by pixel.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    uint32_t p = bits_[size_t(y) * size_t(width_) + size_t(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // How many pixels of the rectangle have the colour.
  int Count(const RECT& r, COLORREF colour) const {
    int n = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(height_, int(r.bottom)); ++y) {
      for (int x = std::max(0, int(r.left)); x < std::min(width_, int(r.right)); ++x) n += At(x, y) == colour;
    }
    return n;
  }
  // Pixels of the rectangle that are not white.
  int Inked(const RECT& r) const {
    int area = int((r.right - r.left) * (r.bottom - r.top));
    return area - Count(r, RGB(255, 255, 255));
  }
  bool SavePng(const std::string& path) const {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        COLORREF c = At(x, y);
        rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
      }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width_);
    image.height = png_uint_32(height_);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};

// A PNG whose top half is `top` and bottom half `bottom`.
inline std::string TwoBandPng(int width, int height, COLORREF top, COLORREF bottom) {
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    COLORREF c = y < height / 2 ? top : bottom;
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c), p[3] = 255;
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// A BMP file of `width` x `height` pixels, `bits` per pixel (24, or 8 and 1
// with `palette`), bottom-up unless `top_down`; `pixel(x, y)` gives the
// colour (24 bits) or the palette index.
template <class Pixel>
std::string BmpFile(int width, int height, int bits, Pixel pixel, const std::vector<COLORREF>& palette = {},
                    bool top_down = false) {
  const size_t stride = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
  const size_t pixels_at = 14 + 40 + palette.size() * 4;
  std::string out(pixels_at + stride * size_t(height), '\0');
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
  };
  put(0, 0x4D42, 2);
  put(2, uint32_t(out.size()), 4);
  put(10, uint32_t(pixels_at), 4);
  put(14, 40, 4);
  put(18, uint32_t(width), 4);
  put(22, uint32_t(top_down ? -height : height), 4);
  put(26, 1, 2);
  put(28, uint32_t(bits), 2);
  put(46, uint32_t(palette.size()), 4);
  for (size_t i = 0; i < palette.size(); ++i) {
    put(54 + i * 4, uint32_t(GetBValue(palette[i]) | GetGValue(palette[i]) << 8 | GetRValue(palette[i]) << 16), 4);
  }
  for (int y = 0; y < height; ++y) {
    size_t row = pixels_at + stride * size_t(top_down ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      uint32_t v = uint32_t(pixel(x, y));
      if (bits == 24) {
        put(row + size_t(x) * 3, GetBValue(v) | GetGValue(v) << 8 | GetRValue(v) << 16, 3);
      } else {
        const int per_byte = 8 / bits;
        const int shift = 8 - bits * (x % per_byte + 1);
        out[row + size_t(x / per_byte)] = char(uint8_t(out[row + size_t(x / per_byte)]) | (v << shift));
      }
    }
  }
  return out;
}

inline std::string SolidBmp(int width, int height, COLORREF colour) {
  return BmpFile(width, height, 24, [colour](int, int) { return colour; });
}
