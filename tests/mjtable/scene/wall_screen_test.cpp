// The full wall on the headless screen at both sizes: four sides of
// seventeen stacks, every stack drawn at its computed rectangle, and a
// stack taken leaves the cloth showing there.
#include <gtest/gtest.h>

#include "tests/mjtable/support/art_scene.h"

namespace mj_test {
namespace {

class WallScreen : public ArtSceneTest, public ::testing::WithParamInterface<SIZE> {
 protected:
  void SetUp() override { Open(GetParam()); }
  // The cloth's two colours (its ground and its dotted pattern).
  bool Cloth(int x, int y) {
    const Rgb c = At(x, y);
    return (c.r == 18 && c.g == 96 && c.b == 58) || (c.r == 24 && c.g == 112 && c.b == 68);
  }
  // Pixels of the rectangle that show something other than the cloth.
  double Covered(const RECT& r) {
    int covered = 0, all = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x, ++all) covered += !Cloth(x, y);
    return all ? double(covered) / all : 0;
  }
};

TEST_P(WallScreen, SixtyEightStacksEachDrawnWhereItsRectangleSays) {
  scene.RedrawPart(kRedrawAll);
  Frame();
  Save("full_wall_" + std::to_string(screen.cx) + ".png");
  int stacks = 0;
  for (int v = 0; v < 4; ++v) {
    ASSERT_EQ(scene.GetSideStackCount(v), 17) << v;
    const RECT side = scene.GetWallSideRect(v);
    for (int j = 0; j < 17; ++j) {
      const int p = scene.GetSideFirstIndex(v) + 2 * j;
      const RECT upper = scene.GetWallTileRect(p);
      const RECT lower = scene.GetWallTileRect(p + 1);
      // Both tiles of a stack lie inside their side's rectangle.
      EXPECT_GE(upper.left, side.left);
      EXPECT_LE(lower.right, side.right);
      EXPECT_GE(upper.top, side.top);
      EXPECT_LE(lower.bottom, side.bottom);
      const RECT stack{std::min(upper.left, lower.left), std::min(upper.top, lower.top),
                       std::max(upper.right, lower.right), std::max(upper.bottom, lower.bottom)};
      EXPECT_GT(Covered(stack), 0.9) << "view " << v << " stack " << j;
      ++stacks;
    }
  }
  EXPECT_EQ(stacks, 68);
  // A stack drawn from the wall leaves the cloth where it stood.
  const int p = scene.GetSideFirstIndex(kMJViewTop) + 2 * 8;
  const RECT upper = scene.GetWallTileRect(p), lower = scene.GetWallTileRect(p + 1);
  scene.HideWallPosition(p);
  scene.HideWallPosition(p + 1);
  scene.RedrawPart(kAreaWall);
  Frame();
  const RECT inner{upper.left + 3, upper.top + 3, lower.right - 3, lower.bottom - 3};
  EXPECT_LT(Covered(inner), 0.05);
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Screens, WallScreen, ::testing::Values(SIZE{1024, 768}, SIZE{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

}  // namespace
}  // namespace mj_test
