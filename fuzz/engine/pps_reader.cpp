// .pps files from untrusted resources: the reader must refuse, not overrun.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/image/pps_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImageRecord image;
  std::string paletteName;
  if (ParsePpsHeader({data, size}, image, paletteName) != 0 && image.pixels.size() < image.NeededBytes())
    __builtin_trap();
  return 0;
}
