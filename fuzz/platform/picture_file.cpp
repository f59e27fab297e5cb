// Picture files as faces, portraits and skin bitmaps arrive: any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdi/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  gdi::DecodePicture({data, size}, &error);
  return 0;
}
