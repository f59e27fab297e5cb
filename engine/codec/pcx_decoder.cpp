// ZSoft PCX: 8-bit paletted (palette at the end), 24-bit as three planes,
// monochrome and 16-colour (four bit planes, header palette).
#include <algorithm>
#include <cstring>

#include "engine/codec/codecs.h"
#include "platform/core/le_bytes.h"

namespace {

// Turns a PCX image held in memory into one frame of palette indices or BGR pixels. DecodePcx
// checks the header, picks one of four layouts from the bits and planes, sets the palette if there
// is one, and allocates once the data could fill the image. PcxRuns then gives it one scan line at
// a time and keeps its place and any unfinished run between calls, so lines must be asked for in
// order. A false return can leave out partly filled.
constexpr size_t kHeaderBytes = 128;
constexpr size_t kTailPaletteBytes = 769;  // 0x0C and 256 entries
constexpr uint8_t kTailPaletteMark = 0x0C;
constexpr uint8_t kRunMark = 0xC0;
constexpr size_t kLongestRun = 0x3F;

// Run-length data, read one scan line at a time; a run may go on into the
// next line.
class PcxRuns {
 public:
  PcxRuns(std::span<const uint8_t> data, bool rle) : data_(data), rle_(rle) {}

  // The most bytes the data can give.
  uint64_t MostBytes() const { return rle_ ? uint64_t(data_.size() / 2) * kLongestRun + data_.size() % 2 : data_.size(); }

  // Writes the pending run piece by piece; what does not fit waits for the next call. With 4 bytes
  // of line to go and a run of 10, 4 are written and 6 stay. A run of length 0 writes nothing and
  // the loop reads on.
  bool Fill(std::span<uint8_t> line) {
    size_t written = 0;
    while (written < line.size()) {
      if (pending_ == 0 && !NextRun()) return false;
      const size_t count = std::min(pending_, line.size() - written);
      std::memset(line.data() + written, value_, count);
      written += count;
      pending_ -= count;
    }
    return true;
  }

 private:
  bool NextRun() {
    if (pos_ >= data_.size()) return false;
    value_ = data_[pos_++];
    pending_ = 1;
    // The top two bits mark a run and the low six give its length: 0xC5 0x20 is five bytes of
    // 0x20. A single value of 0xC0 or more therefore has to be stored as a run of one.
    if (rle_ && (value_ & kRunMark) == kRunMark) {
      pending_ = value_ & kLongestRun;
      if (pos_ >= data_.size()) return false;
      value_ = data_[pos_++];
    }
    return true;
  }

  std::span<const uint8_t> data_;
  bool rle_;
  size_t pos_ = 0;
  size_t pending_ = 0;
  uint8_t value_ = 0;
};

}  // namespace

bool DecodePcx(std::span<const uint8_t> bytes, DecodedImageData& out) {
  LeReader head(bytes);
  const uint8_t maker = head.U8();
  head.Skip(1);  // version
  const uint8_t encoding = head.U8();
  const uint32_t bits = head.U8();
  const uint32_t xMin = head.U16(), yMin = head.U16(), xMax = head.U16(), yMax = head.U16();
  head.Skip(4);  // resolution
  const auto headerPalette = head.Bytes(48);
  head.Skip(1);
  const uint32_t planes = head.U8();
  const uint32_t lineBytes = head.U16();
  head.Seek(kHeaderBytes);
  if (!head.Ok() || maker != 0x0A || encoding > 1) return false;
  if (xMax < xMin || yMax < yMin) return false;
  // Both corners belong to the image: 0 to 639 is 640 pixels.
  const uint32_t w = xMax - xMin + 1, h = yMax - yMin + 1;
  const bool paletted8 = bits == 8 && planes == 1, rgb = bits == 8 && planes == 3;
  const bool mono = bits == 1 && planes == 1, sixteen = bits == 1 && planes == 4;
  if (!paletted8 && !rgb && !mono && !sixteen) return false;
  // lineBytes counts one plane and may include padding, but it must hold w pixels: 10 pixels of 1
  // bit need 2 bytes.
  if (size_t(lineBytes) * 8 < size_t(w) * bits) return false;

  std::span<const uint8_t> data = head.Rest();
  if (paletted8) {
    if (data.size() >= kTailPaletteBytes && data[data.size() - kTailPaletteBytes] == kTailPaletteMark) {
      out.palette.assign(bytes.end() - 768, bytes.end());
      // Cut off so that palette bytes cannot be unpacked as pixels.
      data = data.first(data.size() - kTailPaletteBytes);
    } else {
      MakeGreyPalette(out, 256);
    }
  } else if (mono) {
    out.palette = {0, 0, 0, 255, 255, 255};
  } else if (sixteen) {
    out.palette.assign(headerPalette.begin(), headerPalette.end());
  }
  // Nothing is allocated for lines the data cannot fill.
  PcxRuns runs(data, encoding == 1);
  const size_t scan = size_t(lineBytes) * planes;
  // Two packed bytes give at most 63 and an odd last one gives 1, so 5 bytes fill at most 127.
  if (uint64_t(scan) * h > runs.MostBytes()) return false;
  if (!out.Allocate(w, h)) return false;

  std::vector<uint8_t> line(scan);
  DecodedFrame& f = out.frames[0];
  for (uint32_t y = 0; y < h; ++y) {
    if (!runs.Fill(line)) return false;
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
        // Plane p supplies bit p of the index, with the leftmost pixel in the highest bit: x = 10
        // is bit 5 of byte 1.
        for (uint32_t p = 0; p < planes; ++p) v |= ((line[p * lineBytes + x / 8] >> (7 - x % 8)) & 1) << p;
        f.index[i] = v;
      }
    }
  }
  return true;
}
