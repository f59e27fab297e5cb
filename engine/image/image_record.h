// The one in-memory image form the engine draws from. Frames lie one after
// another: frame k starts at row k x height.
#pragma once

#include <cstdint>
#include <vector>

// ImageRecord flags.
constexpr uint32_t kImageTransparent = 1;     // colour key in use
constexpr uint32_t kImageGlobalPalette = 2;   // palette lives in the palette table
constexpr uint32_t kImageOwnPalette = 4;      // palette owned by the record
constexpr uint32_t kImageOwnAlpha = 8;        // pixels carry their own alpha
constexpr uint32_t kImageDurations = 16;      // frame durations present
constexpr uint32_t kImageTrailing = 32;       // the two trailing values are set

constexpr uint32_t kNoColourKey = 0x00FF00FF;  // magenta: no colour
constexpr uint32_t kNoKeyIndex = 256;          // paletted: no transparent index

struct ImageRecord {
  uint32_t id = 0;
  uint16_t width = 0;
  uint16_t height = 0;  // rows of one frame
  // Colour pixels: blue, green, red, alpha. Paletted: index, or index and
  // alpha with kImageOwnAlpha.
  std::vector<uint8_t> pixels;
  uint32_t colourKey = kNoColourKey;
  uint16_t frameCount = 0;
  uint32_t flags = 0;
  // Red, green, blue triplets: ownPalette's data, or a PaletteRecord's
  // entries (owned by the palette table) with kImageGlobalPalette.
  const uint8_t* palette = nullptr;
  std::vector<uint8_t> ownPalette;
  uint16_t paletteCount = 0;
  std::vector<uint32_t> durations;  // milliseconds per frame
  uint16_t trailing[2] = {0, 0};

  ImageRecord() = default;
  ImageRecord(ImageRecord&&) = default;
  ImageRecord& operator=(ImageRecord&&) = default;
  ImageRecord(const ImageRecord&) = delete;
  ImageRecord& operator=(const ImageRecord&) = delete;

  uint32_t PixelBytes() const { return static_cast<uint32_t>(pixels.size()); }
  bool IsPaletted() const { return (flags & (kImageGlobalPalette | kImageOwnPalette)) != 0; }
  // Bytes per pixel as the renderer reads them.
  uint32_t BytesPerPixel() const { return IsPaletted() ? ((flags & kImageOwnAlpha) ? 2 : 1) : 4; }
  // Bytes that width x height x frames pixels need (frame count 0 counts
  // as one frame, as the renderer reads it).
  uint64_t NeededBytes() const {
    return uint64_t(width) * height * (frameCount > 1 ? frameCount : 1) * BytesPerPixel();
  }
  // Frees the buffers and zeroes the record.
  void Clear() { *this = ImageRecord(); colourKey = 0; }
};
