// ZSoft PCX: 8-bit paletted (palette at the end), 24-bit as three planes,
// monochrome and 16-colour (four bit planes, header palette).
#include <cstring>

#include "engine/codec/codecs.h"
#include "engine/util/le_read.h"

bool DecodePcx(std::span<const uint8_t> bytes, DecodedImageData& out) {
  if (bytes.size() < 128 || bytes[0] != 0x0A || bytes[2] > 1) return false;
  const bool rle = bytes[2] == 1;
  const uint32_t bits = bytes[3], planes = bytes[65];
  const uint32_t xMin = ReadLe16(bytes, 4), yMin = ReadLe16(bytes, 6);
  const uint32_t xMax = ReadLe16(bytes, 8), yMax = ReadLe16(bytes, 10);
  const uint32_t lineBytes = ReadLe16(bytes, 66);
  if (xMax < xMin || yMax < yMin) return false;
  const uint32_t w = xMax - xMin + 1, h = yMax - yMin + 1;
  const bool paletted8 = bits == 8 && planes == 1, rgb = bits == 8 && planes == 3;
  const bool mono = bits == 1 && planes == 1, sixteen = bits == 1 && planes == 4;
  if (!paletted8 && !rgb && !mono && !sixteen) return false;
  if (size_t(lineBytes) * 8 < size_t(w) * bits) return false;

  if (paletted8) {
    if (bytes.size() >= 128 + 769 && bytes[bytes.size() - 769] == 0x0C)
      out.palette.assign(bytes.end() - 768, bytes.end());
    else
      MakeGreyPalette(out, 256);
  } else if (mono) {
    out.palette = {0, 0, 0, 255, 255, 255};
  } else if (sixteen) {
    out.palette.assign(bytes.begin() + 16, bytes.begin() + 64);
  }
  if (!out.Allocate(w, h)) return false;

  const size_t scan = size_t(lineBytes) * planes;
  std::vector<uint8_t> lines(scan * h);
  size_t pos = 128, written = 0;
  while (written < lines.size()) {
    if (pos >= bytes.size()) return false;
    uint8_t b = bytes[pos++];
    size_t count = 1;
    if (rle && (b & 0xC0) == 0xC0) {
      count = b & 0x3F;
      if (pos >= bytes.size()) return false;
      b = bytes[pos++];
    }
    count = std::min(count, lines.size() - written);
    std::memset(&lines[written], b, count);
    written += count;
  }
  ImageFrame& f = out.frames[0];
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* line = &lines[scan * y];
    for (uint32_t x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      if (paletted8) {
        f.index[i] = line[x];
      } else if (rgb) {
        f.bgr[i * 3 + 2] = line[x];
        f.bgr[i * 3 + 1] = line[lineBytes + x];
        f.bgr[i * 3] = line[2 * size_t(lineBytes) + x];
      } else {
        uint8_t v = 0;
        for (uint32_t p = 0; p < planes; ++p) v |= ((line[p * lineBytes + x / 8] >> (7 - x % 8)) & 1) << p;
        f.index[i] = v;
      }
    }
  }
  return true;
}
