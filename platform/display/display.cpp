/*
 * Chooses between an SDL backend and a headless one and keeps the choice in one variable under a
 * mutex. Both start functions call Stop() first, before taking the lock, since Stop() takes it
 * too. Saving a picture does not look at the choice.
 */
#include "platform/display/display.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/display/png_writer.h"
#include "platform/display/sdl_backend.h"
#include "platform/gdi/screen.h"
#include "platform/gdi/paint.h"

namespace display {

namespace {

std::mutex g_lock;
Backend g_backend = Backend::kNone;

}  // namespace

Backend StartHeadless(int width, int height) {
  Stop();
  gdi::SetScreenSize(width, height);
  std::lock_guard<std::mutex> hold(g_lock);
  g_backend = Backend::kHeadless;
  return g_backend;
}

Backend StartSdl() {
  Stop();
  if (!StartSdlBackend()) return Backend::kNone;
  std::lock_guard<std::mutex> hold(g_lock);
  g_backend = Backend::kSdl;
  return g_backend;
}

Backend Start(int width, int height) {
  const char* wanted = std::getenv("MJ_DISPLAY");
  const char* x = std::getenv("DISPLAY");
  // An empty DISPLAY counts as unset, and a value of MJ_DISPLAY other than "headless" changes
  // nothing.
  bool headless = (wanted && std::strcmp(wanted, "headless") == 0) || !x || !*x;
  if (!headless && StartSdl() == Backend::kSdl) return Backend::kSdl;
  return StartHeadless(width, height);
}

void Stop() {
  Backend was;
  {
    // The choice is read and cleared in one step, so a second Stop() finds kNone; the SDL teardown
    // then runs with the lock released.
    std::lock_guard<std::mutex> hold(g_lock);
    was = g_backend;
    g_backend = Backend::kNone;
  }
  if (was == Backend::kSdl) StopSdlBackend();
}

Backend Current() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_backend;
}

bool SavePng(HWND window, const std::string& path) {
  if (!window) {
    auto screen = win::ComposeScreen();
    return screen && WritePng(*screen, path);
  }
  auto picture = win::TopLevelSurface(window);
  return picture && WritePng(*picture, path);
}

}  // namespace display
