// The engine's image adapter: decodes a common image format held in memory
// into frames of full size with an optional palette, alpha channel and
// transparency, and answers the questions image loading asks of it.
// Rows run from the top. MNG and WMF are not read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/wintypes.h"

enum class ImageFormat { Bmp, Gif, Jpeg, Png, Ico, Tiff, Tga, Mng, Pcx, Wbmp, Wmf };

// Decoders refuse images above these sizes rather than allocating them.
constexpr uint32_t kMaxImageSide = 65535;
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 26;
// Formats that may leave pixels as background (GIF screens, run-length BMP)
// are refused when they claim far more pixels than their data could draw;
// images up to this size are accepted whatever their data.
constexpr uint64_t kSmallImagePixels = 256 * 256;

struct DecodedFrame {
  std::vector<uint8_t> index;  // paletted images: one index per pixel
  std::vector<uint8_t> bgr;    // colour images: blue, green, red per pixel
  std::vector<uint8_t> alpha;  // with a valid alpha channel
  uint32_t delay = 0;          // hundredths of a second
};

struct DecodedImageData {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> palette;  // red, green, blue; empty for colour images
  bool alphaValid = false;
  int transparentIndex = -1;
  bool hasTransparentColour = false;
  COLORREF transparentColour = 0;
  uint32_t reportedFrames = 0;  // 0 for formats without frames
  std::vector<DecodedFrame> frames;

  bool Paletted() const { return !palette.empty(); }
  // Sets the size and makes `count` frames of it; false past the limits.
  bool Allocate(uint32_t w, uint32_t h, size_t count = 1);
};

class DecodedImage {
 public:
  // False when the bytes are not an image of that format (or MNG, WMF).
  bool Decode(std::span<const uint8_t> bytes, ImageFormat format);

  uint32_t GetWidth() const { return data_.width; }
  uint32_t GetHeight() const { return data_.height; }
  uint32_t GetNumFrames() const { return data_.reportedFrames; }
  bool SetFrame(uint32_t frame);
  // Delay of the selected frame in hundredths of a second.
  uint32_t GetFrameDelay() const { return Current().delay; }
  uint32_t GetPaletteSize() const { return static_cast<uint32_t>(data_.palette.size() / 3); }
  // 0x00BBGGRR of an entry; 0 past the palette.
  COLORREF GetPaletteColor(uint32_t index) const;
  uint32_t GetNearestIndex(COLORREF colour) const;
  int GetTransIndex() const { return data_.transparentIndex; }
  bool HasTransColor() const { return data_.hasTransparentColour || data_.transparentIndex >= 0; }
  COLORREF GetTransColor() const;
  void SetTransColor(COLORREF colour);
  bool AlphaIsValid() const { return data_.alphaValid; }
  uint8_t AlphaGet(uint32_t x, uint32_t y) const;
  COLORREF GetPixelColor(uint32_t x, uint32_t y) const;
  uint8_t GetPixelIndex(uint32_t x, uint32_t y) const;

  const DecodedImageData& Data() const { return data_; }

 private:
  const DecodedFrame& Current() const { return data_.frames[frame_]; }
  DecodedImageData data_;
  uint32_t frame_ = 0;
};
