// Fixture images for the decoder tests, written with the same codec
// libraries (PNG, GIF, JPEG, TIFF) or by hand (BMP, ICO, TGA, PCX, WBMP).
#pragma once

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace imagefixture {

using Bytes = std::vector<uint8_t>;

// Each builder takes raw pixels, top row first, and returns the encoded file as a byte vector. PNG
// and GIF stream through callbacks that append to that vector, JPEG is copied from a buffer the
// library allocates, and TIFF passes through a file on disk. The hand-written formats push their
// header fields byte by byte, so the result does not depend on the host's byte order. Rows are
// addressed from the width and height alone, so the caller's arrays must cover the whole image.
inline void Le16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
inline void Le32(Bytes& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); }

// libpng calls this repeatedly with pieces of the file; the io pointer is the output vector given
// to png_set_write_fn.
inline void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Nothing is buffered, so there is nothing to flush. Passing null instead would select libpng's
// default, which treats the io pointer as a FILE.
inline void PngFlush(png_structp) {}

// rgba: 4 bytes per pixel (r, g, b, a).
inline Bytes PngRgba(int w, int h, const Bytes& rgba) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * w * 4]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Paletted PNG; `transparent` >= 0 marks one fully transparent entry.
inline Bytes PngPaletted(int w, int h, const Bytes& indices, const Bytes& rgbPalette, int transparent) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours(rgbPalette.size() / 3);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = {rgbPalette[i * 3], rgbPalette[i * 3 + 1], rgbPalette[i * 3 + 2]};
  png_set_PLTE(png, info, colours.data(), int(colours.size()));
  // The table ends at the transparent entry, since entries past its end count as opaque: 2 gives
  // {255, 255, 0}. With -1 it is empty and no tRNS chunk is set.
  Bytes trans(size_t(transparent + 1), 255);
  if (transparent >= 0) {
    trans[size_t(transparent)] = 0;
    png_set_tRNS(png, info, trans.data(), transparent + 1, nullptr);
  }
  // The palette and transparency must be set by now, because this call writes them ahead of the
  // pixel data.
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(&indices[size_t(y) * w]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// giflib takes any return value other than the requested length as a failed write.
inline int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<Bytes*>(gif->UserData)->insert(static_cast<Bytes*>(gif->UserData)->end(), data, data + length);
  return length;
}

// The rectangle may cover just part of the canvas; indices holds width x height entries of the
// frame, not of the canvas.
struct GifFrame {
  int left, top, width, height;
  Bytes indices;
  Bytes localPalette;  // rgb triplets, empty for the global one
  int delay;           // hundredths of a second
  int transparent;     // -1 for none
  int disposal;
};

inline Bytes Gif(int w, int h, const Bytes& globalPalette, const std::vector<GifFrame>& frames) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  // GifMakeMapObject copies the colours, so the local vector may go. It returns null unless the
  // count is a power of two, so palettes need 2, 4, 8 and so on up to 256 entries.
  auto makeMap = [](const Bytes& rgb) {
    std::vector<GifColorType> colours(rgb.size() / 3);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
    return GifMakeMapObject(int(colours.size()), colours.data());
  };
  ColorMapObject* global = makeMap(globalPalette);
  // Selects GIF89a, which the graphics control extensions need. It has to precede the screen
  // descriptor, as that call writes the version.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 8, 0, global);
  for (const GifFrame& f : frames) {
    // Delay, transparency and disposal apply to the image that follows, so the extension is
    // written before the image descriptor.
    GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    ColorMapObject* local = f.localPalette.empty() ? nullptr : makeMap(f.localPalette);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, local);
    for (int y = 0; y < f.height; ++y)
      EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[size_t(y) * f.width]), f.width);
    if (local) GifFreeMapObject(local);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  return out;
}

inline Bytes Jpeg(int w, int h, const Bytes& rgb, int quality = 95) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // jpeg_mem_dest allocates the buffer when given null. Pointer and size are final only after
  // jpeg_finish_compress, and the buffer survives jpeg_destroy_compress, so it is copied and freed
  // at the end.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; the quality comes afterwards
  // because the defaults would overwrite it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(c.next_scanline) * w * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(buffer, buffer + size);
  free(buffer);
  return out;
}

// RGBA TIFF with unassociated alpha, written through a temporary file.
inline Bytes Tiff(int w, int h, const Bytes& rgba) {
  char path[] = "/tmp/engine_tiff_XXXXXX";
  // mkstemp replaces the X's in place, so path must be a writable array. The descriptor is closed
  // because TIFFOpen opens the file by name.
  const int fd = mkstemp(path);
  close(fd);
  TIFF* t = TIFFOpen(path, "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Declares the fourth sample as alpha that is not multiplied into the colours.
  uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  for (int y = 0; y < h; ++y) TIFFWriteScanline(t, const_cast<uint8_t*>(&rgba[size_t(y) * w * 4]), y, 0);
  TIFFClose(t);
  Bytes out;
  FILE* f = std::fopen(path, "rb");
  // An int keeps EOF distinct from a 0xFF byte.
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(uint8_t(c));
  std::fclose(f);
  unlink(path);
  return out;
}

// Bottom-up BMP of 8 bits (indices and a palette) or 24 bits (bgr).
inline Bytes Bmp(int w, int h, int bits, const Bytes& pixels, const Bytes& rgbPalette = {}) {
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which round up to 12 bytes for 9
  // bytes of colour.
  const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
  const uint32_t entries = bits == 8 ? uint32_t(rgbPalette.size() / 3) : 0;
  const uint32_t offset = 14 + 40 + entries * 4;
  Bytes b = {'B', 'M'};
  Le32(b, uint32_t(offset + stride * h));
  Le32(b, 0);
  Le32(b, offset);
  Le32(b, 40); Le32(b, uint32_t(w)); Le32(b, uint32_t(h)); Le16(b, 1); Le16(b, uint32_t(bits));
  Le32(b, 0); Le32(b, uint32_t(stride * h)); Le32(b, 2835); Le32(b, 2835); Le32(b, entries); Le32(b, 0);
  for (uint32_t i = 0; i < entries; ++i) {
    b.push_back(rgbPalette[i * 3 + 2]); b.push_back(rgbPalette[i * 3 + 1]); b.push_back(rgbPalette[i * 3]); b.push_back(0);
  }
  const size_t unit = size_t(bits) / 8;
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(stride, 0);
    std::memcpy(row.data(), &pixels[size_t(y) * w * unit], size_t(w) * unit);
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// A 24-bit icon whose AND mask clears the pixels where `mask` is 1.
inline Bytes Ico(int w, int h, const Bytes& bgr, const Bytes& mask) {
  Bytes dib;
  // The icon's header counts the colour rows and the mask rows together, hence twice the height.
  Le32(dib, 40); Le32(dib, uint32_t(w)); Le32(dib, uint32_t(h * 2)); Le16(dib, 1); Le16(dib, 24);
  for (int i = 0; i < 6; ++i) Le32(dib, 0);
  const size_t stride = ((size_t(w) * 24 + 31) / 32) * 4, maskStride = ((size_t(w) + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(stride, 0);
    std::memcpy(row.data(), &bgr[size_t(y) * w * 3], size_t(w) * 3);
    dib.insert(dib.end(), row.begin(), row.end());
  }
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(maskStride, 0);
    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
    for (int x = 0; x < w; ++x)
      if (mask[size_t(y) * w + x]) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    dib.insert(dib.end(), row.begin(), row.end());
  }
  Bytes b;
  Le16(b, 0); Le16(b, 1); Le16(b, 1);
  // The sizes are single bytes; 256 wraps to 0, which is how the format writes 256.
  b.push_back(uint8_t(w)); b.push_back(uint8_t(h)); b.push_back(0); b.push_back(0);
  // The image data starts at 22, after the 6-byte header and one 16-byte entry.
  Le16(b, 1); Le16(b, 24); Le32(b, uint32_t(dib.size())); Le32(b, 22);
  b.insert(b.end(), dib.begin(), dib.end());
  return b;
}

// Run-length true-colour TGA of 32 bits (bgra), top row first.
inline Bytes TgaRle32(int w, int h, const Bytes& bgra) {
  Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Le16(b, uint32_t(w)); Le16(b, uint32_t(h)); b.push_back(32); b.push_back(0x28);
  const size_t n = size_t(w) * h;
  // A run packet stores its length minus one, so three equal pixels become 0x82 and one pixel.
  // Runs may continue from one row into the next, because the loop walks the image as a single
  // sequence.
  for (size_t i = 0; i < n;) {
    size_t run = 1;
    while (i + run < n && run < 128 && std::memcmp(&bgra[i * 4], &bgra[(i + run) * 4], 4) == 0) ++run;
    if (run > 1) {
      b.push_back(uint8_t(0x80 | (run - 1)));
      b.insert(b.end(), bgra.begin() + i * 4, bgra.begin() + i * 4 + 4);
    } else {
      b.push_back(0);
      b.insert(b.end(), bgra.begin() + i * 4, bgra.begin() + i * 4 + 4);
    }
    i += run;
  }
  return b;
}

// Run-length 8-bit PCX with its 256-colour palette at the end.
inline Bytes Pcx8(int w, int h, const Bytes& indices, const Bytes& rgbPalette) {
  Bytes b(128, 0);
  b[0] = 0x0A; b[1] = 5; b[2] = 1; b[3] = 8;
  b[8] = uint8_t(w - 1); b[9] = uint8_t((w - 1) >> 8); b[10] = uint8_t(h - 1); b[11] = uint8_t((h - 1) >> 8);
  // Lines have an even number of bytes, so a width of 5 is encoded as 6 with a zero at the end.
  const int line = (w + 1) & ~1;
  b[65] = 1; b[66] = uint8_t(line); b[67] = uint8_t(line >> 8);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < line;) {
      const uint8_t v = x < w ? indices[size_t(y) * w + x] : 0;
      // Runs stop at the end of the line and at 63, the most that fits in the six low bits of a
      // count byte.
      int run = 1;
      while (x + run < line && run < 63 && (x + run < w ? indices[size_t(y) * w + x + run] : 0) == v) ++run;
      // A value with both top bits set would read as a count, so it gets a count byte even when
      // single: 0xC5 becomes 0xC1 0xC5.
      if (run > 1 || (v & 0xC0) == 0xC0) b.push_back(uint8_t(0xC0 | run));
      b.push_back(v);
      x += run;
    }
  }
  b.push_back(0x0C);
  Bytes pal = rgbPalette;
  // Readers find the palette by its distance from the end of the file, so a shorter one is filled
  // up to 256 entries.
  pal.resize(768, 0);
  b.insert(b.end(), pal.begin(), pal.end());
  return b;
}

inline Bytes Wbmp(int w, int h, const Bytes& bits) {
  Bytes b = {0, 0};
  // Seven bits per byte, high part first, with 0x80 meaning that another byte follows: 200 becomes
  // 0x81 0x48. Two bytes at most are written, so sizes must stay below 16384.
  auto multi = [&](uint32_t v) {
    if (v >= 128) b.push_back(uint8_t(0x80 | (v >> 7)));
    b.push_back(uint8_t(v & 0x7F));
  };
  multi(uint32_t(w));
  multi(uint32_t(h));
  const size_t stride = (size_t(w) + 7) / 8;
  for (int y = 0; y < h; ++y) {
    Bytes row(stride, 0);
    for (int x = 0; x < w; ++x)
      if (bits[size_t(y) * w + x]) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

}  // namespace imagefixture
