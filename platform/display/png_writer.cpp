/*
 * Turns a 32-bit picture into an 8-bit RGB PNG, row by row through one reused buffer. WritePng
 * passes the row writer to WriteFileWhole, which supplies the open file. An error inside libpng
 * jumps back into WriteRows and comes out as false.
 */
#include "platform/display/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/core/file_writes.h"

namespace display {
namespace {

// The library's failures (a full disk) come back as a false result, told
// by the caller; the library says nothing itself.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

bool WriteRows(const gdi::Surface& picture, FILE* file) {
  std::vector<png_byte> row(size_t(picture.width()) * 3);  // before setjmp: nothing to skip
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A later libpng error returns here with setjmp nonzero, so both failures free the structs in
  // one place; info is null only when its own creation failed.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height(); ++y) {
    const uint32_t* in = picture.Row(y);
    for (int x = 0; x < picture.width(); ++x) {
      // The pixel's top byte is dropped: 0x00112233 becomes the bytes 0x11, 0x22, 0x33, in PNG's
      // order of red, green, blue.
      row[size_t(x) * 3] = png_byte(in[x] >> 16);
      row[size_t(x) * 3 + 1] = png_byte(in[x] >> 8);
      row[size_t(x) * 3 + 2] = png_byte(in[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const gdi::Surface& picture, const std::string& path) {
  return WriteFileWhole(path, [&picture](FILE* file) { return WriteRows(picture, file); });
}

}  // namespace display
