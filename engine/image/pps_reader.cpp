#include "engine/image/pps_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "engine/image/palette_ops.h"
#include "engine/image/plane_codecs.h"
#include "platform/core/le_bytes.h"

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
    if (!out.empty()) std::memcpy(out.data(), blockA.data(), out.size());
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

FrameHead ReadFrameHead(LeReader& in) {
  FrameHead head{};
  head.flags = in.U32() & 0xFFFF;
  head.duration = in.U32();
  head.sizeA = in.U32();
  head.sizeB = in.U32();
  head.outputBytes = in.U32();
  return head;
}

// One byte of a block the reader does not decode may stand for at most what
// the format's densest packing gives: a run packet of 5 bytes repeats one
// colour 16383 times, 4 output bytes a pixel.
constexpr uint64_t kDensestBytesPerByte = 16383 * 4 / 5 + 1;

// The most bytes a plane's block can fill.
uint64_t PlaneCapacity(PlaneCodec codec, std::span<const uint8_t> block, uint32_t unit) {
  switch (codec) {
    case PlaneCodec::RunLength: return RunLengthOutputBytes(block, unit);
    case PlaneCodec::Zlib: return block.size() * kZlibMostBytesPerByte;
    case PlaneCodec::Raw: return block.size();
    case PlaneCodec::None: break;
  }
  return 0;
}

// Whether the frame's blocks can give the output its head claims, so that
// a head cannot make the reader allocate what its file does not hold.
bool BlocksCanFill(uint8_t encoding, const FrameHead& head, std::span<const uint8_t> blockA,
                   std::span<const uint8_t> blockB) {
  const PlaneCodec first = FirstBlockCodec(encoding, head.flags);
  const uint64_t out = head.outputBytes;
  if (first == PlaneCodec::None) return out <= (uint64_t(blockA.size()) + blockB.size()) * kDensestBytesPerByte;
  if (first == PlaneCodec::Raw) return out <= blockA.size();
  const PlaneCodec second = SecondBlockCodec(encoding);
  const bool hasAlpha = (head.flags & kPpsFrameAlphaBlock) != 0;
  if (head.flags & kPpsFramePaletted) {
    const uint64_t indexes = PlaneCapacity(first, blockA, 1);
    if (!hasAlpha) return out <= indexes;
    return out / 2 <= std::max(indexes, PlaneCapacity(second, blockB, 1));
  }
  const uint64_t colours = (PlaneCapacity(first, blockA, 3) + 2) / 3;
  const uint64_t alphas = hasAlpha ? PlaneCapacity(second, blockB, 1) : 0;
  return out / 4 <= std::max(colours, alphas);
}

// Walks the frame heads without decoding: the bytes the frames fill
// together, or nothing when a frame's blocks lie past the end of the file
// or cannot fill the output its head claims. Frames that are not decoded
// stay zero.
std::optional<uint64_t> FramesOutputBytes(std::span<const uint8_t> bytes, size_t pos, uint8_t encoding,
                                          uint32_t frameCount) {
  LeReader in(bytes, pos);
  uint64_t total = 0;
  for (uint32_t frame = 0; frame < frameCount; ++frame) {
    const FrameHead head = ReadFrameHead(in);
    if (!in.Ok() || uint64_t(head.sizeA) + head.sizeB > in.Remaining()) return std::nullopt;
    const auto blockA = in.Bytes(head.sizeA);
    const auto blockB = in.Bytes(head.sizeB);
    if (!BlocksCanFill(encoding, head, blockA, blockB)) return std::nullopt;
    total += head.outputBytes;
  }
  return total;
}

uint32_t ParsePps(std::span<const uint8_t> bytes, ImageRecord& image, std::string& globalPaletteName) {
  if (bytes.size() < kPpsHeaderBytes || std::memcmp(bytes.data(), "pps", 3) != 0) return 0;
  LeReader in(bytes, 3);
  const uint8_t encoding = in.U8();
  image.flags = in.U32();
  image.frameCount = in.U16();
  image.width = in.U16();
  image.height = in.U16();
  in.Skip(2);
  image.colourKey = in.U32();
  const uint32_t pixelBytes = in.U32();
  in.Skip(4);
  image.paletteCount = in.U16();
  in.Skip(2);
  if (pixelBytes < image.NeededBytes()) return 0;

  if (image.flags & kImageGlobalPalette) {
    const auto name = in.Bytes(kPaletteNameBytes);
    if (!in.Ok()) return 0;
    globalPaletteName = PaletteName(name);
    if (!(image.flags & kImageTransparent)) image.colourKey = kNoKeyIndex;
  } else if (image.flags & kImageOwnPalette) {
    const auto entries = in.Bytes(size_t(image.paletteCount) * 3);
    if (!in.Ok()) return 0;
    // Every index a pixel can hold names an entry: the ones the file does
    // not give are black.
    image.ownPalette.assign(std::max<size_t>(entries.size(), kPaletteMaxEntries * 3), 0);
    std::copy(entries.begin(), entries.end(), image.ownPalette.begin());
    image.palette = image.ownPalette.data();
  }
  // The frames must fill the picture and stay inside the header's pixel
  // bytes. A header may claim more than the frames fill: that slack holds
  // nothing and is not allocated, so a claim costs no more than the file's
  // own bytes can fill.
  const std::optional<uint64_t> filled = FramesOutputBytes(bytes, in.Position(), encoding, image.frameCount);
  if (!filled || *filled > pixelBytes || *filled < image.NeededBytes() || *filled > kPpsMaxPixelBytes) return 0;
  if (image.flags & kImageDurations) image.durations.assign(image.frameCount, 0);

  image.pixels.assign(size_t(*filled), 0);
  size_t outPos = 0;
  for (uint32_t frame = 0; frame < image.frameCount; ++frame) {
    const FrameHead head = ReadFrameHead(in);
    const auto blockA = in.Bytes(head.sizeA);
    const auto blockB = in.Bytes(head.sizeB);
    if (!in.Ok() || head.outputBytes > image.pixels.size() - outPos) return 0;
    const auto out = std::span<uint8_t>(image.pixels).subspan(outPos, head.outputBytes);
    if (!DecodeFrame(encoding, head, blockA, blockB, out)) return 0;
    outPos += head.outputBytes;
    if (image.flags & kImageDurations) image.durations[frame] = head.duration;
  }
  if (image.flags & kImageTrailing) {
    const uint32_t value = in.U32();
    if (!in.Ok()) return 0;
    image.trailing[0] = static_cast<uint16_t>(value >> 16);
    image.trailing[1] = static_cast<uint16_t>(value & 0xFFFF);
  }
  return pixelBytes;
}

}  // namespace

uint32_t ParsePpsHeader(std::span<const uint8_t> bytes, ImageRecord& image, std::string& globalPaletteName) {
  globalPaletteName.clear();
  try {
    return ParsePps(bytes, image, globalPaletteName);
  } catch (const std::bad_alloc&) {
    image.pixels.clear();
    return 0;
  }
}
