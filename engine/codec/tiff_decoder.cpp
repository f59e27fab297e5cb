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

// The most bytes of samples one stored byte can give, by compression:
// PackBits repeats at most 128 bytes for 2, deflate stays below 1032:1, a
// 12-bit LZW code stands for at most some 3800 bytes; the rest (JPEG, fax)
// are taken at 4096.
uint64_t MostSampleBytesPerByte(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 2560;
    default: return 4096;
  }
}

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
  // Nothing is allocated for samples the file is too small to hold.
  uint16_t compression = COMPRESSION_NONE, samples = 1, bits = 1;
  TIFFGetFieldDefaulted(h.tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(h.tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(h.tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  const uint64_t sampleBytes = (uint64_t(w) * height * samples * bits + 7) / 8;
  if (sampleBytes > std::max<uint64_t>(kSmallImagePixels, bytes.size() * MostSampleBytesPerByte(compression)))
    return false;
  if (!out.Allocate(w, height)) return false;
  std::vector<uint32_t> raster(size_t(w) * height);
  if (!TIFFReadRGBAImageOriented(h.tiff, w, height, raster.data(), ORIENTATION_TOPLEFT, 0)) return false;
  DecodedFrame& f = out.frames[0];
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
