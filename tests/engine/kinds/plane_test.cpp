/*
 * Exercises planes, entities that own a pixel buffer which can be filled, drawn on and rendered.
 * Most checks read the buffer directly through At, and the later ones attach the plane to the
 * surface, commit it and compare screen pixels or hit tests. A plane is centred on its position,
 * so the screen coordinates used here follow from (60, 40) and the size given to Setup.
 */
#include "engine/kinds/plane_entity.h"

#include <gtest/gtest.h>

#include "../support/scene_fixture.h"

namespace {

using enginetest::SceneFixture;

// As a background or replacement colour this value makes pixels with alpha 0 instead of painting
// magenta.
constexpr COLORREF kTransparent = 0x00FF00FF;

class PlaneTest : public SceneFixture {
 protected:
  void SetUp() override { Open(); }
  PlaneEntity* Plane(int32_t w, int32_t h, COLORREF back) {
    auto* p = static_cast<PlaneEntity*>(M().CreateEntity(entity_type::kPlane, 0, 60, 40, 0, 0, 0, 1, 1, 1.0));
    p->Setup(w, h, 0, back);
    return p;
  }
  // Rows are stored one after another. Nothing checks the range, so x and y must lie inside the
  // plane.
  static uint32_t At(PlaneEntity* p, int x, int y) { return p->GetPixels()[size_t(y) * p->GetWidth() + x]; }
};

TEST_F(PlaneTest, RefusesSizesItCannotHold) {
  // 100000 x 2 is refused for its width alone, though it has few pixels.
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 5}, {5, -3}, {100000, 2}}) {
    auto* p = static_cast<PlaneEntity*>(M().CreateEntity(entity_type::kPlane, 0, 0, 0, 0, 0, 0, 1, 1, 1.0));
    EXPECT_EQ(p->Setup(w, h, 0, 0), 0u) << w << "x" << h;
    EXPECT_EQ(p->GetPixels(), nullptr);
  }
}

TEST_F(PlaneTest, ColoursBordersAndTransparency) {
  PlaneEntity* p = Plane(4, 3, RGB(1, 2, 3));
  EXPECT_EQ(p->GetWidth(), 4);
  // A COLORREF keeps red in the low byte, the buffer keeps it above green and blue: 0x030201
  // becomes 0xFF010203.
  EXPECT_EQ(At(p, 2, 1), 0xFF010203u);
  p->DrawBorder(RGB(255, 0, 0));
  EXPECT_EQ(At(p, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(At(p, 3, 2), 0xFFFF0000u);
  EXPECT_EQ(At(p, 1, 1), 0xFF010203u);
  p->ReplaceColor(RGB(255, 0, 0), kTransparent);
  EXPECT_EQ(At(p, 0, 0) >> 24, 0u);
  p->SetPixel(-1, 0, 0);
  p->SetPixel(4, 0, 0);  // outside: ignored
  // On a single pixel all four border edges fall together and it must still be painted.
  PlaneEntity* one = Plane(1, 1, 0);
  one->DrawBorder(RGB(0, 0, 255));
  EXPECT_EQ(At(one, 0, 0), 0xFF0000FFu);
}

TEST_F(PlaneTest, TextOnATransparentPlaneLeavesOnlyGlyphsOpaque) {
  PlaneEntity* p = Plane(80, 24, kTransparent);
  EXPECT_EQ(At(p, 5, 5), 0u);
  p->SetTextAttr(RGB(255, 255, 0));
  p->DrawText(2, 2, "麻将");
  int opaque = 0, other = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80; ++x) {
      const uint32_t px = At(p, x, y);
      if (px >> 24) {
        ++opaque;
        // Only fully opaque pixels must have the exact text colour; partly covered glyph edges are
        // left out.
        if ((px & 0xFFFFFF) != 0xFFFF00 && (px >> 24) == 255) ++other;
        EXPECT_GE(x, 2);
        EXPECT_LT(x, 2 + 2 * 12);  // two characters of the plane's size (24 / 2)
      }
    }
  EXPECT_GT(opaque, 10);
  EXPECT_EQ(other, 0);
}

TEST_F(PlaneTest, DrawsImagesAndIsDrawnWithItsAlpha) {
  const uint32_t green = AddImage(enginetest::SolidImage(4, 4, 0xFF00FF00));
  PlaneEntity* p = Plane(10, 10, kTransparent);
  p->DrawImage(2, 2, {green, 0, 0, 4, 4}, 4, 4, 0, 1.0, kTransparent);
  EXPECT_EQ(At(p, 3, 3), 0xFF00FF00u);
  EXPECT_EQ(At(p, 0, 0), 0u);
  p->DrawImage(500, 500, {green, 0, 0, 4, 4}, 4, 4, 0, 1.0, kTransparent);  // misses the plane
  p->AttachToRenderer(&S(), 3);
  p->Show();
  p->Commit();
  host.Frame(clock);
  // Plane centre (60, 40): its pixel (3, 3) is at (58, 38), mixed over the
  // opaque background by (p x 255 + q x 0) >> 8.
  EXPECT_EQ(host.Pixel(58, 38), 0xFF00FE00u);
  // The plane starts at (55, 35), so this is its pixel (1, 1), which the image drawn at (2, 2)
  // does not cover.
  EXPECT_EQ(host.Pixel(56, 36), 0xFF000000u);
  p->SetFlags(kGeometryHitOpaque);
  p->SetInputState(1);
  p->Commit();
  EXPECT_EQ(S().HitTest(58, 38), p->GetId());
  EXPECT_EQ(S().HitTest(56, 36), 0u);
}

TEST_F(PlaneTest, SetUpAgainWhileShownKeepsItsItemValid) {
  PlaneEntity* p = Plane(10, 10, RGB(255, 0, 0));
  p->AttachToRenderer(&S(), 1);
  p->Commit();
  host.Frame(clock);
  // The same mix as above: 255 x 255 >> 8 is 254, or 0xFE.
  EXPECT_EQ(host.Pixel(60, 40), 0xFFFE0000u);
  p->Setup(6, 6, 0, RGB(0, 0, 255));  // new pixels under the same item
  p->Commit();
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(60, 40), 0xFF0000FEu);
  // The 6 x 6 plane starts at (57, 37), so this corner of the old 10 x 10 area must have been
  // erased.
  EXPECT_EQ(host.Pixel(55, 35), 0xFF000000u);
}

TEST_F(PlaneTest, FitToTextTakesTheMeasuredSize) {
  PlaneEntity* p = Plane(10, 20, 0);
  p->FitToText("abcd");  // four characters of 10 pixels at size 10
  // The size comes from the text and replaces the 10 x 20 given to Setup.
  EXPECT_EQ(p->Payload()->Width(), 20);
  EXPECT_EQ(p->Payload()->Height(), 10);
}

}  // namespace
