// Common image formats into an ImageRecord, through the image adapter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/image/image_record.h"

// Decodes a file held in memory by its extension (".gif", ".bmp", ".png",
// ".jpg", ".ico", ".tif", ".tga", ".mng", ".pcx", ".wbmp", ".wmf"; MNG and
// WMF are not read). Returns 1 on success, 0 on failure. `image` keeps its
// id; every other field is replaced.
int DecodeImageBytes(std::span<const uint8_t> bytes, std::string_view extension, ImageRecord& image);

// The extension of the engine's image list whose RSHash is `extensionId`,
// or the empty string.
std::string PackageNameForType(uint32_t extensionId);
