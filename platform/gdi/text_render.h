// Text drawing shared by TextOut and DrawText.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/dc_internal.h"
#include "platform/gdi/font_engine.h"

namespace gdi {

std::shared_ptr<RealizedFont> FontOf(DcObject& dc);

// Width of a run of characters, with the DC's character spacing.
int RunWidth(DcObject& dc, RealizedFont& font, std::u32string_view text);

// Draws `text` with its cell's top-left (unrotated) or baseline origin at a
// logical point, as `align` (TA_*) says, honouring the background mode.
// `underline`, when given, marks characters to underline (mnemonics).
void DrawRun(DcObject& dc, RealizedFont& font, int64_t x, int64_t y, UINT align, std::u32string_view text,
             const INT* dx = nullptr, const std::vector<bool>* underline = nullptr);

}  // namespace gdi
