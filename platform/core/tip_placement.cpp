#include "platform/core/tip_placement.h"

#include <algorithm>

namespace plat {

RECT PlaceTip(POINT hot_spot, SIZE size, const RECT& tool, const RECT& area) {
  // Below the arrow, or with its bottom just above the hot spot.
  LONG below = hot_spot.y + kTipPointerDepth, above = hot_spot.y - kTipGap;
  const LONG tool_height = tool.bottom - tool.top;
  if (tool.right > tool.left && tool_height > 0 && tool_height <= kTipButtonHeight) {
    below = std::max<LONG>(below, tool.bottom + kTipGap);
    above = std::min<LONG>(above, tool.top - kTipGap);
  }
  LONG top = below + size.cy <= area.bottom ? below : above - size.cy;
  // Taller than the room on either side: as much of it as the area holds.
  top = std::clamp<LONG>(top, area.top, std::max<LONG>(area.top, area.bottom - size.cy));
  const LONG left = std::clamp<LONG>(hot_spot.x, area.left, std::max<LONG>(area.left, area.right - size.cx));
  return RECT{left, top, left + size.cx, top + size.cy};
}

}  // namespace plat
