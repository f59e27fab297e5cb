// The SDL2 backend: one SDL window per shown top-level window.
#pragma once

#include "platform/core/wintypes.h"

namespace display {
// On the UI thread; false when SDL cannot open a display.
bool StartSdlBackend();
void StopSdlBackend();
// Where the input method's candidate window was last told to open: the
// focused control's caret, in its shown window's coordinates.
RECT SdlTextInputRect();
}  // namespace display
