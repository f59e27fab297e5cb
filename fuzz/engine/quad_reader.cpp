// .quad palettes from untrusted resources.
#include <cstddef>
#include <cstdint>

#include "engine/image/quad_reader.h"

// An input is a whole palette file; no byte is set aside as a selector.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PaletteRecord palette;
  if (ParsePaletteFile(palette, {data, size}) && palette.count > kPaletteMaxEntries) __builtin_trap();
  return 0;
}
