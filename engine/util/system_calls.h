// The engine's calls into the windowing system: error reports and the
// presentation of dirty rectangles.
#pragma once

#include <cstdint>
#include <span>

#include "platform/core/wintypes.h"

// Shows "<operation> 由于以下错误而失败: <system text>" for the calling
// thread's last error in an error box titled "错误".
void ReportLastError(const char* operation);

// Copies each rectangle (left, top, right, bottom) from `source` to the same
// place in `destination`; empty or inverted rectangles are skipped.
void BlitRects(HDC destination, HDC source, std::span<const RECT> rects);

// Whether the application's main window exists and is visible.
bool IsMainWindowVisible();
