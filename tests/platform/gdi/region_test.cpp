#include <gtest/gtest.h>

#include "platform/gdi/surface_fixture.h"

namespace {

// The tally pane's tab: a slanted trapezoid with a point on its right side.
HRGN TabRegion(int left, int w, int h) {
  POINT pts[6] = {{left - h / 2, h}, {left, 0},          {left + w, 0},
                  {left + w + h / 4, h / 2}, {left + w, h}, {left - h / 2, h}};
  return CreatePolygonRgn(pts, 6, ALTERNATE);
}

TEST(PolygonRegion, HitTestsTheTabShape) {
  HRGN tab = TabRegion(10, 40, 20);  // spans x 0..60, y 0..20
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {
      {30, 10, true},   // middle
      {10, 0, true},    // top-left corner of the flat top
      {49, 0, true},    // top right end
      {50, 0, false},   // past the top edge's end
      {1, 19, true},    // bottom-left foot of the slant
      {1, 2, false},    // left of the slant near the top
      {54, 10, true},   // inside the point on the right
      {56, 10, false},  // beyond the point
      {30, 20, false},  // the bottom edge is exclusive
      {30, -1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PtInRegion(tab, c.x, c.y) != 0, c.inside) << c.x << "," << c.y;
  DeleteObject(tab);
}

TEST(PolygonRegion, DegenerateInputGivesAnEmptyRegion) {
  POINT two[2] = {{0, 0}, {5, 5}};
  HRGN r = CreatePolygonRgn(two, 2, WINDING);
  RECT box{1, 1, 1, 1};
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  EXPECT_FALSE(PtInRegion(r, 0, 0));
  DeleteObject(r);
  EXPECT_EQ(CreatePolygonRgn(nullptr, 3, WINDING), nullptr);
}

TEST(PolygonRegion, WindingFillsTheOverlapAlternateLeavesItOut) {
  // Two overlapping squares drawn as one path in the same direction.
  POINT pts[10] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0},
                   {5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}};
  HRGN alt = CreatePolygonRgn(pts, 10, ALTERNATE);
  HRGN wind = CreatePolygonRgn(pts, 10, WINDING);
  EXPECT_FALSE(PtInRegion(alt, 7, 7));
  EXPECT_TRUE(PtInRegion(wind, 7, 7));
  EXPECT_TRUE(PtInRegion(alt, 2, 2));
  DeleteObject(alt);
  DeleteObject(wind);
}

TEST(Regions, CombineModes) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    POINT in, out;
    int kind;
  } cases[] = {
      {RGN_AND, {7, 7}, {2, 2}, SIMPLEREGION},
      {RGN_OR, {12, 12}, {12, 2}, COMPLEXREGION},
      {RGN_XOR, {2, 2}, {7, 7}, COMPLEXREGION},
      {RGN_DIFF, {2, 2}, {7, 7}, COMPLEXREGION},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind) << c.mode;
    EXPECT_TRUE(PtInRegion(out, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(out, c.out.x, c.out.y)) << c.mode;
  }
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(out);
}

TEST(Regions, PolygonClipLimitsDrawing) {
  TestSurface s(20, 20);
  POINT tri[3] = {{0, 0}, {20, 0}, {0, 20}};
  HRGN clip = CreatePolygonRgn(tri, 3, ALTERNATE);
  SelectClipRgn(s.dc, clip);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RECT all{0, 0, 20, 20};
  FillRect(s.dc, &all, white);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(s.At(x, y) != 0, PtInRegion(clip, x, y) != 0) << x << "," << y;
  DeleteObject(clip);
}

TEST(Regions, FillRgnUsesLogicalCoordinatesOfTheDc) {
  TestSurface s(10, 10);
  SetViewportOrgEx(s.dc, 3, 4, nullptr);
  HRGN r = CreateRectRgn(0, 0, 2, 2);
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  FillRgn(s.dc, r, brush);
  EXPECT_EQ(s.Ink(0), (RECT{3, 4, 5, 6}));
  DeleteObject(brush);
  DeleteObject(r);
}

}  // namespace
