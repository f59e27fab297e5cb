// A tip stands below the pointer's arrow, or just above the hot spot where
// the area ends below; a button-sized tool under it stays in sight; the tip
// stays in the area, however near an edge the pointer is.
#include "platform/core/tip_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(TipPlacement, BelowThePointerAboveItNearTheBottomClearOfAButtonAndInsideTheArea) {
  const RECT area{0, 30, 1000, 800};
  const SIZE tip{50, 20};
  struct Case {
    const char* what;
    POINT hot_spot;
    RECT tool;
    RECT placed;
  } cases[] = {
      {"room below: under the arrow", {100, 100}, {}, {100, 120, 150, 140}},
      {"at the bottom: its bottom just above the hot spot", {100, 790}, {}, {100, 768, 150, 788}},
      {"at the bottom over a button: above the button", {100, 785}, {90, 770, 130, 800}, {100, 748, 150, 768}},
      {"a button reaching below the arrow: below the button", {100, 100}, {90, 95, 130, 125}, {100, 127, 150, 147}},
      {"a tool taller than a button: by the pointer alone", {100, 100}, {0, 30, 500, 230}, {100, 120, 150, 140}},
      {"at the right edge: slid left into the area", {990, 100}, {}, {950, 120, 1000, 140}},
      {"left of the area: slid right into it", {-20, 100}, {}, {0, 120, 50, 140}},
  };
  for (const Case& c : cases) {
    const RECT r = plat::PlaceTip(c.hot_spot, tip, c.tool, area);
    EXPECT_EQ(r.left, c.placed.left) << c.what;
    EXPECT_EQ(r.top, c.placed.top) << c.what;
    EXPECT_EQ(r.right, c.placed.right) << c.what;
    EXPECT_EQ(r.bottom, c.placed.bottom) << c.what;
  }
  // Taller than the area: its top at the area's top.
  const RECT tall = plat::PlaceTip(POINT{100, 400}, SIZE{50, 900}, RECT{}, area);
  EXPECT_EQ(tall.top, area.top);
}

}  // namespace
