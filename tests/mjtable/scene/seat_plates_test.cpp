// The seats' name plates on the headless screen: each name beside its hand,
// yellow once the player is ready, and the markers that sit on a plate.
#include <gtest/gtest.h>

#include <vector>

#include "engine/kinds/plane_entity.h"
#include "mjtable/seat_painter.h"
#include "tests/mjtable/support/art_scene.h"

namespace mj_test {
namespace {

class NamePainter : public CMJSeatPainter {
 public:
  void Set(int view, const std::string& name, int started) {
    MutableBlock(view).strName = name;
    MutableBlock(view).bStarted = started;
  }
};

class SeatPlates : public ArtSceneTest, public ::testing::WithParamInterface<SIZE> {
 protected:
  void SetUp() override {
    app.painter = &painter;
    painter.SetApp(&app);
    painter.Set(0, "西门", 0);
    painter.Set(1, "北堂", 1);
    painter.Set(2, "东方", 0);
    painter.Set(3, "南宫", 0);
    Open(GetParam());
  }
  const Entity* Plate(int view) { return scene.Entities().GetEntity(scene.SeatPlate(view).nPlate); }
  bool MarkerShown(int view, int slot) {
    const Entity* e = scene.Entities().GetEntity(scene.SeatPlate(view).nMarkerEntities[slot]);
    return e && e->IsVisible();
  }
  // Pixels of the rectangle in the name's colours: yellow, white.
  std::pair<int, int> NameColours(const RECT& r) {
    int yellow = 0, white = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const Rgb c = At(x, y);
        yellow += c.r > 200 && c.g > 200 && c.b < 80;
        white += c.r > 200 && c.g > 200 && c.b > 200;
      }
    return {yellow, white};
  }

  NamePainter painter;
};

TEST_P(SeatPlates, EachNameStandsBesideItsHandInTheColourOfItsState) {
  scene.SetSystemBarHeight(34);
  scene.ShowStartControl(0);  // a hand runs: the start control is gone
  scene.RedrawPart(kRedrawAll);
  Frame();
  Save("plates_" + std::to_string(screen.cx) + ".png");
  const bool small = screen.cx <= 800;
  for (int v = 0; v < 4; ++v) {
    const Entity* plate = Plate(v);
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->IsVisible()) << v;
    const RECT r = scene.GetHandAreaRect(v);
    const int mid_x = (r.right - r.left) / 2 + r.left, mid_y = (r.bottom - r.top) / 2 + r.top;
    const POINT want[4] = {
        small ? POINT{r.right + 5, mid_y} : POINT{r.left - 25, mid_y},
        small ? POINT{mid_x, r.bottom + 5} : POINT{mid_x, r.top - 25},
        small ? POINT{r.left - 5, mid_y} : POINT{r.right + 25, mid_y},
        small ? POINT{mid_x, r.top - 5} : POINT{mid_x, r.bottom + 25},
    };
    EXPECT_EQ(plate->GetX(), want[v].x) << v;
    EXPECT_EQ(plate->GetY(), want[v].y) << v;
  }
  // The top and bottom names lie across the screen, 16 pixels high around
  // the plate's centre; the top player is ready (yellow), the own one waits.
  for (int v : {kMJViewTop, kMJViewOwn}) {
    const Entity* plate = Plate(v);
    const RECT name{plate->GetX() - 24, plate->GetY() - 9, plate->GetX() + 24, plate->GetY() + 9};
    if (name.bottom > screen.cy || name.top < 0) continue;  // beyond the screen's edge on a large screen
    const auto [yellow, white] = NameColours(name);
    EXPECT_GT(v == kMJViewOwn ? white : yellow, 20) << v;
    EXPECT_EQ(v == kMJViewOwn ? yellow : white, 0) << v;
  }
  // The side plates are turned to read along their hands.
  EXPECT_EQ(Plate(kMJViewLeft)->Geometry().angle, 270);
  EXPECT_EQ(Plate(kMJViewRight)->Geometry().angle, 90);
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

TEST_P(SeatPlates, MarkersPackToTheFrontAndTheRoundsResetClearsThem) {
  scene.AddSeatMarker(kMJViewTop, CMJScene::kMarkerDealer);
  scene.AddSeatMarker(kMJViewTop, CMJScene::kMarkerDealer);
  EXPECT_TRUE(MarkerShown(kMJViewTop, 0));
  EXPECT_TRUE(MarkerShown(kMJViewTop, 1));
  EXPECT_FALSE(MarkerShown(kMJViewTop, 2));
  // Type 0 adds nothing; types the table does not know show nothing and
  // index nothing outside it.
  scene.AddSeatMarker(kMJViewTop, 0);
  scene.AddSeatMarker(kMJViewTop, CMJScene::kMarkerTypeCount + 7);
  scene.AddSeatMarker(kMJViewTop, 2);
  EXPECT_EQ(scene.RefreshSeatEntityList(kMJViewTop), 2);
  scene.AddSeatMarker(7, 1);
  EXPECT_EQ(scene.RefreshSeatEntityList(-1), 0);
  // The first marker sits on the plate, 30 right of its left end.
  Frame();
  const Entity* plate = Plate(kMJViewTop);
  const Entity* first = scene.Entities().GetEntity(scene.SeatPlate(kMJViewTop).nMarkerEntities[0]);
  EXPECT_EQ(first->GetX() - plate->GetLeft(), 30);
  EXPECT_EQ(first->GetY() - plate->GetTop(), 25);
  scene.ResetTable();
  for (int j = 0; j < CMJScene::kMarkerSlots; ++j) EXPECT_FALSE(MarkerShown(kMJViewTop, j)) << j;
}

TEST(SeatMarkers, CompactKeepsTheValuesAboveTheFloorInTheirOrder) {
  struct Case {
    std::vector<int32_t> in;
    int32_t floor;
    std::vector<int32_t> out;
    int kept;
  };
  const Case cases[] = {
      {{0, 3, 0, 1, 2}, 0, {3, 1, 2, 0, 0}, 3},
      {{-4, 5, -1}, -2, {5, -1, -2}, 2},
      {{0, 0}, 0, {0, 0}, 0},
      {{}, 0, {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> list = c.in;
    EXPECT_EQ(CMJScene::CompactAboveFloor(list.data(), int(list.size()), c.floor), c.kept);
    EXPECT_EQ(list, c.out);
  }
  int32_t untouched[2] = {0, 9};
  EXPECT_EQ(CMJScene::CompactAboveFloor(untouched, -1, 0), 0);
  EXPECT_EQ(untouched[0], 0);
  EXPECT_EQ(CMJScene::CompactAboveFloor(nullptr, 4, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, SeatPlates, ::testing::Values(SIZE{1024, 768}, SIZE{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

}  // namespace
}  // namespace mj_test
