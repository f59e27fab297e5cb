// GIF through giflib, every frame composited onto the full logical screen
// with its disposal. When all frames share one colour table the result is
// paletted with the transparent index; frames with tables of their own give
// colour pixels with alpha (transparent where nothing was drawn).
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "engine/codec/codecs.h"
#include "platform/core/le_bytes.h"

namespace {

struct MemoryGif {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
};

int ReadGif(GifFileType* gif, GifByteType* out, int length) {
  auto* m = static_cast<MemoryGif*>(gif->UserData);
  if (length <= 0) return 0;
  const size_t n = std::min<size_t>(size_t(length), m->bytes.size() - m->pos);
  std::memcpy(out, m->bytes.data() + m->pos, n);
  m->pos += n;
  return static_cast<int>(n);
}

struct GifHandle {
  GifFileType* gif = nullptr;
  ~GifHandle() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

const ColorMapObject* FrameColours(const GifFileType* gif, int frame) {
  const ColorMapObject* local = gif->SavedImages[frame].ImageDesc.ColorMap;
  return local ? local : gif->SColorMap;
}

bool SameColours(const ColorMapObject* a, const ColorMapObject* b) {
  if (a == b) return true;
  if (!a || !b || a->ColorCount != b->ColorCount) return false;
  return std::memcmp(a->Colors, b->Colors, sizeof(GifColorType) * size_t(a->ColorCount)) == 0;
}

// The canvas of the frames drawn so far: indices or colours with alpha.
struct Canvas {
  bool paletted;
  std::vector<uint8_t> index;
  std::vector<uint8_t> bgr;
  std::vector<uint8_t> alpha;
};

void ClearRect(Canvas& c, uint32_t width, const GifImageDesc& d, uint8_t background, uint32_t w, uint32_t h) {
  for (int y = std::max(0, d.Top); y < std::min<int>(int(h), d.Top + d.Height); ++y)
    for (int x = std::max(0, d.Left); x < std::min<int>(int(w), d.Left + d.Width); ++x) {
      const size_t i = size_t(y) * width + x;
      if (c.paletted) c.index[i] = background;
      else c.alpha[i] = 0;
    }
}

constexpr uint8_t kExtensionBlock = 0x21;
constexpr uint8_t kImageBlock = 0x2C;
constexpr uint8_t kHasColourTable = 0x80;
constexpr uint8_t kColourTableSize = 0x07;
constexpr uint64_t kLzwTableEntries = 4096;

// The most pixels LZW data of `bytes` bytes can give: the n-th code of a
// run since a clear stands for at most n pixels, and never more than the
// code table holds.
uint64_t MostLzwPixels(uint64_t bytes, uint32_t minCodeBits) {
  const uint64_t codes = bytes * 8 / (std::clamp<uint32_t>(minCodeBits, 1, 11) + 1);
  const uint64_t growing = std::min(codes, kLzwTableEntries);
  return growing * (growing + 1) / 2 + (codes - growing) * kLzwTableEntries;
}

// Skips a chain of data sub-blocks; the bytes they carry, or false when the
// chain runs past the end.
bool SkipSubBlocks(LeReader& in, uint64_t& carried) {
  carried = 0;
  for (;;) {
    const uint8_t length = in.U8();
    if (!in.Ok()) return false;
    if (length == 0) return true;
    in.Skip(length);
    carried += length;
  }
}

// Walks the blocks of a GIF before giflib reads it, which allocates every
// frame at its stated size before reading its data: every frame must be
// fillable by its own data and the screen by all of them (or be small), so
// that a few bytes cannot ask for gigabytes.
bool SizesFitTheData(std::span<const uint8_t> bytes) {
  LeReader in(bytes, 6);
  const uint64_t screen = uint64_t(in.U16()) * in.U16();
  const uint8_t screenFlags = in.U8();
  in.Skip(2);
  if (screenFlags & kHasColourTable) in.Skip(size_t(3) << ((screenFlags & kColourTableSize) + 1));
  uint64_t fillable = 0;
  while (in.Ok()) {
    const uint8_t block = in.U8();
    uint64_t carried = 0;
    if (block == kExtensionBlock) {
      in.Skip(1);
      if (!SkipSubBlocks(in, carried)) break;
    } else if (block == kImageBlock) {
      in.Skip(4);
      const uint64_t area = uint64_t(in.U16()) * in.U16();
      const uint8_t frameFlags = in.U8();
      if (frameFlags & kHasColourTable) in.Skip(size_t(3) << ((frameFlags & kColourTableSize) + 1));
      const uint8_t minCodeBits = in.U8();
      if (!in.Ok()) break;
      const bool complete = SkipSubBlocks(in, carried);
      const uint64_t most = MostLzwPixels(carried, minCodeBits);
      if (area > most || area > kMaxImagePixels) return false;
      fillable += area;
      if (!complete) break;
    } else {
      break;  // the trailer, or bytes giflib will refuse
    }
  }
  return screen <= std::max(fillable, kSmallImagePixels);
}

}  // namespace

bool DecodeGif(std::span<const uint8_t> bytes, DecodedImageData& out) {
  if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF", 3) != 0) return false;
  if (!SizesFitTheData(bytes)) return false;
  MemoryGif source{bytes, 0};
  GifHandle h;
  int error = 0;
  h.gif = DGifOpen(&source, ReadGif, &error);
  if (!h.gif) return false;
  GifFileType* gif = h.gif;
  // A failed read may leave the last frame counted but only partly read:
  // the frames before it are kept.
  const bool complete = DGifSlurp(gif) == GIF_OK;
  const int count = complete ? gif->ImageCount : gif->ImageCount - 1;
  if (count <= 0) return false;

  const ColorMapObject* shared = FrameColours(gif, 0);
  bool paletted = shared != nullptr;
  int transparent = -1;
  for (int k = 0; k < count && paletted; ++k) {
    if (!SameColours(shared, FrameColours(gif, k))) paletted = false;
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, k, &gcb) == GIF_OK && gcb.TransparentColor >= 0) {
      if (transparent < 0) transparent = gcb.TransparentColor;
      else if (transparent != gcb.TransparentColor) paletted = false;
    }
  }
  if (paletted) {
    out.palette.resize(size_t(shared->ColorCount) * 3);
    for (int i = 0; i < shared->ColorCount; ++i) {
      out.palette[i * 3] = shared->Colors[i].Red;
      out.palette[i * 3 + 1] = shared->Colors[i].Green;
      out.palette[i * 3 + 2] = shared->Colors[i].Blue;
    }
    out.transparentIndex = transparent < shared->ColorCount ? transparent : -1;
  } else {
    out.alphaValid = true;
  }
  if (!out.Allocate(uint32_t(gif->SWidth), uint32_t(gif->SHeight), size_t(count))) return false;
  out.reportedFrames = uint32_t(count);

  const uint32_t w = out.width, hgt = out.height;
  const size_t n = size_t(w) * hgt;
  const uint8_t background = static_cast<uint8_t>(
      paletted ? (out.transparentIndex >= 0 ? out.transparentIndex : gif->SBackGroundColor) : 0);
  Canvas canvas{paletted, {}, {}, {}};
  if (paletted) canvas.index.assign(n, background);
  else {
    canvas.bgr.assign(n * 3, 0);
    canvas.alpha.assign(n, 0);
  }
  for (int k = 0; k < count; ++k) {
    const SavedImage& image = gif->SavedImages[k];
    const GifImageDesc& d = image.ImageDesc;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif, k, &gcb);
    const Canvas before = gcb.DisposalMode == DISPOSE_PREVIOUS ? canvas : Canvas{};
    const ColorMapObject* colours = FrameColours(gif, k);
    if (image.RasterBits && d.Width > 0 && d.Height > 0) {
      for (int y = 0; y < d.Height; ++y) {
        const int cy = d.Top + y;
        if (cy < 0 || cy >= int(hgt)) continue;
        for (int x = 0; x < d.Width; ++x) {
          const int cx = d.Left + x;
          if (cx < 0 || cx >= int(w)) continue;
          const uint8_t v = image.RasterBits[size_t(y) * d.Width + x];
          if (v == gcb.TransparentColor) continue;
          const size_t i = size_t(cy) * w + cx;
          if (paletted) {
            canvas.index[i] = v;
          } else if (colours && v < colours->ColorCount) {
            canvas.bgr[i * 3] = colours->Colors[v].Blue;
            canvas.bgr[i * 3 + 1] = colours->Colors[v].Green;
            canvas.bgr[i * 3 + 2] = colours->Colors[v].Red;
            canvas.alpha[i] = 255;
          }
        }
      }
    }
    DecodedFrame& f = out.frames[size_t(k)];
    if (paletted) f.index = canvas.index;
    else {
      f.bgr = canvas.bgr;
      f.alpha = canvas.alpha;
    }
    f.delay = uint32_t(gcb.DelayTime);
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) ClearRect(canvas, w, d, background, w, hgt);
    else if (gcb.DisposalMode == DISPOSE_PREVIOUS) canvas = before;
  }
  return true;
}
