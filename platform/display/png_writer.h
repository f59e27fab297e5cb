// Writing a 32-bit picture as an RGB PNG file, whole or not at all: a write
// that fails leaves no empty or partial file (platform/core/file_writes.h).
#pragma once

#include <string>

#include "platform/gdi/surface.h"

namespace display {
bool WritePng(const gdi::Surface& picture, const std::string& path);
}
