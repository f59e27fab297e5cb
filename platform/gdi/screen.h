// The screen as programs see it: size, work area, metrics. The display
// backend sets the size; until then it is 1024 x 768.
#pragma once

#include "platform/gdi/gdi_types.h"

int GetSystemMetrics(int index);
// SPI_GETWORKAREA (RECT), SPI_GETNONCLIENTMETRICS, SPI_GETWHEELSCROLLLINES.
BOOL SystemParametersInfo(UINT action, UINT param, LPVOID out, UINT flags);
inline BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID out, UINT flags) {
  return SystemParametersInfo(action, param, out, flags);
}

namespace gdi {
// For the display backend. The work area becomes the whole screen unless set.
void SetScreenSize(int width, int height);
void SetWorkArea(const RECT& area);
SIZE GetScreenSize();
}  // namespace gdi
