// BMP files as face pictures and portraits arrive: any bytes.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/bmp_file.h"
#include "platform/gdi/dc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (HBITMAP bitmap = LoadBmpBytes({data, size})) DeleteObject(bitmap);
  return 0;
}
