// A new hand on the game's table: the wild tile in its frame, the stake and
// both dice in the label box, the own hand sorted with the wild tiles at the
// left and tinted; checked at computed rectangles on both screen sizes.
#include <gtest/gtest.h>

#include "engine/kinds/image_entity.h"
#include "mjtable/scene/tile_codes.h"
#include "tests/game/support/qorv_scene_fixture.h"

namespace qorv_test {
namespace {

constexpr COLORREF kWildTint = 0x120AF5;

class NewHand : public QorvSceneTest, public ::testing::WithParamInterface<SIZE> {
 protected:
  void SetUp() override { Open(GetParam()); }
  bool Small() const { return screen.cx <= 800; }
  // Pixels of the rectangle close to the colour.
  int CountNear(const RECT& r, int red, int green, int blue) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const mj_test::Rgb c = At(x, y);
        n += std::abs(c.r - red) < 40 && std::abs(c.g - green) < 40 && std::abs(c.b - blue) < 40;
      }
    return n;
  }
};

TEST_P(NewHand, WildTileStandsInItsFrameAtTheTopLeft) {
  StartHand(QorvHand{});
  Frames(100);
  Save("new_hand_" + std::to_string(screen.cx) + ".png");
  EXPECT_TRUE(scene.log.empty()) << scene.log.front();

  const Entity* plane = scene.Entities().GetEntity(scene.WildTilePlaneEntity());
  ASSERT_NE(plane, nullptr);
  EXPECT_TRUE(plane->IsVisible());
  const POINT centre = Small() ? POINT{91, 42} : POINT{49, 42};
  EXPECT_EQ(plane->GetX(), centre.x);
  EXPECT_EQ(plane->GetY(), centre.y);
  // The plane's top-left on the screen; the tile's face stands right of the
  // frame's caption, centred at (66, 43) of the plane.
  const int left = centre.x - 49, top = centre.y - 42;
  const int w = Small() ? 42 : 54, h = Small() ? 60 : 77;
  const RECT face{left + 66 - w / 2 + 3, top + 43 - h / 2 + 3, left + 66 + w / 2 - 3, top + 43 + h / 2 - 3};
  EXPECT_GT(LightShare(face), 0.3);
  // The frame's dark red shows at its left edge, under the caption.
  const RECT frame_edge{left + 4, top + 8, left + 12, top + 76};
  EXPECT_GT(CountNear(frame_edge, 120, 24, 30), 100);
}

TEST_P(NewHand, LabelBoxShowsTheStakeAndBothDice) {
  QorvHand hand;
  hand.dice = {2, 6, 0, 0};
  StartHand(hand);
  Frames(100);
  const RECT box = scene.GetLabelAreaRect();
  // The plane's top-left sits one pixel in from the box's.
  const int left = box.left + 1, top = box.top + 1;
  const RECT text{left + 20, top + 40, left + 100, top + 60};
  EXPECT_GT(CountNear(text, 255, 255, 0), 15) << "the yellow stake text";
  // Each die of 32 x 31 centred at (30, 80) and (63, 80): a white face with
  // its black pips.
  for (const int x : {30, 63}) {
    const RECT die{left + x - 14, top + 80 - 13, left + x + 14, top + 80 + 13};
    EXPECT_GT(LightShare(die), 0.5) << x;
  }
  // Six pips show more black than two.
  auto dark = [&](int x) {
    int n = 0;
    for (int y = top + 67; y < top + 93; ++y)
      for (int xx = left + x - 14; xx < left + x + 14; ++xx) {
        const mj_test::Rgb c = At(xx, y);
        n += c.r + c.g + c.b < 150;
      }
    return n;
  };
  EXPECT_GT(dark(63), dark(30));
}

TEST_P(NewHand, OwnHandSortedWithTintedWildTilesAtTheLeft) {
  QorvHand hand;
  hand.dealer = 1;
  hand.current = 1;
  hand.own = {100, 3, 108, 50, 27, 115, 12, 77, 64, 1, 90, 44, 20};
  StartHand(hand);
  Frames(100);
  // Records run right to left from record 1: the leftmost two are the wild tiles.
  const int last = 13;
  EXPECT_TRUE(scene.IsJokerTile(Own(last).nCode));
  EXPECT_TRUE(scene.IsJokerTile(Own(last - 1).nCode));
  int previous = 1000;
  for (int i = 1; i < last - 1; ++i) {
    const int index = mj_tiles::Index(Own(i).nCode);
    EXPECT_FALSE(scene.IsJokerTile(Own(i).nCode)) << i;
    EXPECT_LE(index, previous) << "record " << i;
    previous = index;
  }
  for (int i = 1; i <= last; ++i) {
    const auto* e = static_cast<const ImageEntity*>(scene.Entities().GetEntity(scene.TileEntityId(Own(i).nObject)));
    ASSERT_NE(e, nullptr) << i;
    const bool wild = scene.IsJokerTile(Own(i).nCode) != 0;
    EXPECT_EQ(e->GetDrawValue() == kWildTint, wild) << i;
    EXPECT_DOUBLE_EQ(e->GetDisplayFactor(), wild ? 0.7 : 1.0) << i;
  }
  // On the screen the leftmost tile carries the wild tint: more red than blue.
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  const MJTileRecord& leftmost = Own(last);
  const int w = Small() ? 42 : 54, h = Small() ? 60 : 77;
  const RECT tile{area.left + leftmost.nX + 4, area.top + leftmost.nY + 4, area.left + leftmost.nX + w - 4,
                  area.top + leftmost.nY + h - 8};
  EXPECT_GT(CountNear(tile, 250, 170, 170), (w - 8) * (h - 12) / 4);
}

TEST_P(NewHand, ADiscardedWildTileIsTintedLikeTheOwnHandsOnes) {
  StartHand(QorvHand{});
  scene.AddDiscard(kMJViewTop, 122);  // an east wind: wild
  scene.AddDiscard(kMJViewTop, 40);
  scene.UpdateDiscards(kMJViewTop);
  const MJTileRecord* wild = scene.GetTileRecord(kAreaDiscards, kMJViewTop, 0);
  const MJTileRecord* plain = scene.GetTileRecord(kAreaDiscards, kMJViewTop, 1);
  const auto* w = static_cast<const ImageEntity*>(scene.Entities().GetEntity(scene.TileEntityId(wild->nObject)));
  const auto* p = static_cast<const ImageEntity*>(scene.Entities().GetEntity(scene.TileEntityId(plain->nObject)));
  ASSERT_NE(w, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(w->GetDrawValue(), kWildTint);
  EXPECT_DOUBLE_EQ(w->GetDisplayFactor(), 0.7);
  EXPECT_NE(p->GetDrawValue(), kWildTint);
  EXPECT_DOUBLE_EQ(p->GetDisplayFactor(), 1.0);
}

TEST_P(NewHand, WindsFollowTheDealerAgainstThePlay) {
  QorvHand hand;
  hand.dealer = 2;  // the opposite seat
  StartHand(hand);
  // East at the dealer's seat, south at the seat that plays after it.
  const int views_of_winds[4] = {kMJViewTop, kMJViewLeft, kMJViewOwn, kMJViewRight};
  for (int k = 0; k < 4; ++k) {
    const Entity* mark = scene.Entities().GetEntity(scene.WindMarkEntity(k));
    ASSERT_NE(mark, nullptr);
    const POINT at = scene.GetSeatAnchor(views_of_winds[k]);
    EXPECT_EQ(mark->GetX(), at.x) << k;
    EXPECT_EQ(mark->GetY(), at.y) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, NewHand, ::testing::Values(SIZE{1024, 768}, SIZE{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

}  // namespace
}  // namespace qorv_test
