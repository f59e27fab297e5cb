// qorv: the game's client program. The hall starts it with the launch
// record as its argument. QORV_SCREEN=WxH sets the headless screen's size
// (1024x768 by default); see game/app/unattended_run.h for the variables
// of a run without a player.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "game/app/qorv_app.h"
#include "platform/afx/win_app.h"
#include "platform/display/display.h"
#include "platform/win/shutdown_watch.h"

namespace {

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;
constexpr int kMinSide = 320;
constexpr int kMaxSide = 4096;

void ScreenSize(int& width, int& height) {
  width = kDefaultWidth;
  height = kDefaultHeight;
  const char* text = std::getenv("QORV_SCREEN");
  int w = 0, h = 0;
  if (!text || std::sscanf(text, "%dx%d", &w, &h) != 2) return;
  if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) return;
  width = w;
  height = h;
}

}  // namespace

int main(int argc, char** argv) {
  // First: the display's library keeps the signal handlers it finds.
  win::StartShutdownWatch();
  int width = 0, height = 0;
  ScreenSize(width, height);
  display::Start(width, height);
  int code = 0;
  {
    // Made once the screen exists: the application measures it when made.
    CQorvApp app;
    code = AfxWinMain(argc, argv);
  }
  display::Stop();
  // Asked to end by a signal: ended by it, once cleaned up.
  if (const int signal = win::EndingSignal()) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return code;
}
