// Pictures for drawing tests: a 32-bit canvas to draw into and read back
// (and save as PNG to look at), and BMP and PNG files made on the spot.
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

// A BMP file of `width` x `height` pixels, `bits` per pixel (24 or 32, or
// 8, 4 and 1 with `palette`), bottom-up unless `top_down`; `pixel(x, y)`
// gives the colour (24 and 32 bits) or the palette index.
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
      if (bits == 24 || bits == 32) {
        put(row + size_t(x) * size_t(bits / 8), GetBValue(v) | GetGValue(v) << 8 | GetRValue(v) << 16, bits / 8);
      } else {
        const int per_byte = 8 / bits;
        const int shift = 8 - bits * (x % per_byte + 1);
        out[row + size_t(x / per_byte)] = char(uint8_t(out[row + size_t(x / per_byte)]) | (v << shift));
      }
    }
  }
  return out;
}

// A PNG of `width` x `height` pixels; `pixel(x, y)` gives the colour and
// `alpha(x, y)` its opacity.
template <class Pixel, class Alpha>
std::string PngFile(int width, int height, Pixel pixel, Alpha alpha) {
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c), p[3] = uint8_t(alpha(x, y));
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

template <class Pixel>
std::string PngFile(int width, int height, Pixel pixel) {
  return PngFile(width, height, pixel, [](int, int) { return 255; });
}

// A PNG whose top half is `top` and bottom half `bottom`.
inline std::string TwoBandPng(int width, int height, COLORREF top, COLORREF bottom) {
  return PngFile(width, height, [&](int, int y) { return y < height / 2 ? top : bottom; });
}

inline std::string SolidBmp(int width, int height, COLORREF colour) {
  return BmpFile(width, height, 24, [colour](int, int) { return colour; });
}

// A 32-bit bitmap of one colour; the caller deletes it.
inline HBITMAP SolidBitmap(int width, int height, COLORREF colour) {
  HBITMAP picture = CreateCompatibleBitmap(nullptr, width, height);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  RECT all{0, 0, width, height};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  return picture;
}

// One picture in every form the picture reader takes: BMP at 1, 4, 8, 24
// and 32 bits per pixel, bottom-up and top-down, and PNG. A 1-bit file holds
// two colours, so the picture is drawn in `colours` of kPatternColours:
// PatternColour gives the pixel each case must read to. The pattern tells
// rows and columns apart, so a flipped or shifted read shows.
inline constexpr COLORREF kPatternColours[16] = {
    RGB(255, 255, 255), RGB(200, 30, 40),  RGB(20, 90, 200),   RGB(250, 200, 0),
    RGB(0, 150, 60),    RGB(120, 0, 160),  RGB(0, 180, 190),   RGB(90, 60, 30),
    RGB(0, 0, 0),       RGB(255, 128, 64), RGB(128, 128, 128), RGB(64, 255, 128),
    RGB(10, 20, 30),    RGB(230, 100, 200), RGB(140, 200, 250), RGB(60, 60, 140)};

inline int PatternIndex(int colours, int x, int y, int height) { return (x + 3 * y + (y < height / 3)) % colours; }
inline COLORREF PatternColour(int colours, int x, int y, int height) {
  return kPatternColours[PatternIndex(colours, x, y, height)];
}

struct PictureFileCase {
  std::string name;
  std::string bytes;
  int colours;
};

inline std::vector<PictureFileCase> PatternInEveryFormat(int width, int height) {
  auto index = [height](int colours) {
    return [colours, height](int x, int y) { return PatternIndex(colours, x, y, height); };
  };
  auto colour = [height](int colours) {
    return [colours, height](int x, int y) { return PatternColour(colours, x, y, height); };
  };
  auto palette = [](int colours) { return std::vector<COLORREF>(kPatternColours, kPatternColours + colours); };
  return {
      {"bmp 1 bit", BmpFile(width, height, 1, index(2), palette(2)), 2},
      {"png of two colours", PngFile(width, height, colour(2)), 2},
      {"bmp 4 bits", BmpFile(width, height, 4, index(16), palette(16)), 16},
      {"bmp 8 bits", BmpFile(width, height, 8, index(16), palette(16)), 16},
      {"bmp 24 bits", BmpFile(width, height, 24, colour(16)), 16},
      {"bmp 24 bits top-down", BmpFile(width, height, 24, colour(16), {}, true), 16},
      {"bmp 32 bits", BmpFile(width, height, 32, colour(16)), 16},
      {"png", PngFile(width, height, colour(16)), 16},
  };
}
