// How the media layer reaches the program's resources (the WAV resources
// of PlaySound's SND_RESOURCE): the resource layer, which sits above, sets
// a finder at start-up. Without one, resource sounds fail with a log line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/core/wintypes.h"

namespace media {

// The bytes of the resource `name` (MAKEINTRESOURCE id or name) of type
// `type` in `module`, valid for as long as the module is loaded, or null.
using ResourceFinder =
    std::function<std::optional<std::span<const uint8_t>>(HMODULE module, LPCSTR name, LPCSTR type)>;

void SetResourceFinder(ResourceFinder finder);
std::optional<std::span<const uint8_t>> FindResourceBytes(HMODULE module, LPCSTR name, LPCSTR type);

}  // namespace media
