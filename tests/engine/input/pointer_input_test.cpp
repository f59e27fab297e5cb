// Input through the facade on the headless host: the control of the entity
// under the pointer gets the control event indices. Each control's action
// for index n posts game event base + n, so the scene sees who got what.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/pointer_input.h"
#include "../support/headless_host.h"

namespace {

using enginetest::FakeClock;
using enginetest::HeadlessHost;
namespace ev = control_event;

constexpr uint32_t kA = 1000, kB = 2000, kRoot = 3000;

class InputScene : public GameBase {
 public:
  int OnGameEvent(EngineEvent e) override {
    events.push_back(e.id);
    if (e.param && e.release == InputState::Release) lastState = *static_cast<InputState*>(e.param);
    return 1;
  }
  std::vector<uint32_t> events;
  InputState lastState;
};

class PointerInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(200, 150);
    host.Start();
    a = Target(50, 50, kA);
    b = Target(120, 50, kB);
  }
  EntityManager& M() { return scene.Entities(); }
  // A 20 x 20 entity taking input whose control posts base + index.
  uint32_t Target(int32_t x, int32_t y, uint32_t base, int32_t layer = 1) {
    Entity* e = M().CreateEntity(entity_type::kPlain, 0, x, y, 20, 20, 0, 1, 1, 1.0);
    e->AttachToRenderer(M().GetRenderSurface(), layer);
    e->SetInputState(1);
    e->Commit();
    Control* c = M().ApplyControl(e->GetId(), 0);
    for (uint32_t i : {ev::kMouseMove, ev::kEnter, ev::kLeave, ev::kLeftDown, ev::kLeftUp, ev::kRightDown,
                       ev::kRightUp, ev::kLeftClick, ev::kHover, ev::kHoverEnd, ev::kWheel, ev::kWheel2,
                       ev::kKeyDown, ev::kKeyUp, ev::kRepeat})
      c->SetEventAction(i, base + i, 0, nullptr);
    return c->GetId();
  }
  Control* C(uint32_t id) { return M().GetControl(id); }
  void ArmRoot(std::initializer_list<uint32_t> indices) {
    for (uint32_t i : indices) C(M().GetRootControl())->SetEventAction(i, kRoot + i, 0, nullptr);
  }
  // The game events raised since the last call.
  std::vector<uint32_t> Take() {
    scene.ProcessEvents();
    std::vector<uint32_t> out;
    out.swap(scene.events);
    return out;
  }
  using Ids = std::vector<uint32_t>;

  FakeClock clock;
  HeadlessHost host;
  InputScene scene;
  uint32_t a = 0, b = 0;
};

TEST_F(PointerInputTest, EnterMoveAndLeave) {
  scene.OnMouseMove(0, 50, 50);
  EXPECT_EQ(Take(), (Ids{kA + ev::kEnter, kA + ev::kMouseMove}));
  EXPECT_EQ(scene.lastState.words[input_word::kPointerX], 50);
  scene.OnMouseMove(0, 52, 51);
  EXPECT_EQ(Take(), (Ids{kA + ev::kMouseMove}));
  EXPECT_EQ(scene.lastState.words[input_word::kMoveX], 2);
  scene.OnMouseMove(0, 120, 50);
  EXPECT_EQ(Take(), (Ids{kA + ev::kLeave, kB + ev::kEnter, kB + ev::kMouseMove}));
  scene.OnMouseLeave();
  EXPECT_EQ(Take(), (Ids{kB + ev::kLeave}));
}

TEST_F(PointerInputTest, ClickAndDoubleClick) {
  scene.OnMouseMove(0, 50, 50);
  Take();
  scene.OnLButtonDown(0, 0, 0);
  scene.OnLButtonUp(0, 0, 0);
  EXPECT_EQ(Take(), (Ids{kA + ev::kLeftDown, kA + ev::kLeftUp, kA + ev::kLeftClick}));
  // Without a double-click action the second press is a new press.
  scene.OnHoverTimer(1);
  scene.OnLButtonDown(0, 0, 0);
  scene.OnLButtonUp(0, 0, 0);
  EXPECT_EQ(Take(), (Ids{kA + ev::kLeftDown, kA + ev::kLeftUp, kA + ev::kLeftClick}));
  C(a)->SetEventAction(ev::kDoubleClick, kA + ev::kDoubleClick, 0, nullptr);
  for (int i = 0; i < 4; ++i) scene.OnHoverTimer(1);  // 400 ms: still inside the window
  scene.OnLButtonDown(0, 0, 0);
  EXPECT_EQ(Take(), (Ids{kA + ev::kDoubleClick}));
  // Nothing is captured after a double click: the release enters afresh.
  scene.OnLButtonUp(0, 0, 0);
  EXPECT_EQ(Take(), (Ids{kA + ev::kEnter}));
  // Past the window, or after a move, it is a plain press again.
  scene.OnLButtonDown(0, 0, 0);
  scene.OnLButtonUp(0, 0, 0);
  Take();
  scene.OnMouseMove(0, 51, 50);
  scene.OnLButtonDown(0, 0, 0);
  EXPECT_EQ(Take(), (Ids{kA + ev::kMouseMove, kA + ev::kLeftDown}));
}

TEST_F(PointerInputTest, APressCarriedToAnotherEntityClicksNeither) {
  ArmRoot({ev::kLeftUp, ev::kLeftClick});
  scene.OnMouseMove(0, 50, 50);
  Take();
  scene.OnLButtonDown(0, 0, 0);
  scene.OnMouseMove(0, 120, 50);
  scene.OnMouseMove(0, 121, 50);
  EXPECT_EQ(Take(), (Ids{kA + ev::kLeftDown, kA + ev::kLeave}));
  scene.OnLButtonUp(0, 0, 0);
  EXPECT_EQ(Take(), (Ids{kRoot + ev::kLeftUp, kRoot + ev::kLeftClick, kB + ev::kEnter}));
}

TEST_F(PointerInputTest, AnEntityWithADragActionKeepsThePointer) {
  C(a)->SetEventAction(ev::kLeftDrag, kA + ev::kLeftDrag, 0, nullptr);
  scene.OnMouseMove(0, 50, 50);
  scene.OnLButtonDown(0, 0, 0);
  Take();
  scene.OnMouseMove(0, 90, 50);
  scene.OnMouseMove(0, 120, 50);  // over B, still A's drag
  EXPECT_EQ(Take(), (Ids{kA + ev::kLeftDrag, kA + ev::kLeftDrag}));
  EXPECT_EQ(scene.lastState.words[input_word::kMoveX], 30);
}

TEST_F(PointerInputTest, HoverIsRaisedOncePerStayAndEndsOnTheNextMove) {
  scene.OnMouseMove(0, 50, 50);
  Take();
  for (int i = 0; i < 15; ++i) scene.OnHoverTimer(1);  // 1500 ms: not yet past the delay
  EXPECT_EQ(Take(), Ids{});
  scene.OnHoverTimer(1);
  scene.OnHoverTimer(1);
  EXPECT_EQ(Take(), (Ids{kA + ev::kHover}));
  scene.OnMouseMove(0, 120, 50);
  EXPECT_EQ(Take(), (Ids{kA + ev::kLeave, kA + ev::kHoverEnd, kB + ev::kEnter, kB + ev::kMouseMove}));
}


TEST_F(PointerInputTest, AReleaseThatEntersAfreshKeepsTheTimeThePointerSpentThere) {
  // Pressed on A, carried onto B and held there for a second: B was under
  // the pointer all along, so its hover comes 600 ms after the release.
  scene.OnMouseMove(0, 50, 50);
  scene.OnLButtonDown(0, 0, 0);
  scene.OnMouseMove(0, 120, 50);
  for (int i = 0; i < 10; ++i) scene.OnHoverTimer(1);
  scene.OnLButtonUp(0, 0, 0);
  Take();
  for (int i = 0; i < 5; ++i) scene.OnHoverTimer(1);
  EXPECT_EQ(Take(), Ids{});
  scene.OnHoverTimer(1);
  EXPECT_EQ(Take(), (Ids{kB + ev::kHover}));
}
TEST_F(PointerInputTest, TheWheelGoesToTheFocusedControl) {
  ArmRoot({ev::kWheel, ev::kWheel2});
  const uint32_t dialog = Target(100, 100, kB, 4);
  M().SetFocus(dialog);
  Take();
  scene.OnMouseWheel(0, 120, 0, 0);
  scene.OnMouseWheel(0, 0x1FF88, 0, 0);  // the low 16 bits are -120
  scene.OnMouseWheel(0, 0x10000, 0, 0);  // low 16 bits 0: nothing
  EXPECT_EQ(Take(), (Ids{kRoot + ev::kWheel, kB + ev::kWheel, kRoot + ev::kWheel2, kB + ev::kWheel2}));
}

TEST_F(PointerInputTest, AHeldKeyRepeatsToTheKeyTarget) {
  M().SetKeyTarget(b);
  scene.OnMouseMove(0, 50, 50);  // keys ignore the hovered entity
  Take();
  scene.OnKeyDown('A', 1, 0);
  for (int i = 0; i < 5; ++i) scene.OnHoverTimer(1);
  EXPECT_EQ(Take(), (Ids{kB + ev::kKeyDown}));
  scene.OnHoverTimer(1);
  scene.OnHoverTimer(1);
  EXPECT_EQ(Take(), (Ids{kB + ev::kRepeat, kB + ev::kRepeat}));
  EXPECT_TRUE(uint32_t(scene.lastState.words[input_word::kKeyFlags]) & input_word::kKeyRepeating);
  EXPECT_EQ(scene.lastState.words[input_word::kKeyDown], 'A');
  scene.OnKeyUp('A', 1, 0);
  scene.OnHoverTimer(1);
  EXPECT_EQ(Take(), (Ids{kB + ev::kKeyUp}));
}

TEST_F(PointerInputTest, AHandlerThatDeletesTheHoveredEntityEndsItsEventsQuietly) {
  // A targeted action is delivered at once; this handler deletes its entity.
  struct Deleter : EngineObject {
    int HandleEvent(EngineEvent*) override {
      manager_->DeleteEntity(victim);
      return 1;
    }
    uint32_t victim = 0;
  };
  auto* deleter = static_cast<Deleter*>(M().AdoptObject(new Deleter()));
  const uint32_t victim = C(a)->GetEntityId();
  deleter->victim = victim;
  C(a)->SetEventAction(ev::kLeftDown, 77, deleter->GetOwnControlId(), nullptr);
  scene.OnMouseMove(0, 50, 50);
  scene.OnLButtonDown(0, 0, 0);
  EXPECT_EQ(M().GetEntity(victim), nullptr);
  scene.OnLButtonUp(0, 0, 0);
  scene.OnMouseMove(0, 120, 50);
  EXPECT_EQ(Take(), (Ids{kA + ev::kEnter, kA + ev::kMouseMove, kB + ev::kEnter, kB + ev::kMouseMove}));
}

}  // namespace
