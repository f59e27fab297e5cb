// The engine-drawn table on the headless display with our own art: the
// full wall, the own hand, melds, discards, the pool of bindings, checked at
// computed rectangles at both screen sizes.
#include <gtest/gtest.h>
#include <png.h>


#include "mjrules/rule_flags.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/scene/tile_codes.h"
#include "tests/engine/support/headless_host.h"
#include "tests/mjtable/support/record_scene.h"
#include "tests/support/shot_path.h"
#include "tests/support/temp_folder.h"

namespace mj_test {
namespace {

class ArtScene : public CMJScene {
 public:
  std::string GetProgramFolder() override { return std::string(MJ_ASSET_DIR) + "/"; }
  DWORD GetRuleFlags() override { return MJ_RULE_JOKERS; }
  int GetTileCount() override { return 136; }
  void LogLine(const char* text) override { log.emplace_back(text); }
  std::vector<std::string> log;
};

struct Rgb {
  int r, g, b;
};

class SceneScreen : public ::testing::TestWithParam<SIZE> {
 protected:
  void SetUp() override {
    screen = GetParam();
    app.chair = 0;
    app.screen = screen;
    app.info = &info;
    info.SetApp(&app);
    scene.SetApp(&app);
    info.SetWord(34, 108);  // the east wind is wild
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(screen.cx, screen.cy);
    host.Start();
  }

  Rgb At(int x, int y) const {
    const uint32_t p = host.Pixel(x, y);
    return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
  }
  // Share of the rectangle's pixels that are bright, like a tile face (the
  // cloth and the tile backs are dark).
  double LightShare(const RECT& r) const {
    int light = 0, all = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x, ++all) {
        const Rgb c = At(x, y);
        light += c.r + c.g + c.b > 3 * 150;
      }
    return all ? double(light) / all : 0;
  }
  void Save(const std::string& name) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < screen.cy; ++y)
      for (int x = 0; x < screen.cx; ++x) {
        const Rgb c = At(x, y);
        rgb.insert(rgb.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
      }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(screen.cx);
    image.height = png_uint_32(screen.cy);
    image.format = PNG_FORMAT_RGB;
    const std::string path = ShotPath(folder, name);
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr), 0);
  }
  void Frame() { host.Frame(clock, 1000); }

  // A hand in play: the own fourteen tiles, a pong on the left seat, a few
  // discards on every seat and some tiles gone from the wall.
  void LayOutAHand() {
    MJTileRecord* own = scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
    const int32_t codes[14] = {33, 5, 40, 76, 2, 11, 129, 60, 61, 100, 115, 31, 70, 90};
    for (int i = 0; i < 14; ++i) {
      own[i].nCode = codes[i];
      own[i].bVisible = 1;
    }
    scene.SortHandRange(kMJViewOwn, 1, 13);
    for (int v = 0; v < 3; ++v)
      for (int i = 1; i < 14; ++i) scene.GetTileRecord(kAreaHandStanding, v, i)->bVisible = 1;
    MJMeldRecord pong;
    pong.nMeldChair = 1;
    pong.nSourceChair = 2;
    pong.nClaimed = 45;
    pong.nHand[0] = 54;
    pong.nHand[1] = 63;
    scene.AddPengMeld(kMJViewLeft, pong);
    for (int v = 0; v < 4; ++v)
      for (int k = 0; k < 12; ++k) scene.AddDiscard(v, (v * 13 + k * 7) % 136);
    for (int p = 40; p < 53; ++p) scene.HideWallPosition(p);
    scene.RedrawPart(kRedrawAll);
  }

  SIZE screen{};
  FakeMJApp app;
  WordGameInfo info;
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  ArtScene scene;
  TempFolder folder;
};

TEST_P(SceneScreen, FullWallAndEmptyTableAfterStart) {
  scene.RedrawPart(kRedrawAll);
  Frame();
  Save("wall_" + std::to_string(screen.cx) + ".png");
  // Every one of the 136 positions is drawn, from the fixed pool.
  EXPECT_EQ(scene.CountBindingsInUse(), 136);
  for (int v = 0; v < 4; ++v) {
    const RECT side = scene.GetWallSideRect(v);
    EXPECT_EQ(scene.GetSideStackCount(v), 17);
    const Rgb c = At((side.left + side.right) / 2, (side.top + side.bottom) / 2);
    const Rgb cloth = At(side.left - 40 + (v == kMJViewRight ? 80 : 0), (side.top + side.bottom) / 2 + 60);
    EXPECT_FALSE(c.r == cloth.r && c.g == cloth.g && c.b == cloth.b) << "side " << v;
  }
  // The label box in the centre holds no tile.
  const RECT label = scene.GetSeatLabelRect();
  EXPECT_LT(LightShare(label), 0.05);
}

TEST_P(SceneScreen, OwnHandMeldsAndDiscardsAtTheirRectangles) {
  LayOutAHand();
  Frame();
  Save("hand_" + std::to_string(screen.cx) + ".png");
  EXPECT_TRUE(scene.log.empty()) << scene.log.front();
  EXPECT_LE(scene.CountBindingsInUse(), CMJScene::kBindingCount - 1);
  EXPECT_EQ(scene.CountControlsInUse(), 14);

  const bool small = screen.cx <= 800;
  const int w = small ? 42 : 54, h = small ? 60 : 77;
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  // Fourteen faces side by side, the wild tiles at the left end.
  for (int i = 0; i < 14; ++i) {
    const MJTileRecord& r = *scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    const RECT tile{area.left + r.nX, area.top + r.nY, area.left + r.nX + w, area.top + r.nY + h};
    EXPECT_EQ(tile.right - tile.left, w);
    EXPECT_GT(LightShare(tile), 0.3) << "own tile " << i;
  }
  EXPECT_EQ(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 13)->nCode, 115);  // leftmost: wild
  EXPECT_EQ(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 12)->nCode, 129);
  int last = 1000;
  for (int i = 1; i <= 11; ++i) {
    const int index = mj_tiles::Index(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i)->nCode);
    EXPECT_LE(index, last) << i;
    last = index;
  }
  // The left seat's pong lies at the far end of its row, face up.
  const RECT left = scene.GetHandAreaRect(kMJViewLeft);
  const MJTileRecord& meld = *scene.GetTileRecord(kAreaHandStanding, kMJViewLeft, 17);
  const RECT meld_tile{left.left + meld.nX + 2, left.top + meld.nY + 2, left.left + meld.nX + 31,
                       left.top + meld.nY + 20};
  EXPECT_GT(LightShare(meld_tile), 0.3);
  // Discards: the first row of each seat shows faces.
  for (int v = 0; v < 4; ++v) {
    const RECT d = scene.GetDiscardAreaRect(v);
    const MJTileRecord& first = *scene.GetTileRecord(kAreaDiscards, v, 0);
    const RECT face{d.left + first.nX + 3, d.top + first.nY + 3, d.left + first.nX + 18, d.top + first.nY + 18};
    EXPECT_GT(LightShare(face), 0.3) << "discards of view " << v;
  }
  // Taken wall positions leave the cloth showing.
  const RECT gone = scene.GetWallTileRect(44);
  EXPECT_LT(LightShare(gone), 0.05);
}

TEST_P(SceneScreen, RedrawAfterChangesNeverExhaustsThePool) {
  LayOutAHand();
  for (int round = 0; round < 20; ++round) {
    // Every own tile changes face and every wall stack is hidden and shown.
    for (int i = 1; i < 14; ++i) scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i)->nCode = (round * 14 + i) % 136;
    scene.SetWallVisible(round % 2);
    scene.RedrawPart(kRedrawAll);
  }
  Frame();
  EXPECT_TRUE(scene.log.empty());
  EXPECT_EQ(scene.CountControlsInUse(), 14);
  scene.ResetTable();
  EXPECT_EQ(scene.CountBindingsInUse(), 0);
  EXPECT_EQ(scene.CountControlsInUse(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, SceneScreen, ::testing::Values(SIZE{1024, 768}, SIZE{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

}  // namespace
}  // namespace mj_test
