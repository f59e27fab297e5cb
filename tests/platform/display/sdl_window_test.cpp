// A real SDL2 window under an X server (Xvfb in ./test): painted, clicked
// through SDL, and read back. Skipped when no X display can be reached.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/time.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/win/input.h"
#include "platform/gdi/paint.h"
#include "platform/win/win.h"
#include "support/sdl_display.h"

// Last: the X headers it brings define words such as None and Bool.
#include <SDL_syswm.h>

namespace {

int g_clicks = 0;
POINT g_click{};
SIZE g_sized{};
std::vector<WPARAM> g_typed;  // WM_CHAR and WM_IME_CHAR codes, in order

LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    HBRUSH brush = CreateSolidBrush(RGB(255, 128, 0));
    RECT all{};
    GetClientRect(w, &all);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EndPaint(w, &ps);
    return 0;
  }
  if (message == WM_SIZE) g_sized = SIZE{LOWORD(uintptr_t(lparam)), HIWORD(uintptr_t(lparam))};
  if (message == WM_CHAR || message == WM_IME_CHAR) {
    g_typed.push_back(wparam);
    return 0;
  }
  if (message == WM_LBUTTONDOWN) {
    ++g_clicks;
    g_click = POINT{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
    return 0;
  }
  return DefWindowProc(w, message, wparam, lparam);
}

void PumpFor(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  MSG msg;
  while (GetTickCount() < end) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    Sleep(5);
  }
}

// Pumps until `done` holds, for at most two seconds.
bool PumpUntil(const std::function<bool()>& done) {
  const DWORD end = GetTickCount() + 2000;
  MSG msg;
  while (!done() && GetTickCount() < end) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    Sleep(5);
  }
  return done();
}

TEST(SdlDisplay, PaintsAWindowAndTakesAClick) {
  if (const char* why = testsupport::WhySdlDisplayIsMissing()) GTEST_SKIP() << why;
  WNDCLASS wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "SdlTest";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "SdlTest", "麻将", WS_POPUP | WS_VISIBLE, 40, 30, 160, 120, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  PumpFor(300);

  SDL_Window* sdl = SDL_GetWindowFromID(1);
  ASSERT_NE(sdl, nullptr);
  SDL_Surface* shown = SDL_GetWindowSurface(sdl);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(SDL_LockSurface(shown), 0);
  uint32_t pixel = static_cast<uint32_t*>(shown->pixels)[(60 * shown->pitch) / 4 + 80];
  SDL_UnlockSurface(shown);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, shown->format, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 128);
  EXPECT_EQ(b, 0);

  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.windowID = SDL_GetWindowID(sdl);
  click.button.button = SDL_BUTTON_LEFT;
  click.button.state = SDL_PRESSED;
  click.button.x = 12;
  click.button.y = 34;
  SDL_PushEvent(&click);
  PumpFor(200);
  EXPECT_EQ(g_clicks, 1);
  EXPECT_EQ(g_click.x, 12);
  EXPECT_EQ(g_click.y, 34);

  DestroyWindow(w);
  PumpFor(50);
  display::Stop();
}

// The X window of an SDL window with the given title, or 0.
SDL_Window* FindSdlWindow(const char* title) {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::string(SDL_GetWindowTitle(w)) == title) return w;
  return nullptr;
}

// A dialog owned by the main window (the hand's result) stays above it
// under a window manager: its X window is transient for the owner's.
TEST(SdlDisplay, AnOwnedWindowIsTransientForItsOwner) {
  if (const char* why = testsupport::WhySdlDisplayIsMissing()) GTEST_SKIP() << why;
  WNDCLASS wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "SdlOwnerTest";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "SdlOwnerTest", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
  HWND owned = CreateWindowEx(0, "SdlOwnerTest", "owned", WS_POPUP | WS_VISIBLE, 20, 20, 80, 60, owner, nullptr,
                              nullptr, nullptr);
  HWND alone = CreateWindowEx(0, "SdlOwnerTest", "alone", WS_POPUP | WS_VISIBLE, 60, 60, 80, 60, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_TRUE(owner && owned && alone);
  PumpFor(300);
  // The X library is SDL's own, loaded already.
  using TransientFor = int (*)(Display*, ::Window, ::Window*);
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(xlib, nullptr);
  auto transient_for = reinterpret_cast<TransientFor>(dlsym(xlib, "XGetTransientForHint"));
  ASSERT_NE(transient_for, nullptr);
  auto x_window = [](SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11 ? info : SDL_SysWMinfo{};
  };
  const SDL_SysWMinfo main = x_window(FindSdlWindow("owner")), dialog = x_window(FindSdlWindow("owned")),
                      other = x_window(FindSdlWindow("alone"));
  ASSERT_NE(main.info.x11.window, 0u);
  ASSERT_NE(dialog.info.x11.window, 0u);
  ::Window under = 0;
  EXPECT_NE(transient_for(dialog.info.x11.display, dialog.info.x11.window, &under), 0);
  EXPECT_EQ(under, main.info.x11.window);
  // A window of its own is nobody's dialog (SDL may name the root).
  under = 0;
  transient_for(other.info.x11.display, other.info.x11.window, &under);
  EXPECT_NE(under, main.info.x11.window);
  dlclose(xlib);
  DestroyWindow(alone);
  DestroyWindow(owned);
  DestroyWindow(owner);
  PumpFor(50);
  display::Stop();
}

// A window with a sizing border that the user or the window manager sizes
// anew takes the new size, lays itself out for it (WM_SIZE) and paints all
// of it; typed text, Chinese too, reaches it as WM_CHAR and WM_IME_CHAR in
// GBK.
TEST(SdlDisplay, ASizedWindowFollowsItsNewSizeAndTypedTextArrivesInGbk) {
  if (const char* why = testsupport::WhySdlDisplayIsMissing()) GTEST_SKIP() << why;
  WNDCLASS wc;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "SdlSizedTest";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "SdlSizedTest", "sized", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 160, 120, nullptr,
                          nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  SDL_Window* sdl = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    sdl = FindSdlWindow("sized");
    return sdl != nullptr;
  }));
  EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);

  SDL_SetWindowSize(sdl, 300, 200);
  ASSERT_TRUE(PumpUntil([&] {
    RECT r{};
    GetWindowRect(w, &r);
    return r.right - r.left == 300 && r.bottom - r.top == 200;
  })) << "the window kept its old size";
  EXPECT_EQ(g_sized.cx, 300);
  EXPECT_EQ(g_sized.cy, 200);
  ASSERT_TRUE(PumpUntil([&] {
    SDL_Surface* shown = SDL_GetWindowSurface(sdl);
    if (!shown || shown->w < 300 || shown->h < 200 || SDL_LockSurface(shown) != 0) return false;
    const uint32_t pixel = static_cast<uint32_t*>(shown->pixels)[(190 * shown->pitch) / 4 + 290];
    SDL_UnlockSurface(shown);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, shown->format, &r, &g, &b);
    return r == 255 && g == 128 && b == 0;
  })) << "the grown part is not painted";

  g_typed.clear();
  SetFocus(w);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = SDL_GetWindowID(sdl);
  SDL_strlcpy(text.text.text, "a,\xe4\xbd\xa0", sizeof text.text.text);  // "a," and 你 in UTF-8
  SDL_PushEvent(&text);
  ASSERT_TRUE(PumpUntil([] { return g_typed.size() >= 3; }));
  EXPECT_EQ(g_typed, (std::vector<WPARAM>{'a', ',', 0xC4E3}));  // 你 is C4 E3 in GBK

  DestroyWindow(w);
  PumpFor(50);
  display::Stop();
}

}  // namespace
