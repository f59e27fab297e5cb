// Where top-level windows appear. Two backends behind one switch: SDL2,
// where each shown top-level window is an SDL window showing its picture
// and SDL's mouse, wheel and key events become window messages (pumped by
// the UI thread's GetMessage / PeekMessage); and headless, a virtual screen
// of a chosen size for tests and machines without a display. Any top-level
// window can be saved as PNG with either.
#pragma once

#include <string>

#include "platform/core/wintypes.h"

namespace display {

enum class Backend { kNone, kHeadless, kSdl };

// Starts a backend on the calling (UI) thread: headless when MJ_DISPLAY is
// "headless", when no X display is set, or when SDL cannot start; SDL2
// otherwise. `width` x `height` is the headless screen.
Backend Start(int width = 1024, int height = 768);
Backend StartHeadless(int width, int height);
// Returns kNone when SDL cannot open a display.
Backend StartSdl();
void Stop();
Backend Current();

// The window's picture (or the whole composed screen for a null window)
// as an RGB PNG file.
bool SavePng(HWND window, const std::string& path);

}  // namespace display
