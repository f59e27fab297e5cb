// Pictures in pages: PNG and BMP (through the platform's picture reader)
// and JPEG decoded into 32-bit pixels, bounded in size. Transparent pixels are laid over white, the page's usual ground.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace web {

constexpr int kMaxImageSide = 4096;

struct ImageSize {
  int width = 0;
  int height = 0;
};

struct PageImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// The size a PNG, JPEG or BMP image declares in its first bytes, read
// before anything is decoded: nullopt while `head` does not yet tell (too
// short, or not such an image).
std::optional<ImageSize> PageImageSize(std::span<const uint8_t> head);

// Null, with the reason in `error`, for what is not a PNG, JPEG or BMP
// image, is larger than kMaxImageSide on a side or has more than
// `max_pixels` pixels. The size is checked before the pixels are decoded.
std::optional<PageImage> DecodePageImage(std::span<const uint8_t> bytes, size_t max_pixels, std::string* error);

}  // namespace web
