#include "engine/image/pps_reader.h"

#include <cstring>
#include <vector>

#include "engine/image/palette_ops.h"
#include "engine/image/plane_codecs.h"
#include "engine/util/le_read.h"

namespace {

struct FrameHead {
  uint32_t flags;
  uint32_t duration;
  uint32_t sizeA;
  uint32_t sizeB;
  uint32_t outputBytes;
};

enum class PlaneCodec { None, Raw, RunLength, Zlib };

PlaneCodec FirstBlockCodec(uint8_t encoding, uint32_t frameFlags) {
  switch (encoding) {
    case 1: return PlaneCodec::Raw;
    case 3:
    case 4: return PlaneCodec::RunLength;
    case 5: return PlaneCodec::Zlib;
    case 6: return (frameFlags & kPpsFrameZlibFirst) ? PlaneCodec::Zlib : PlaneCodec::RunLength;
    default: return PlaneCodec::None;  // 2 and unknown encodings decode nothing
  }
}

PlaneCodec SecondBlockCodec(uint8_t encoding) {
  switch (encoding) {
    case 3: return PlaneCodec::RunLength;
    case 4:
    case 5:
    case 6: return PlaneCodec::Zlib;
    default: return PlaneCodec::None;
  }
}

bool DecodePlane(PlaneCodec codec, std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t unit) {
  switch (codec) {
    case PlaneCodec::RunLength: return DecodeRunLength(in, out, unit);
    case PlaneCodec::Zlib: return DecodeZlib(in, out);
    default: return true;
  }
}

// Decodes one frame's blocks into `out` (the frame's output bytes).
bool DecodeFrame(uint8_t encoding, const FrameHead& head, std::span<const uint8_t> blockA,
                 std::span<const uint8_t> blockB, std::span<uint8_t> out) {
  const PlaneCodec first = FirstBlockCodec(encoding, head.flags);
  if (first == PlaneCodec::None) return true;
  if (first == PlaneCodec::Raw) {
    if (blockA.size() < out.size()) return false;
    std::memcpy(out.data(), blockA.data(), out.size());
    return true;
  }
  const PlaneCodec second = SecondBlockCodec(encoding);
  const bool hasAlpha = (head.flags & kPpsFrameAlphaBlock) != 0;
  if (head.flags & kPpsFramePaletted) {
    if (!hasAlpha) return DecodePlane(first, blockA, out, 1);
    const uint32_t n = static_cast<uint32_t>(out.size() / 2);
    std::vector<uint8_t> index(n), alpha(n);
    return DecodePlane(first, blockA, index, 1) && DecodePlane(second, blockB, alpha, 1) &&
           PackPixelPlanes(index, alpha, out, n, 8);
  }
  const uint32_t n = static_cast<uint32_t>(out.size() / 4);
  std::vector<uint8_t> colour(size_t(n) * 3);
  std::vector<uint8_t> alpha(n, 255);
  if (!DecodePlane(first, blockA, colour, 3)) return false;
  if (hasAlpha) {
    std::fill(alpha.begin(), alpha.end(), 0);
    if (!DecodePlane(second, blockB, alpha, 1)) return false;
  }
  return PackPixelPlanes(colour, alpha, out, n, 24);
}

// Every index must name an entry of the record's own palette.
bool IndicesInPalette(const ImageRecord& image) {
  const uint32_t step = image.BytesPerPixel();
  for (size_t i = 0; i < image.pixels.size(); i += step)
    if (image.pixels[i] >= image.paletteCount) return false;
  return true;
}

}  // namespace

uint32_t ParsePpsHeader(std::span<const uint8_t> bytes, ImageRecord& image, std::string& globalPaletteName) {
  globalPaletteName.clear();
  if (bytes.size() < kPpsHeaderBytes || std::memcmp(bytes.data(), "pps", 3) != 0) return 0;
  const uint8_t encoding = bytes[3];
  image.flags = ReadLe32(bytes, 4);
  image.frameCount = ReadLe16(bytes, 8);
  image.width = ReadLe16(bytes, 10);
  image.height = ReadLe16(bytes, 12);
  image.colourKey = ReadLe32(bytes, 16);
  const uint32_t pixelBytes = ReadLe32(bytes, 20);
  image.paletteCount = ReadLe16(bytes, 28);
  if (pixelBytes > kPpsMaxPixelBytes || pixelBytes < image.NeededBytes()) return 0;

  size_t pos = kPpsHeaderBytes;
  if (image.flags & kImageGlobalPalette) {
    if (bytes.size() < pos + kPaletteNameBytes) return 0;
    const auto* name = reinterpret_cast<const char*>(bytes.data() + pos);
    globalPaletteName.assign(name, strnlen(name, kPaletteNameBytes));
    pos += kPaletteNameBytes;
    if (!(image.flags & kImageTransparent)) image.colourKey = kNoKeyIndex;
  } else if (image.flags & kImageOwnPalette) {
    const size_t paletteBytes = size_t(image.paletteCount) * 3;
    if (bytes.size() - pos < paletteBytes) return 0;
    image.ownPalette.assign(bytes.begin() + pos, bytes.begin() + pos + paletteBytes);
    image.palette = image.ownPalette.data();
    pos += paletteBytes;
  }
  if (image.flags & kImageDurations) image.durations.assign(image.frameCount, 0);

  image.pixels.assign(pixelBytes, 0);
  size_t outPos = 0;
  for (uint32_t frame = 0; frame < image.frameCount; ++frame) {
    if (bytes.size() - pos < kPpsFrameHeadBytes) return 0;
    FrameHead head{ReadLe32(bytes, pos) & 0xFFFF, ReadLe32(bytes, pos + 4), ReadLe32(bytes, pos + 8),
                   ReadLe32(bytes, pos + 12), ReadLe32(bytes, pos + 16)};
    pos += kPpsFrameHeadBytes;
    if (uint64_t(head.sizeA) + head.sizeB > bytes.size() - pos) return 0;
    if (head.outputBytes > image.pixels.size() - outPos) return 0;
    const auto blockA = bytes.subspan(pos, head.sizeA);
    const auto blockB = bytes.subspan(pos + head.sizeA, head.sizeB);
    const auto out = std::span<uint8_t>(image.pixels).subspan(outPos, head.outputBytes);
    if (!DecodeFrame(encoding, head, blockA, blockB, out)) return 0;
    outPos += head.outputBytes;
    pos += size_t(head.sizeA) + head.sizeB;
    if (image.flags & kImageDurations) image.durations[frame] = head.duration;
  }
  if (image.flags & kImageTrailing) {
    if (bytes.size() - pos < 4) return 0;
    const uint32_t value = ReadLe32(bytes, pos);
    image.trailing[0] = static_cast<uint16_t>(value >> 16);
    image.trailing[1] = static_cast<uint16_t>(value & 0xFFFF);
  }
  if ((image.flags & kImageOwnPalette) && !(image.flags & kImageGlobalPalette) && !IndicesInPalette(image)) return 0;
  return pixelBytes;
}
