/*
 * Runs the engine's frame loop by hand on a headless host: a test attaches a game, gives the
 * screen a size, moves a fake clock and ticks, then reads back pixels and the rectangles sent to
 * the window. Attaching comes before InitScreen, because the game's own hooks run during it and
 * can refuse the start or fix the logical size. The resource manager and the script factory are
 * global and outlast a test, so the interpreter test sets both back to null.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/input_controller.h"
#include "engine/script_interface.h"
#include "../support/scene_fixture.h"

namespace {

using enginetest::SceneFixture;
using enginetest::SolidImage;

// Opaque red with alpha in the top byte, so comparing a pixel with it checks the alpha too.
constexpr uint32_t kRed = 0xFFFF0000;

// Counts the hooks and the frames.
class CountingScene : public GameBase {
 public:
  // The value decides the attach: 0 refuses it, 1 lets it go on.
  int OnCreate() override { return create; }
  void OnFrame() override { ++frames; }
  int OnGameEvent(EngineEvent e) override {
    events.push_back(e.id);
    return 1;
  }
  int create = 1;
  int frames = 0;
  std::vector<uint32_t> events;
};

// Each enable call sets its own bit, so the sum shows whether all three were made.
struct FakeInterpreter : EngineObject, ScriptInterpreterInterface {
  int32_t Compile(std::string_view) override { return 0; }
  void EnableCreateFunctions() override { flags |= 1; }
  void EnableEntityFunctions() override { flags |= 2; }
  void EnableResourceFunctions() override { flags |= 4; }
  uint32_t GetLoadedScriptCount() const override { return 0; }
  uint32_t GetRunningScriptCount() const override { return 0; }
  // Static because the engine makes the object through the factory and the test holds no pointer
  // to it; it must be cleared before each use.
  static inline uint32_t flags = 0;
  static EngineObject* Make() { return new FakeInterpreter(); }
};

TEST(FrameLoop, RefusedCreationStopsTheAttach) {
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  CountingScene scene;
  scene.create = 0;
  EXPECT_EQ(host.Attach(scene), 0);
  EXPECT_EQ(scene.GetInputController(), nullptr);
  EXPECT_EQ(scene.Entities().ObjectCount(), 0u);
}

TEST(FrameLoop, TheInterpreterIsMadeAndEnabledAtStart) {
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  CountingScene scene;
  // Must be set before Attach, which is where the interpreter is made.
  GameBase::SetScriptObjectFactory(FakeInterpreter::Make);
  FakeInterpreter::flags = 0;
  ASSERT_EQ(host.Attach(scene), 1);
  GameBase::SetScriptObjectFactory(nullptr);
  // 1 | 2 | 4 = 7: one missed call would leave a smaller number.
  EXPECT_EQ(FakeInterpreter::flags, 7u);
  EXPECT_NE(dynamic_cast<FakeInterpreter*>(ResourceManager::GetInstance().GetScriptInterpreter()), nullptr);
  EXPECT_NE(scene.GetInputController(), nullptr);
  scene.Cleanup();
  // The manager outlives this scene, and later tests must not find the fake in it.
  ResourceManager::GetInstance().SetScriptInterpreter(nullptr);
  EXPECT_TRUE(host.timersKilled);
}

class FrameLoopTest : public SceneFixture {};

TEST_F(FrameLoopTest, FramesComeEveryIntervalAndOnlyWhileTheWindowShows) {
  CountingScene counting;
  ASSERT_EQ(host.Attach(counting), 1);
  host.InitScreen(100, 80);
  host.Start();
  const uint32_t red = ResourceManager::GetInstance().AddImage("frame_loop_red", SolidImage(10, 10, kRed));
  // Positions are centres: 10 x 10 at (20, 20) covers 15 to 25 both ways.
  auto* e = static_cast<ImageEntity*>(
      counting.Entities().CreateEntity(entity_type::kImage, 0, 20, 20, 10, 10, 0, 1, 1, 1.0));
  e->SetImage(red, 0, 0, 10, 10, kNoColourKey);
  e->AttachToRenderer(counting.Surface(), 1);
  e->Commit();

  host.visible = false;
  // Queued while the window is hidden, to show that the frame hook and event delivery go on and
  // only drawing stops.
  counting.PostEvent(500, nullptr, 0, kPostQueued);
  host.Frame(clock);
  EXPECT_EQ(counting.frames, 1);
  EXPECT_EQ(counting.events, (std::vector<uint32_t>{500}));
  EXPECT_NE(host.Pixel(20, 20), kRed);  // the entity was not drawn

  host.visible = true;
  clock.Advance(10);
  host.Tick();
  EXPECT_EQ(counting.frames, 1);  // not due yet
  host.Frame(clock, 20);
  EXPECT_EQ(counting.frames, 2);
  EXPECT_EQ(host.Pixel(20, 20), kRed);
  // The hidden frame drew nothing and invalidated nothing; the shown one
  // invalidated the entity's box.
  ASSERT_EQ(host.invalidated.size(), 1u);
  // Bounds rather than equality, since the rectangle may be larger than the box but must not cut
  // it.
  EXPECT_LE(host.invalidated[0].left, 15);
  EXPECT_LE(host.invalidated[0].top, 15);
  EXPECT_GE(host.invalidated[0].right, 25);
  EXPECT_GE(host.invalidated[0].bottom, 25);
}

TEST_F(FrameLoopTest, AFrameInvalidatesWhatItDrewAndAnIdleFrameNothing) {
  Open(200, 150);
  ImageEntity* e = Place(AddImage(SolidImage(10, 10, kRed)), 1, 40, 40, 10, 10);
  host.Frame(clock);
  // Lets the first drawing settle, so that what is recorded after the clear comes from idle frames
  // alone.
  for (int i = 0; i < 5; ++i) host.Frame(clock);
  host.invalidated.clear();
  for (int i = 0; i < 5; ++i) host.Frame(clock);
  EXPECT_TRUE(host.invalidated.empty()) << "an idle frame sends nothing to the window";

  // The centre goes from x 40 to 90, so the old box is 35 to 45 and the new one 85 to 95.
  e->MoveBy(50, 0);
  e->Commit();
  host.Frame(clock);
  ASSERT_FALSE(host.invalidated.empty());
  // The two boxes need 200 pixels and the limit is 3000, a tenth of the window. Overlapping
  // rectangles count twice, which only makes the check stricter.
  int64_t area = 0;
  RECT bounds = host.invalidated[0];
  for (const RECT& r : host.invalidated) {
    area += int64_t(r.right - r.left) * (r.bottom - r.top);
    ::UnionRect(&bounds, &bounds, &r);
  }
  // The old and the new place, not the whole window.
  EXPECT_LT(area, 200 * 150 / 10);
  EXPECT_LE(bounds.left, 35);
  EXPECT_GE(bounds.right, 95);
  EXPECT_EQ(host.Pixel(90, 40), kRed);
  EXPECT_NE(host.Pixel(40, 40), kRed);
}

TEST_F(FrameLoopTest, AResizeRemakesTheBuffersAtTheNewSize) {
  Open(100, 80);
  EXPECT_EQ(scene.OnSize(&host.Window(), 160, 120), 0);
  EXPECT_EQ(scene.LogicalWidth(), 160);
  EXPECT_EQ(scene.Surface()->Frame().width, 160);
  EXPECT_EQ(scene.Surface()->Frame().height, 120);
  EXPECT_EQ(scene.GetCurrentOutput() != nullptr, true);
}

TEST_F(FrameLoopTest, AFixedLogicalSizeIsStretchedToTheWindow) {
  class Fixed : public GameBase {
    // Runs during the attach, so the logical size is fixed before InitScreen brings the window's.
    void OnAttachView() override { SetFixedLogicalSize(100, 75); }
  } fixed;
  ASSERT_EQ(host.Attach(fixed), 1);
  host.InitScreen(200, 150);
  const uint32_t red = ResourceManager::GetInstance().AddImage("frame_loop_fixed", SolidImage(10, 10, kRed));
  auto* e = static_cast<ImageEntity*>(fixed.Entities().CreateEntity(entity_type::kImage, 0, 25, 25, 10, 10, 0, 1, 1, 1.0));
  e->SetImage(red, 0, 0, 10, 10, kNoColourKey);
  e->AttachToRenderer(fixed.Surface(), 1);
  e->Commit();
  host.Frame(clock);
  // 100 x 75 on 200 x 150 doubles everything: the logical box 20 to 30 lands on 40 to 60.
  // Unstretched, (50, 50) would miss it; 38 and 62 lie just outside.
  EXPECT_EQ(host.Pixel(50, 50), kRed);
  EXPECT_EQ(host.Pixel(38, 38), 0xFF000000u);
  EXPECT_EQ(host.Pixel(62, 62), 0xFF000000u);
}

}  // namespace
