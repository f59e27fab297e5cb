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

struct PageImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// Null, with the reason in `error`, for what is not a PNG, JPEG or BMP
// image or is larger than kMaxImageSide on a side.
std::optional<PageImage> DecodePageImage(std::span<const uint8_t> bytes, std::string* error);

}  // namespace web
