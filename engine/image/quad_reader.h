// .quad palette files: a 32-byte name, an entry count, the entries.
#pragma once

#include <cstdint>
#include <span>

#include "engine/image/palette_record.h"

// Fills `palette` from the bytes of a .quad file. False for a file shorter
// than its count says or a count above 256; `palette` is then untouched.
bool ParsePaletteFile(PaletteRecord& palette, std::span<const uint8_t> bytes);
