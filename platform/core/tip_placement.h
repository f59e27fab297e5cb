// Where a tooltip stands, as desktop tooltips stand: below the pointer,
// clear of its arrow, or just above its hot spot where the area ends below;
// starting at the hot spot and slid inside the area. A tip for a tool of a
// button's height keeps clear of the whole tool, so that it never hides
// the button it tells of.
#pragma once

#include "platform/core/wintypes.h"

namespace plat {

// How far the arrow reaches below its hot spot.
constexpr int kTipPointerDepth = 20;
// Between a tip flipped above and the hot spot or the tool.
constexpr int kTipGap = 2;
// The highest tool that a tip keeps clear of; past it, only the pointer.
constexpr int kTipButtonHeight = 48;

// The tip's rectangle for a tip of `size`, the pointer's `hot_spot`, the
// tool under it (may be empty) and the `area` the tip must stay in (the
// work area), all in one coordinate system.
RECT PlaceTip(POINT hot_spot, SIZE size, const RECT& tool, const RECT& area);

}  // namespace plat
