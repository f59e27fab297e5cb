// The console's commands, the debug overlay, popup texts that fade or stay
// with their buttons, and the edge scroll.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/input_state.h"
#include "engine/kinds/plane_entity.h"
#include "engine/render/render_surface.h"
#include "engine/widgets/advanced_button.h"
#include "platform/win/input.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "../support/event_scene.h"
#include "../support/headless_host.h"

namespace {

constexpr uint32_t kOk = 801, kCancel = 802;

// Counts the calls of the console hook, so a test can tell that a command reached the scene's
// override.
class ConsoleScene : public enginetest::EventScene {
 public:
  void OnConsoleHook() override { ++hooks; }
  int hooks = 0;
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here ends the set-up, and the test body is then not run on a scene without a
    // host.
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(240, 160);
    host.Start();
  }
  EntityManager& M() { return scene.Entities(); }
  // The id the next entity will get.
  uint32_t NextEntityId() {
    // Ids count upwards and a deleted one is not handed out again, so the probe's id plus one
    // belongs to the next entity. Call this directly before the creation it is meant for, since
    // another entity made in between would take that id.
    Entity* probe = M().CreateEntity(entity_type::kPlain, 0, 0, 0, 0, 0, 0, 1, 0, 1.0);
    const uint32_t id = probe->GetId();
    M().DeleteEntity(id);
    return id + 1;
  }
  void Click(int32_t x, int32_t y) {
    // The move comes first so that the button under the pointer is the hovered one when the press
    // arrives; the release at the same point completes the click.
    scene.OnMouseMove(0, x, y);
    scene.OnLButtonDown(1, x, y);
    scene.OnLButtonUp(0, x, y);
  }

  // Members are destroyed in reverse order, so the scene goes before the host it is attached to,
  // and the clock goes last.
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  ConsoleScene scene;
};

TEST_F(ConsoleTest, CommandsAreComparedWholeAndCaseSensitive) {
  const struct {
    const char* text;
    int result;
  } cases[] = {{"/showfps", 1}, {"/SHOWFPS", 0}, {"/showfps ", 0}, {"/show", 0}, {"", 0}, {"/quillmarb", 1}};
  // A known command returns 1. A different case, a trailing space, a bare prefix and the empty
  // text return 0, and after all six texts the hook has run once.
  for (const auto& c : cases) EXPECT_EQ(scene.ExecuteConsoleCommand(c.text), c.result) << '"' << c.text << '"';
  EXPECT_EQ(scene.hooks, 1);
  EXPECT_EQ(scene.IsShowingFps(), 1);
  scene.ExecuteConsoleCommand("/hidefps");
  EXPECT_EQ(scene.IsShowingFps(), 0);
  scene.ExecuteConsoleCommand("/invalidate fullscreen");
  EXPECT_EQ(scene.Surface()->GetFullScreenMode(), 1);
  scene.ExecuteConsoleCommand("/invalidate need");
  EXPECT_EQ(scene.Surface()->GetFullScreenMode(), 0);
  scene.ExecuteConsoleCommand("/logon");
  EXPECT_TRUE(M().IsLogging());
  scene.ExecuteConsoleCommand("/logoff");
  EXPECT_FALSE(M().IsLogging());
}

TEST_F(ConsoleTest, EndGameQuitsTheUserInterfaceThread) {
  MSG msg{};
  // Messages left from the set-up are drained first, otherwise the next PeekMessage could return
  // one of them in place of the quit message.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_EQ(scene.ExecuteConsoleCommand("/endgame"), 1);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(ConsoleTest, TheOverlayShowsTheFrameCostAndOutlinesTheDirtyRectangles) {
  host.Frame(clock);
  // With both switches off the overlay reports that it drew nothing, which gives the later checks
  // their starting point.
  EXPECT_FALSE(scene.DrawDebugOverlay());
  scene.ExecuteConsoleCommand("/showfps");
  scene.ExecuteConsoleCommand("/show invalidatearea");
  PlaneEntity* p = scene.CreatePlaneEntity(1, 150, 100, 20, 20, RGB(0, 0, 255), 0);
  scene.ShowEntity(p, 1);
  host.Frame(clock);
  // Red pixels are counted in the top left corner, 60 by 16, so the check does not depend on the
  // exact shape of the glyphs.
  int red = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 60; ++x) red += (host.Pixel(x, y) & 0xFFFFFF) == 0xFF0000;
  EXPECT_GT(red, 3);  // "FCT:0"
  // The plane's dirty rectangle is outlined in green around it.
  const RECT r = scene.Surface()->DirtyRects().at(0);
  EXPECT_EQ(host.Pixel(r.left, (r.top + r.bottom) / 2) & 0xFFFFFF, 0x27FE2Du);  // the overlay pen, 0x2DFE27 as COLORREF
  // Blending turns 255 into (255 x 255) >> 8 = 254, hence 0xFE and not 0xFF. Pixels read as
  // 0xRRGGBB, the reverse of a COLORREF's byte order.
  EXPECT_EQ(host.Pixel(150, 100) & 0xFFFFFF, 0x0000FEu);  // the frame itself under the outline
}

TEST_F(ConsoleTest, APlainPopupFadesInAndOutAndIsDeleted) {
  // The id is taken beforehand because ShowPopupText does not return it, and the plane is the
  // first entity that call creates.
  const uint32_t plane = NextEntityId();
  EXPECT_NE(scene.ShowPopupText("一二", 0, 2000, kPopupCentre, kPopupCentre, 100, 80, 0, 0, 0), kPopupStays);
  Entity* e = M().GetEntity(plane);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetX(), 120);
  EXPECT_GE(e->GetZOrder(), 10000);
  EXPECT_DOUBLE_EQ(e->GetDisplayFactor(), 0.1);
  std::vector<double> factors;
  // The entity is looked up by id around each frame, as a frame may delete it and leave an older
  // pointer dangling. The bound of 40 is enough: 11 frames up to the last 1.0, 20 down to 0 and
  // one for the deletion.
  for (int i = 0; i < 40 && M().GetEntity(plane); ++i) {
    host.Frame(clock);
    if (M().GetEntity(plane)) factors.push_back(M().GetEntity(plane)->GetDisplayFactor());
  }
  EXPECT_EQ(M().GetEntity(plane), nullptr);
  // Up by 0.1 to 1.0; the fade-in ends one interval later and the fade-out
  // takes its first step the interval after; down by 100 / 2000 = 0.05.
  const std::vector<double> expected = {0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.0, 1.0, 0.95, 0.9};
  ASSERT_GE(factors.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(factors[i], expected[i], 1e-9) << i;
  // The plane is still there at factor 0; the deletion comes in a later frame.
  EXPECT_NEAR(factors.back(), 0.0, 1e-9);
}

TEST_F(ConsoleTest, ABoxWithOkStaysUntilItsButtonIsClicked) {
  const uint32_t plane = NextEntityId();
  EXPECT_EQ(scene.ShowPopupText("请确认", popup_flag::kOkButton, 1000, 120, 70, 100, 80, kOk, 0, 0), kPopupStays);
  // A popup without buttons would be nearly gone after 30 frames (its factor would be down to 0.05
  // at this duration of 2000), while the box must still stand at full strength.
  for (int i = 0; i < 30; ++i) host.Frame(clock);
  Entity* box = M().GetEntity(plane);
  ASSERT_NE(box, nullptr);
  EXPECT_NEAR(box->GetDisplayFactor(), 1.0, 1e-9);
  ASSERT_EQ(box->GetLinkCount(), 1u);
  const Entity* ok = box->GetChild(0);
  // The child's position is its centre, so the click lands in the middle of the button. The
  // pointer is not used after the next frame, which deletes the box.
  Click(ok->GetX(), ok->GetY());
  host.Frame(clock);
  EXPECT_EQ(scene.events, (std::vector<uint32_t>{kOk}));
  EXPECT_EQ(M().GetEntity(plane), nullptr);
}

TEST_F(ConsoleTest, ABoxKeepsRoomForItsButtonsAndItsEntityIsOneLineTaller) {
  // The text's own measure, with the default font the box writes in.
  int32_t text_w = 0, text_h = 0;
  ResourceManager::GetInstance().GetDefaultFont().MeasureText(0, 0, "请确认", text_w, text_h);
  ASSERT_GT(text_h, 0);
  const int32_t h = scene.GetFontHeight();
  struct Case {
    uint32_t flags;
    int32_t pixel_height;  // beyond the text's
  };
  // Two buttons need the same 2 * h as one because they stand side by side. With OK the pixels are
  // text_h + 2h high and the entity text_h + 3h; without buttons they are text_h and text_h + h.
  for (const Case& c : {Case{0, 0}, Case{popup_flag::kOkButton, 2 * h},
                        Case{popup_flag::kOkButton | popup_flag::kCancelButton, 2 * h}}) {
    const uint32_t id = NextEntityId();
    scene.ShowPopupText("请确认", c.flags, 1000, 120, 70, 100, 80, kOk, kCancel, 0);
    auto* box = static_cast<PlaneEntity*>(M().GetEntity(id));
    ASSERT_NE(box, nullptr) << c.flags;
    ASSERT_NE(box->Payload(), nullptr);
    EXPECT_EQ(box->Payload()->Height(), text_h + c.pixel_height) << c.flags;
    EXPECT_EQ(box->GetHeight(), box->Payload()->Height() + h) << c.flags;
    EXPECT_EQ(box->GetWidth(), box->Payload()->Width()) << c.flags;
    // The box is removed before the next round, so each case is measured with no earlier box left
    // on the scene.
    M().DeleteEntity(id);
  }
}

TEST_F(ConsoleTest, ABoxWithOkAndCancelPostsTheButtonsEventAndGoes) {
  const uint32_t plane = NextEntityId();
  scene.ShowPopupText("确认还是取消", popup_flag::kOkButton | popup_flag::kCancelButton, 1000, 120, 70, 100, 80, kOk,
                      kCancel, 0);
  for (int i = 0; i < 12; ++i) host.Frame(clock);
  Entity* box = M().GetEntity(plane);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->GetLinkCount(), 2u);
  const Entity* okButton = box->GetChild(0);
  const Entity* cancelButton = box->GetChild(1);
  // Child 0 is OK and child 1 is Cancel, in the order they were linked, with OK on the left.
  EXPECT_LT(okButton->GetX(), cancelButton->GetX());
  Click(cancelButton->GetX(), cancelButton->GetY());
  host.Frame(clock);
  EXPECT_EQ(scene.events, (std::vector<uint32_t>{kCancel}));
  EXPECT_EQ(M().GetEntity(plane), nullptr);
}

TEST_F(ConsoleTest, PopupTextsOfAnyLengthAreCutToTheField) {
  std::string text;
  while (text.size() < 3000) text += "长";
  const uint32_t plane = NextEntityId();
  scene.ShowPopupText(text, 0, 500, 120, 70, 100, 80, 0, 0, 0);
  EXPECT_NE(M().GetEntity(plane), nullptr);
  // A size no plane can hold shows nothing.
  const size_t entities = M().EntityCount();
  EXPECT_EQ(scene.ShowPopupText("x", 1, 500, 120, 70, 0, 80, 0, 0, 0), 0u);
  EXPECT_EQ(M().EntityCount(), entities);
}

TEST_F(ConsoleTest, EdgeScrollPutsTheCursorBackAndScrollsTheView) {
  scene.SetWindowOrigin(100, 50);
  PlaneEntity* p = scene.CreatePlaneEntity(1, 120, 80, 240, 160, 0, 0);
  scene.ApplyControl(p->GetId(), 0);
  // EdgeScroll takes the pointer and the hovered control from this state, so the test fills it by
  // hand and sends no mouse messages.
  InputState state;
  state.words[InputState::kHoverControl] = int32_t(p->GetControlId());
  const struct {
    int32_t x, y;
    POINT cursor;
  } cases[] = {{235, 80, {100 + 230, 50 + 80}}, {3, 80, {100 + 10, 50 + 80}}, {120, 2, {100 + 120, 50 + 10}},
               {120, 158, {100 + 120, 50 + 160}}};
  for (const auto& c : cases) {
    state.words[InputState::kPointerX] = c.x;
    state.words[InputState::kPointerY] = c.y;
    // The state holds positions in the window while GetCursorPos gives screen positions, so the
    // window origin is added: a pointer at x 235 goes back to 230, which is 330 on the screen. At
    // x 3 it goes to 10, or 110.
    EXPECT_EQ(scene.EdgeScroll(&state), 1);
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, c.cursor.x) << c.x << "," << c.y;
    EXPECT_EQ(at.y, c.cursor.y) << c.x << "," << c.y;
  }
}

}  // namespace
