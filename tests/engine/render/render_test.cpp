/*
 * Checks what reaches the screen and what a pointer position hits: the merging of dirty
 * rectangles, the order of layers and depths, partial redraws, the background cloth and hit tests.
 * Most tests place solid images on a 200 x 150 surface, render a frame, change an entity, commit
 * it and render again. The pixels and the dirty rectangles of the latest frame then show what was
 * redrawn. Positions are centres, so a 10 x 10 image at 50 covers 45 up to but not including 55.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/render_layer.h"
#include "../support/scene_fixture.h"

namespace {

using enginetest::SceneFixture;
using enginetest::SolidImage;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Two rectangles are joined when their common box is no larger than both areas together. For the
// overlapping pair the box is 12 x 11 = 132 against 100 + 100, so they merge; for the pair in one
// row it is 510 x 10 = 5100 against 200, so they stay apart. A new rectangle that contains an old
// one replaces it, but only the first such, which leaves (6, 6, 8, 8) in the list although it is
// covered too.
TEST(DirtyRects, MergeRules) {
  struct Case {
    const char* what;
    std::vector<RECT> list;
    RECT add;
    std::vector<RECT> expected;
  } const cases[] = {
      {"into an empty list", {}, {0, 0, 10, 10}, {{0, 0, 10, 10}}},
      {"inside one: nothing", {{0, 0, 10, 10}}, {2, 2, 5, 5}, {{0, 0, 10, 10}}},
      {"containing the first only", {{2, 2, 4, 4}, {6, 6, 8, 8}}, {0, 0, 10, 10}, {{0, 0, 10, 10}, {6, 6, 8, 8}}},
      {"edge to edge", {{0, 0, 10, 10}}, {0, 10, 10, 30}, {{0, 0, 10, 30}}},
      {"overlapping, no larger together", {{0, 0, 10, 10}}, {2, 1, 12, 11}, {{0, 0, 12, 11}}},
      {"same row far apart: not the whole row", {{0, 0, 10, 10}}, {500, 0, 510, 10},
       {{0, 0, 10, 10}, {500, 0, 510, 10}}},
      {"apart", {{0, 0, 10, 10}}, {20, 20, 30, 30}, {{0, 0, 10, 10}, {20, 20, 30, 30}}},
  };
  for (const Case& c : cases) {
    // MergeDirtyRect changes the list in place, and the table is const.
    std::vector<RECT> list = c.list;
    MergeDirtyRect(list, c.add);
    // Stops here on a wrong size, as the loop indexes both lists.
    ASSERT_EQ(list.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(SameRect(list[i], c.expected[i])) << c.what;
  }
}

class RenderTest : public SceneFixture {
 protected:
  void SetUp() override { Open(); }
};

TEST_F(RenderTest, LayersAndDepthsDrawInOrder) {
  const uint32_t red = AddImage(SolidImage(20, 20, kRed));
  const uint32_t green = AddImage(SolidImage(20, 20, kGreen));
  const uint32_t blue = AddImage(SolidImage(20, 20, kBlue));
  Place(blue, 3, 70, 50, 20, 20, 0);  // screen layer: over every world layer
  Place(red, 1, 50, 50, 20, 20, 5);
  Place(green, 1, 60, 50, 20, 20, 1);
  Place(green, 0, 150, 100, 20, 20, 1);  // layer 0 is never drawn
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(45, 50), kRed);
  // Red covers 40 to 59 and green 50 to 69, so at 58 depth decides, not the order of placing.
  EXPECT_EQ(host.Pixel(58, 50), kRed);    // red (z 5) over green (z 1)
  // Blue covers 60 to 79 and has depth 0, below green's 1: the layer counts before the depth.
  EXPECT_EQ(host.Pixel(64, 50), kBlue);   // the screen layer over both
  EXPECT_EQ(host.Pixel(150, 100), kBlack);
  EXPECT_EQ(host.Pixel(5, 5), kBlack);
}

TEST_F(RenderTest, MovingRedrawsOnlyTheOldAndTheNewPlace) {
  const uint32_t red = AddImage(SolidImage(10, 10, kRed));
  const uint32_t blue = AddImage(SolidImage(10, 10, kBlue));
  ImageEntity* mover = Place(red, 1, 50, 50, 10, 10);
  Place(blue, 1, 150, 120, 10, 10);
  host.Frame(clock);
  ASSERT_EQ(host.Pixel(50, 50), kRed);

  // Nothing changed: no frame is drawn.
  EXPECT_EQ(M().Render(&host.Window()), -1);

  mover->MoveBy(40, 30);
  mover->Commit();
  host.Frame(clock);
  // The list of the last frame can still be read after it was drawn.
  const std::vector<RECT>& rects = S().DirtyRects();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_TRUE(SameRect(rects[0], {45, 45, 55, 55}));
  // The new place is centred on (90, 80). The blue image is in neither rectangle and must keep its
  // pixels.
  EXPECT_TRUE(SameRect(rects[1], {85, 75, 95, 85}));
  EXPECT_EQ(host.Pixel(50, 50), kBlack);
  EXPECT_EQ(host.Pixel(90, 80), kRed);
  EXPECT_EQ(host.Pixel(150, 120), kBlue);

  // A short step joins the two places into one rectangle.
  mover->MoveBy(4, 0);
  mover->Commit();
  host.Frame(clock);
  // The common box is 14 x 10 = 140, less than the 200 of the two places.
  ASSERT_EQ(S().DirtyRects().size(), 1u);
  EXPECT_TRUE(SameRect(S().DirtyRects()[0], {85, 75, 99, 85}));
}

TEST_F(RenderTest, HidingLeavesItsAreaToBeErased) {
  const uint32_t red = AddImage(SolidImage(10, 10, kRed));
  ImageEntity* e = Place(red, 2, 30, 30, 10, 10);
  host.Frame(clock);
  // Without this check the test would also pass if the image had never been drawn.
  ASSERT_EQ(host.Pixel(30, 30), kRed);
  e->Hide();
  e->Commit();
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(30, 30), kBlack);
}

TEST_F(RenderTest, DirtyRectanglesStayOnTheSurface) {
  const uint32_t red = AddImage(SolidImage(40, 40, kRed));
  // Covers 170 to 210 by 120 to 160 and so sticks out of the surface at the right and the bottom.
  ImageEntity* e = Place(red, 1, 190, 140, 40, 40);
  host.Frame(clock);
  e->MoveBy(5, 5);
  e->Commit();
  host.Frame(clock);
  for (const RECT& r : S().DirtyRects()) {
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 200);
    EXPECT_LE(r.bottom, 150);
  }
  S().AddDirtyRect(-50, -50, 500, 500);
  host.Frame(clock);
  // Clipped to the surface, the rectangle contains whatever else was dirty, so a single one
  // remains.
  ASSERT_EQ(S().DirtyRects().size(), 1u);
  EXPECT_TRUE(SameRect(S().DirtyRects()[0], {0, 0, 200, 150}));
}

TEST_F(RenderTest, HitTestsOnRotatedAndScaledItems) {
  const uint32_t red = AddImage(SolidImage(20, 10, kRed));
  // Unturned the item covers 90 to 110 by 70 to 80; turned by 90 degrees it covers 95 to 105 by 65
  // to 85.
  ImageEntity* turned = Place(red, 2, 100, 75, 20, 10, 3, 90);
  turned->SetInputState(1);
  EXPECT_EQ(S().HitTest(100, 83), turned->GetId());  // inside only once turned
  EXPECT_EQ(S().HitTest(108, 75), 0u);              // inside only unturned

  // Half transparent, drawn twice its size, hit only where opaque: the
  // pixel test reads inside the image and nowhere else.
  std::vector<uint32_t> words(20 * 10, kGreen);
  // Clears columns 0 to 9 to alpha 0 and leaves columns 10 to 19 opaque.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) words[size_t(y) * 20 + x] = 0;
  const uint32_t half = AddImage(enginetest::ColourImage(20, 10, words, kImageOwnAlpha));
  ImageEntity* scaled = Place(half, 1, 50, 30, 40, 20, 2);
  scaled->SetFlags(kGeometryHitOpaque);
  scaled->Commit();
  scaled->SetInputState(1);
  EXPECT_EQ(S().HitTest(35, 25), 0u);                 // local pixel 5: transparent
  // The item starts at x = 30, and the offset is used as the image column without scaling: 15 is
  // opaque, while scaled down by two it would be 7 and transparent.
  EXPECT_EQ(S().HitTest(45, 25), scaled->GetId());    // local pixel 15: opaque
  EXPECT_EQ(S().HitTest(65, 25), 0u);                 // local pixel 35: beyond the image
  EXPECT_EQ(S().HitTest(30, 25), 0u);                 // on the left edge: open box
}

TEST_F(RenderTest, TheFocusLayerWinsWhateverTheDepth) {
  const uint32_t red = AddImage(SolidImage(20, 20, kRed));
  // Its depth of 1000 would win if depths were compared across layers.
  ImageEntity* deep = Place(red, 1, 50, 50, 20, 20, 1000);
  ImageEntity* top = Place(red, 4, 50, 50, 20, 20, 1);
  ImageEntity* twin = Place(red, 4, 50, 50, 20, 20, 1);
  for (Entity* e : {static_cast<Entity*>(deep), static_cast<Entity*>(top), static_cast<Entity*>(twin)})
    e->SetInputState(1);
  EXPECT_EQ(S().HitTest(50, 50), top->GetId());  // equal depth: the lower handle
  // With both layer 4 items out of the way the test falls through to layer 1.
  top->SetInputState(0);
  twin->SetInputState(0);
  EXPECT_EQ(S().HitTest(50, 50), deep->GetId());

  // A modal item at depth 5 blocks its layer below 5; the others still answer.
  ImageEntity* modal = Place(red, 4, 150, 100, 20, 20, 5);
  ImageEntity* below = Place(red, 4, 120, 100, 20, 20, 4);
  modal->SetInputState(1);
  below->SetInputState(1);
  S().PushModal(modal->GetRenderItem());
  // The point lies on the item at depth 4, yet the modal item's block gives 0 rather than that
  // item.
  EXPECT_EQ(S().HitTest(120, 100), 0u);
  EXPECT_EQ(S().HitTest(150, 100), modal->GetId());
  EXPECT_EQ(S().HitTest(50, 50), deep->GetId());
}

// Far negative coordinates serve as a parking place. The rotation must not bring the item's bounds
// back onto the surface, and moving the entity back must show it again.
TEST_F(RenderTest, ParkedRotatedEntitiesAreOffScreen) {
  const uint32_t red = AddImage(SolidImage(54, 77, kRed));
  ImageEntity* parked = Place(red, 1, -100000, -100000, 54, 77, 1, 30);
  parked->SetInputState(1);
  EXPECT_FALSE(parked->IsShown());
  EXPECT_EQ(S().HitTest(0, 0), 0u);
  parked->SetPosition(100, 75);
  parked->Commit();
  EXPECT_TRUE(parked->IsShown());
}

TEST_F(RenderTest, TheClothIsScaledToTheScreen) {
  // Two columns of colour, 2 x 1 pixels, stretched to 200 x 150.
  const uint32_t cloth = AddImage(enginetest::ColourImage(2, 1, {kRed, kBlue}, 0));
  EXPECT_EQ(S().SetBackgroundImage(cloth, 3, 0, 2, 1, kBackgroundCached), 0u);  // origin beyond the image
  EXPECT_EQ(S().SetBackgroundImage(cloth, 0, 0, 2, 1, kBackgroundCached), 999999u);
  host.Frame(clock);
  // Each image column is stretched to 100 screen pixels, so x = 10 falls in the first and x = 190
  // in the second.
  EXPECT_EQ(host.Pixel(10, 10), kRed);
  EXPECT_EQ(host.Pixel(190, 140), kBlue);
  // A moved entity uncovers the cloth, taken from the cache.
  const uint32_t green = AddImage(SolidImage(10, 10, kGreen));
  ImageEntity* e = Place(green, 1, 20, 20, 10, 10);
  host.Frame(clock);
  ASSERT_EQ(host.Pixel(20, 20), kGreen);
  e->MoveBy(100, 100);
  e->Commit();
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(20, 20), kRed);
  EXPECT_EQ(host.Pixel(120, 120), kGreen);
}

// A factor of 0 affects drawing only: the entity stays a target for hit tests.
TEST_F(RenderTest, DisplayFactorZeroIsKeptButNeverDrawn) {
  const uint32_t red = AddImage(SolidImage(10, 10, kRed));
  ImageEntity* e = Place(red, 1, 40, 40, 10, 10);
  e->SetDisplayFactor(0);
  e->SetInputState(1);
  e->Commit();
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(40, 40), kBlack);
  EXPECT_EQ(S().HitTest(40, 40), e->GetId());
}

}  // namespace
