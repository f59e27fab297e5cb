// The program's main window on a real display, sized by the user through
// the window manager (here SDL itself): the right column keeps its width and
// the table takes what the window leaves; the window is never made smaller
// than the table and the column need; the table lays itself out in the view
// it is shown in. Skipped without an X display (./test runs it under Xvfb).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/render/render_surface.h"
#include "mjtable/panes/mj_frame_wnd.h"
#include "platform/core/time.h"
#include "tests/game/app/program_objects.h"
#include "support/sdl_display.h"

namespace qorv_test {
namespace {

class SdlProgramFrame : public ProgramObjects {
 protected:
  void SetUp() override {
    ProgramObjects::SetUp();
    if (const char* why = testsupport::WhySdlDisplayIsMissing()) GTEST_SKIP() << why;
  }

  // Pumps the program's messages (SDL's events among them) until `done`.
  static bool PumpUntil(const std::function<bool()>& done) {
    const DWORD end = GetTickCount() + 5000;
    while (GetTickCount() < end) {
      afx_test::Pump();
      if (done()) return true;
      Sleep(5);
    }
    return false;
  }
  static SDL_Window* SdlWindowOf(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    for (Uint32 id = 1; id < 64; ++id) {
      SDL_Window* sdl = SDL_GetWindowFromID(id);
      int x = 0, y = 0;
      if (sdl) SDL_GetWindowPosition(sdl, &x, &y);
      if (sdl && x == r.left && y == r.top && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE)) return sdl;
    }
    return nullptr;
  }
  // The user sizes the shown window; the program's window follows.
  SIZE SizeTo(SDL_Window* sdl, int width, int height) {
    SDL_SetWindowSize(sdl, width, height);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_TRUE(PumpUntil([&] {
      RECT r{};
      ::GetWindowRect(frame, &r);
      return r.right - r.left == w && r.bottom - r.top == h;
    })) << "the main window did not follow its shown size";
    Frames(2);
    return SIZE{w, h};
  }
  static RECT ScreenRect(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return r;
  }
};

TEST_F(SdlProgramFrame, TheColumnKeepsItsWidthTheTableTakesTheRestAndTheWindowKeepsItsMinimum) {
  ASSERT_NO_FATAL_FAILURE(Start(nullptr));
  auto* main = dynamic_cast<CMJGameFrameWnd*>(app.m_pMainWnd);
  ASSERT_NE(main, nullptr);
  SDL_Window* sdl = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (sdl = SdlWindowOf(frame)) != nullptr; }));
  HWND column = main->RightColumn().GetSafeHwnd();
  const int whole_column = ScreenRect(column).right - ScreenRect(column).left;
  ASSERT_GT(whole_column, 100);

  // Wider and taller than the screen, then back to a window smaller than it.
  for (SIZE wanted : {SIZE{1300, 900}, SIZE{1100, 700}}) {
    const SIZE shown = SizeTo(sdl, int(wanted.cx), int(wanted.cy));
    const RECT window = ScreenRect(frame), table_rect = ScreenRect(table), right = ScreenRect(column);
    EXPECT_EQ(right.right - right.left, whole_column) << shown.cx << " wide: the column changed its width";
    EXPECT_LE(right.right, window.right + 1) << shown.cx << " wide: the column runs past the window";
    EXPECT_GE(table_rect.right - table_rect.left, shown.cx - whole_column - 10)
        << shown.cx << " wide: the table did not take what the column leaves";
    EXPECT_LE(table_rect.bottom, window.bottom + 1);

    // What the table lays out for its view is where the view looks: the
    // scene's world is the view, so nothing drawn for the top edge sits
    // above it.
    RECT client{};
    ::GetClientRect(table, &client);
    const ViewState view = app.Scene().GetRenderer()->GetViewState();
    EXPECT_EQ(view.worldWidth, client.right) << shown.cx << " x " << shown.cy;
    EXPECT_EQ(view.worldHeight, client.bottom) << shown.cx << " x " << shown.cy;
    EXPECT_EQ(view.centreY - view.halfHeight, 0) << "the view looks past the top of the table's layout";
  }

  // Smaller than the table and the column need: the window keeps its minimum.
  const SIZE least = main->GetMinimumSize();
  int min_w = 0, min_h = 0;
  SDL_GetWindowMinimumSize(sdl, &min_w, &min_h);
  EXPECT_EQ(min_w, least.cx) << "the window manager was not told the minimum";
  EXPECT_EQ(min_h, least.cy);
  const SIZE shown = SizeTo(sdl, 600, 400);
  EXPECT_GE(shown.cx, least.cx);
  EXPECT_GE(shown.cy, least.cy);
  // The least window leaves the window manager's frame room on the screen:
  // on a screen only as wide as the table and the column, the table gives
  // up those few pixels and no more.
  RECT client{};
  ::GetClientRect(table, &client);
  const LONG given_up = std::max<LONG>(0, CMJGameInfo::kMinLargeTable.cx + whole_column - least.cx);
  EXPECT_LE(given_up, 2 * GetSystemMetrics(SM_CXFRAME) + 8) << "the least window is far narrower than the screen";
  const LONG splitter = ScreenRect(column).left - ScreenRect(table).right;
  EXPECT_LE(splitter, 4) << "the table and the column stand apart";
  EXPECT_GE(client.right, std::min<LONG>(CMJGameInfo::kMinLargeTable.cx - 2, least.cx - whole_column - splitter));
  EXPECT_GE(client.bottom, CMJGameInfo::kMinLargeTable.cy - 2);
  // The program itself cannot make it smaller either.
  ::SetWindowPos(frame, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  const RECT kept = ScreenRect(frame);
  EXPECT_EQ(kept.right - kept.left, least.cx);
  EXPECT_EQ(kept.bottom - kept.top, least.cy);
}

}  // namespace
}  // namespace qorv_test
