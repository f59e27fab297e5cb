/*
 * Reads name, count and triplets in file order, and tests the reader once after them, before
 * SetPaletteRecord changes anything in the palette.
 */
#include "engine/image/quad_reader.h"

#include "engine/image/palette_ops.h"
#include "platform/core/le_bytes.h"

bool ParsePaletteFile(PaletteRecord& palette, std::span<const uint8_t> bytes) {
  LeReader in(bytes);
  const auto name = in.Bytes(kPaletteNameBytes);
  const uint32_t count = in.U16();
  const auto entries = in.Bytes(size_t(count) * 3);
  if (!in.Ok() || count > kPaletteMaxEntries) return false;
  SetPaletteRecord(palette, entries, count, PaletteName(name));
  return true;
}
