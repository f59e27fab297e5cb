// Palette and plane helpers used while images are loaded.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/image/palette_record.h"
#include "platform/core/wintypes.h"

// Copies the name (all 32 bytes may be used) and min(count, 256) triplets.
void SetPaletteRecord(PaletteRecord& record, std::span<const uint8_t> colours, uint32_t count,
                      std::string_view name);
// A palette's name as files and the palette table hold it: a field of up to
// 32 bytes, ended by its first 0 byte or by its width.
std::string PaletteName(std::span<const uint8_t> field);
std::string PaletteName(const PaletteRecord& record);

// The entry closest to `colour` (0x00BBGGRR) by |dr^3| + |dg^3| + |db^3|;
// the first index wins ties; 0 when nothing scores below 1000000.
uint32_t NearestPaletteIndex(std::span<const uint8_t> triplets, COLORREF colour);
uint32_t NearestPaletteIndex(const PaletteRecord& record, COLORREF colour);
inline const uint8_t* PaletteColours(const PaletteRecord& record) { return record.entries; }

// Merges a colour plane (blue, green, red per pixel) or an index plane
// (bits 8) with its alpha plane into 4-byte or 2-byte pixels. The caller
// sizes the planes for `count` pixels; false when they are short.
bool PackPixelPlanes(std::span<const uint8_t> plane, std::span<const uint8_t> alpha,
                     std::span<uint8_t> output, uint32_t count, uint32_t bits);
