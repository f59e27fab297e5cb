// Writing a 32-bit picture as an RGB PNG file.
#pragma once

#include <string>

#include "platform/gdi/surface.h"

namespace display {
bool WritePng(const gdi::Surface& picture, const std::string& path);
}
