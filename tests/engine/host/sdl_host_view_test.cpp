// The host view in a real SDL2 window (Xvfb in ./test): a frame drawn and
// shown, a click through SDL delivered to the entity under it, frames every
// 30 ms of the engine clock and the mean of the last 100 frame costs.
// Skipped when no X display can be reached.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/display/display.h"
#include "support/sdl_display.h"
#include "support/temp_folder.h"
#include "host_view_fixture.h"

namespace {

using enginetest::FakeClock;
using enginetest::ViewScene;

constexpr uint32_t kClicked = 4242;

// Pumps the UI thread's queue until `done` or `rounds` passes (each waits
// for SDL's next event, 10 ms at most).
template <class F>
bool PumpUntil(F done, int rounds = 200) {
  MSG msg;
  for (int i = 0; i < rounds; ++i) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!AfxWalkPreTranslate(nullptr, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    if (done()) return true;
    SDL_WaitEventTimeout(nullptr, 10);
  }
  return done();
}

// The RGB pixel at (x, y) of a PNG file, or 0xFFFFFFFF when unreadable.
uint32_t PngPixel(const std::string& path, int x, int y) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return 0xFFFFFFFF;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return 0xFFFFFFFF;
  const size_t at = (size_t(y) * image.width + size_t(x)) * 3;
  return uint32_t(rgb[at]) << 16 | uint32_t(rgb[at + 1]) << 8 | rgb[at + 2];
}

class SdlEngineView : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* why = testsupport::WhySdlDisplayIsMissing()) GTEST_SKIP() << why;
    started_ = true;
    ASSERT_TRUE(setup.Build(scene, 200, 150));
  }
  void TearDown() override {
    if (!started_) return;
    setup.frame.DestroyWindow();
    PumpUntil([] { return false; }, 3);
    display::Stop();
  }
  // The view's client point in the frame window's picture.
  POINT InFrame(int x, int y) {
    POINT p = setup.Screen(x, y);
    ::ScreenToClient(setup.frame.m_hWnd, &p);
    return p;
  }

  bool started_ = false;
  FakeClock clock;
  ViewScene scene;
  enginetest::HostViewSetup setup;
  TempFolder folder;
};

TEST_F(SdlEngineView, DrawsAFrameTakesAClickAndPacesItsFrames) {
  PlaneEntity* p = scene.CreatePlaneEntity(1, 60, 60, 40, 40, RGB(220, 0, 0), 0);
  scene.ApplyControl(p->GetId(), 0)->SetEventAction(control_event::kLeftClick, kClicked, 0, nullptr);
  scene.ShowEntity(p, 1);
  const int before = scene.frames;
  for (int i = 0; i < 30; ++i) {  // 300 ms of the engine clock in 10 ms ticks
    clock.Advance(10);
    setup.Tick();
  }
  EXPECT_EQ(scene.frames - before, 10);

  const std::string shot = folder.path() + "/engine_view.png";
  const POINT centre = InFrame(60, 60);
  ASSERT_TRUE(PumpUntil([&] {
    return display::SavePng(setup.frame.m_hWnd, shot) && PngPixel(shot, centre.x, centre.y) == 0xDB0000;
  })) << "the plane never reached the window";

  SDL_Window* window = SDL_GetMouseFocus() ? SDL_GetMouseFocus() : SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(window);
  motion.motion.x = centre.x;
  motion.motion.y = centre.y;
  SDL_PushEvent(&motion);
  for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
    SDL_Event click{};
    click.type = type;
    click.button.windowID = SDL_GetWindowID(window);
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    click.button.x = centre.x;
    click.button.y = centre.y;
    SDL_PushEvent(&click);
  }
  ASSERT_TRUE(PumpUntil([&] {
    scene.ProcessEvents();
    return !scene.events.empty();
  }));
  EXPECT_EQ(scene.events, (std::vector<uint32_t>{kClicked}));
}

TEST_F(SdlEngineView, TheMeanFrameCostIsThatOfTheLastHundredFrames) {
  scene.frameCost = 20;
  for (int i = 0; i < 50; ++i) {
    clock.Advance(30);
    setup.Tick();
  }
  EXPECT_EQ(scene.frames, 50);
  EXPECT_EQ(scene.GetMeanFrameCost(), 10);  // empty slots count as 0
}

}  // namespace
