#include "engine/image/quad_reader.h"

#include <string_view>

#include "engine/image/palette_ops.h"
#include "engine/util/le_read.h"

bool ParsePaletteFile(PaletteRecord& palette, std::span<const uint8_t> bytes) {
  constexpr size_t kHead = kPaletteNameBytes + 2;
  if (bytes.size() < kHead) return false;
  const uint32_t count = ReadLe16(bytes, kPaletteNameBytes);
  if (count > kPaletteMaxEntries || bytes.size() < kHead + size_t(count) * 3) return false;
  const auto* raw = reinterpret_cast<const char*>(bytes.data());
  size_t nameLength = 0;
  while (nameLength < kPaletteNameBytes && raw[nameLength]) ++nameLength;
  SetPaletteRecord(palette, bytes.subspan(kHead, size_t(count) * 3), count, std::string_view(raw, nameLength));
  return true;
}
