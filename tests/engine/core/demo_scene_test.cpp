// A small scene built only through the facade's operations for games: a
// cloth, a title plane, a tile that slides to its place and fades, a
// button that answers a click and a right click anywhere on the table.
#include <gtest/gtest.h>

#include <vector>

#include "engine/kinds/image_entity.h"
#include "engine/kinds/plane_entity.h"
#include "engine/widgets/advanced_button.h"
#include "../support/headless_host.h"

namespace {

using enginetest::SolidImage;

constexpr uint32_t kTileArrived = 1001, kDealClicked = 1002, kTableRightClick = 1003;
constexpr COLORREF kCloth = RGB(0, 90, 40);

class DemoScene : public GameBase {
 public:
  void OnStart() override {
    const uint32_t tileImage = ResourceManager::GetInstance().AddImage("demo_tile", SolidImage(16, 20, 0xFFF0E0C0));
    cloth = CreatePlaneEntity(1, 120, 80, 240, 160, kCloth, 0);
    title = CreatePlaneEntity(2, 120, 15, 200, 24, RGB(0, 0, 0), 0);
    SetFontColor(RGB(255, 255, 0));
    WriteTextOnPlane(title->GetId(), 4, 2, "东风", nullptr);
    tile = CreateImageEntity(3, 20, 80, tileImage, 0, 0, 0, 0, 0, kNoColourKey);
    deal = CreateAdvancedButton(kDealClicked, 0, 200, 140, 50, 24, 1);
    deal->SetFillColor(RGB(200, 0, 0), 1);
    for (Entity* e : {static_cast<Entity*>(cloth), static_cast<Entity*>(title), static_cast<Entity*>(tile)})
      ShowEntity(e, 1);
    AddMoveToApply(tile, 0, 120, 80, 2, 0, kTileArrived, nullptr, 0);
    SetMouseControlState(control_event::kRightUp, kTableRightClick, 0);
  }
  int OnGameEvent(EngineEvent e) override {
    events.push_back(e.id);
    if (e.id == kTileArrived) AddFactorApply(tile, -0.25, 0.5, 0, 0, 0, nullptr, 0, 0);
    return 1;
  }

  PlaneEntity* cloth = nullptr;
  PlaneEntity* title = nullptr;
  ImageEntity* tile = nullptr;
  MessageBoxButton* deal = nullptr;
  std::vector<uint32_t> events;
};

TEST(DemoSceneTest, TheTileSlidesInTheButtonAnswersAndTheTableHearsARightClick) {
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  DemoScene scene;
  ASSERT_EQ(host.Attach(scene), 1);
  host.InitScreen(240, 160);
  host.Start();
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(5, 150) & 0xFFFFFF, 0x00005927u);     // the cloth, mixed by (p x 255) >> 8
  EXPECT_EQ(host.Pixel(20, 80) & 0xFFFFFF, 0x00F0E0C0u);     // the tile where it starts
  EXPECT_NE(host.Pixel(200, 140) & 0xFFFFFF, 0x00005927u);   // the button over the cloth
  int frames = 0;
  while (scene.events.empty() && frames < 200) host.Frame(clock), ++frames;
  ASSERT_EQ(scene.events, (std::vector<uint32_t>{kTileArrived}));
  EXPECT_EQ(scene.tile->GetX(), 120);
  for (int i = 0; i < 4; ++i) host.Frame(clock);
  EXPECT_DOUBLE_EQ(scene.tile->GetDisplayFactor(), 0.5);
  EXPECT_NE(host.Pixel(120, 80) & 0xFFFFFF, 0x00F0E0C0u);  // half faded into the cloth
  EXPECT_NE(host.Pixel(20, 80) & 0xFFFFFF, 0x00F0E0C0u);   // gone from where it was

  scene.events.clear();
  const uint32_t dealPlane = scene.deal->PlaneId();  // the button goes with its click
  scene.OnMouseMove(0, 200, 140);
  scene.OnLButtonDown(1, 200, 140);
  scene.OnLButtonUp(0, 200, 140);
  scene.OnRButtonDown(2, 60, 120);
  scene.OnRButtonUp(0, 60, 120);
  host.Frame(clock);
  EXPECT_EQ(scene.events, (std::vector<uint32_t>{kDealClicked, kTableRightClick}));
  EXPECT_EQ(scene.Entities().GetEntity(dealPlane), nullptr);  // a one-shot button
}

}  // namespace
