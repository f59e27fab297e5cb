// TIFF through libtiff's RGBA reader, from memory. The first image of the
// file is read; its alpha is kept when the file declares an alpha sample.
#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "engine/codec/codecs.h"

namespace {

struct MemoryFile {
  std::span<const uint8_t> bytes;
  toff_t pos = 0;
};

tsize_t Read(thandle_t h, tdata_t buffer, tsize_t size) {
  auto* m = static_cast<MemoryFile*>(h);
  if (size < 0 || m->pos >= m->bytes.size()) return 0;
  const size_t n = std::min<size_t>(size_t(size), m->bytes.size() - m->pos);
  std::memcpy(buffer, m->bytes.data() + m->pos, n);
  m->pos += n;
  return static_cast<tsize_t>(n);
}
tsize_t Write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t Seek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<MemoryFile*>(h);
  toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->bytes.size();
  m->pos = base + offset;
  return m->pos;
}
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
void Unmap(thandle_t, tdata_t, toff_t) {}

int SilentHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffHandle {
  TIFF* tiff = nullptr;
  ~TiffHandle() {
    if (tiff) TIFFClose(tiff);
  }
};

}  // namespace

bool DecodeTiff(std::span<const uint8_t> bytes, DecodedImageData& out) {
  if (bytes.size() < 8) return false;
  MemoryFile file{bytes, 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, SilentHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, SilentHandler, nullptr);
  TiffHandle h;
  h.tiff = TIFFClientOpenExt("memory", "rm", &file, Read, Write, Seek, Close, Size, Map, Unmap, options);
  TIFFOpenOptionsFree(options);
  if (!h.tiff) return false;
  uint32_t w = 0, height = 0;
  if (!TIFFGetField(h.tiff, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(h.tiff, TIFFTAG_IMAGELENGTH, &height)) return false;
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  if (TIFFGetField(h.tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0)
    out.alphaValid = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA;
  if (!out.Allocate(w, height)) return false;
  std::vector<uint32_t> raster(size_t(w) * height);
  if (!TIFFReadRGBAImageOriented(h.tiff, w, height, raster.data(), ORIENTATION_TOPLEFT, 0)) return false;
  ImageFrame& f = out.frames[0];
  for (size_t i = 0; i < raster.size(); ++i) {
    const uint32_t p = raster[i];
    f.bgr[i * 3] = static_cast<uint8_t>(TIFFGetB(p));
    f.bgr[i * 3 + 1] = static_cast<uint8_t>(TIFFGetG(p));
    f.bgr[i * 3 + 2] = static_cast<uint8_t>(TIFFGetR(p));
    if (!out.alphaValid) continue;
    // The RGBA reader premultiplies; the engine blends straight alpha.
    const uint32_t a = TIFFGetA(p);
    f.alpha[i] = static_cast<uint8_t>(a);
    if (a != 0 && a != 255)
      for (int c = 0; c < 3; ++c) f.bgr[i * 3 + c] = static_cast<uint8_t>(std::min<uint32_t>(255, (f.bgr[i * 3 + c] * 255 + a / 2) / a));
  }
  return true;
}
