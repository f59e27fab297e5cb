// Fits a one- or two-row label into a box: chooses the size, pitch, row
// spacing and x offset (written into the attributes) and shortens the text
// with ".." when it cannot fit, never cutting a double-byte character.
#pragma once

#include <cstdint>
#include <string>

#include "engine/text/font_object.h"

// mh, mv: side and top margins, fixedSize: the size; 0 lets the function
// choose. Returns the text's offset in the box.
POINT FitTextInBox(int32_t width, int32_t height, std::string& text, FontAttributes& attributes, int32_t mh,
                   int32_t mv, int32_t fixedSize);
