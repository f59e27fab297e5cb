/*
 * Fills and searches palettes of red, green, blue triplets, and interleaves a pixel plane with its
 * alpha plane. SetPaletteRecord and PaletteName share one name form, a fixed field that need not
 * end in 0, and the overloads taking a PaletteRecord hand its arrays to the span versions. Lengths
 * are clamped or checked before bytes are copied.
 */
#include "engine/image/palette_ops.h"

#include <algorithm>
#include <cstring>

void SetPaletteRecord(PaletteRecord& record, std::span<const uint8_t> colours, uint32_t count,
                      std::string_view name) {
  std::memset(record.name, 0, sizeof record.name);
  std::memcpy(record.name, name.data(), std::min<size_t>(name.size(), kPaletteNameBytes));
  // The smallest limit wins: count 300 with 30 bytes of colours gives 10 entries. Entries past the
  // new count keep their old bytes.
  count = std::min<uint32_t>({count, kPaletteMaxEntries, static_cast<uint32_t>(colours.size() / 3)});
  std::memcpy(record.entries, colours.data(), count * 3);
  record.count = count;
}

std::string PaletteName(std::span<const uint8_t> field) {
  field = field.first(std::min<size_t>(field.size(), kPaletteNameBytes));
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

std::string PaletteName(const PaletteRecord& record) {
  return PaletteName(std::span(reinterpret_cast<const uint8_t*>(record.name), kPaletteNameBytes));
}

uint32_t NearestPaletteIndex(std::span<const uint8_t> triplets, COLORREF colour) {
  const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  // Taking one factor's absolute value keeps the cube positive: -10 scores 1000 and cannot cancel
  // a 10 in another channel.
  auto cube = [](int d) { return static_cast<int64_t>(d < 0 ? -d : d) * d * d; };
  // One channel off by 100 already scores 1000000, which is not below this start, so index 0
  // stands.
  int64_t best = 1000000;
  uint32_t bestIndex = 0;
  for (size_t i = 0; i + 2 < triplets.size(); i += 3) {
    const int64_t score =
        cube(r - triplets[i]) + cube(g - triplets[i + 1]) + cube(b - triplets[i + 2]);
    if (score < best) {
      best = score;
      bestIndex = static_cast<uint32_t>(i / 3);
    }
  }
  return bestIndex;
}

uint32_t NearestPaletteIndex(const PaletteRecord& record, COLORREF colour) {
  return NearestPaletteIndex(std::span<const uint8_t>(record.entries, std::min(record.count, kPaletteMaxEntries) * 3),
                             colour);
}

bool PackPixelPlanes(std::span<const uint8_t> plane, std::span<const uint8_t> alpha,
                     std::span<uint8_t> output, uint32_t count, uint32_t bits) {
  if (alpha.size() < count) return false;
  if (bits == 8) {
    if (plane.size() < count || output.size() < uint64_t(count) * 2) return false;
    for (uint32_t i = 0; i < count; ++i) {
      output[i * 2] = plane[i];
      output[i * 2 + 1] = alpha[i];
    }
    return true;
  }
  if (plane.size() < uint64_t(count) * 3 || output.size() < uint64_t(count) * 4) return false;
  for (uint32_t i = 0; i < count; ++i) {
    output[i * 4] = plane[i * 3];
    output[i * 4 + 1] = plane[i * 3 + 1];
    output[i * 4 + 2] = plane[i * 3 + 2];
    output[i * 4 + 3] = alpha[i];
  }
  return true;
}
