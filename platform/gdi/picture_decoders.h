// The decoders behind picture_file.h, one per format. Each checks the
// bounds of picture_file.h and names what it refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/gdi/picture_file.h"

namespace gdi {

bool LooksLikeBmp(std::span<const uint8_t> bytes);
bool LooksLikePng(std::span<const uint8_t> bytes);

std::optional<Picture> DecodeBmp(std::span<const uint8_t> bytes, std::string* error);
std::optional<Picture> DecodePng(std::span<const uint8_t> bytes, std::string* error);

// The size check every decoder makes before it allocates: empty when the
// picture may be read, else the reason.
std::string CheckPictureSize(int64_t width, int64_t height);

}  // namespace gdi
