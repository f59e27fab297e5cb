// The engine's time in milliseconds. NowMs reads the clock and keeps the
// value, which LastNow returns without reading it again. A host harness may
// replace the source (the tests' fake clock); the default is GetTickCount.
#pragma once

#include <cstdint>

class EngineClock {
 public:
  using Source = uint32_t (*)();
  static uint32_t NowMs();
  static uint32_t LastNow();
  // Null restores GetTickCount.
  static void SetSource(Source source);
};
