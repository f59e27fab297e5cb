// The SDL2 backend: one SDL window per shown top-level window.
#pragma once

namespace display {
// On the UI thread; false when SDL cannot open a display.
bool StartSdlBackend();
void StopSdlBackend();
}  // namespace display
