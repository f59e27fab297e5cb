// A PNG the program saved, read back for checks at computed rectangles.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qorv_test {

class PngPicture {
 public:
  bool Load(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb_.resize(PNG_IMAGE_SIZE(image));
    width = int(image.width);
    height = int(image.height);
    return png_image_finish_read(&image, nullptr, rgb_.data(), 0, nullptr) != 0;
  }
  // 0xRRGGBB.
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb_[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  // Pixels of the colour in [left, right) x [top, bottom), clipped to the picture.
  int Count(int left, int top, int right, int bottom, uint32_t colour) const {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
      for (int x = std::max(left, 0); x < std::min(right, width); ++x) n += At(x, y) == colour;
    return n;
  }

  int width = 0, height = 0;

 private:
  std::vector<uint8_t> rgb_;
};

// A COLORREF (0x00BBGGRR) as the picture holds it (0xRRGGBB).
constexpr uint32_t Rgb(uint32_t colorref) {
  return (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

}  // namespace qorv_test
