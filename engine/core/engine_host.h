// What the facade needs of the window that hosts it. The engine host view
// implements it; tests use a headless harness with a fake window and clock.
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

class EngineHost {
 public:
  virtual ~EngineHost() = default;
  virtual bool IsMainWindowVisible() = 0;
  // Invalidates the view's device rectangle without erasing.
  virtual void InvalidateDevice(const RECT& rect) = 0;
  virtual void KillEngineTimers() = 0;
  // The mean of the last 100 frame costs including this one.
  virtual int32_t AverageFrameTime(int32_t cost) = 0;
};
