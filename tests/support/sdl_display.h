// The guard of tests that need a real SDL window: they run on an X display
// (the headless one under ./test) and are skipped, with the reason, without.
#pragma once

#include <cstdlib>

#include "platform/display/display.h"

namespace testsupport {

// Null once SDL has started on the X display; otherwise why it cannot run.
inline const char* WhySdlDisplayIsMissing() {
  const char* x = std::getenv("DISPLAY");
  if (!x || !*x) return "no X display";
  if (display::StartSdl() != display::Backend::kSdl) return "SDL cannot open the display";
  return nullptr;
}

}  // namespace testsupport
