// Common image formats through the adapter; the first byte picks the format.
#include <cstddef>
#include <cstdint>

#include "engine/image/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kExtensions[] = {".bmp", ".gif", ".jpg", ".png", ".ico",
                                            ".tif", ".tga", ".pcx", ".wbmp"};
  if (size < 1) return 0;
  const char* extension = kExtensions[data[0] % (sizeof kExtensions / sizeof kExtensions[0])];
  ImageRecord image;
  if (DecodeImageBytes({data + 1, size - 1}, extension, image) && image.pixels.size() < image.NeededBytes())
    __builtin_trap();
  return 0;
}
