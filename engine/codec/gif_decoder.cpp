// GIF through giflib, every frame composited onto the full logical screen
// with its disposal. When all frames share one colour table the result is
// paletted with the transparent index; frames with tables of their own give
// colour pixels with alpha (transparent where nothing was drawn).
#include <gif_lib.h>

#include <cstring>

#include "engine/codec/codecs.h"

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

}  // namespace

bool DecodeGif(std::span<const uint8_t> bytes, DecodedImageData& out) {
  if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF", 3) != 0) return false;
  MemoryGif source{bytes, 0};
  GifHandle h;
  int error = 0;
  h.gif = DGifOpen(&source, ReadGif, &error);
  if (!h.gif) return false;
  if (DGifSlurp(h.gif) != GIF_OK && h.gif->ImageCount == 0) return false;
  GifFileType* gif = h.gif;
  const int count = gif->ImageCount;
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
    ImageFrame& f = out.frames[size_t(k)];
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
