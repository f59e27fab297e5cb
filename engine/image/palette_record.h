// A named global palette, as a .quad file gives it.
#pragma once

#include <cstdint>

constexpr uint32_t kPaletteNameBytes = 32;
constexpr uint32_t kPaletteMaxEntries = 256;

struct PaletteRecord {
  char name[kPaletteNameBytes] = {};
  uint8_t entries[kPaletteMaxEntries * 3] = {};  // red, green, blue
  uint32_t count = 0;
};
