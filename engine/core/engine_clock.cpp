/*
 * Reads the time through a replaceable source and remembers the last value, which is 0 until NowMs
 * first runs.
 */
#include "engine/core/engine_clock.h"

#include "platform/core/time.h"

namespace {

uint32_t TickSource() { return GetTickCount(); }

EngineClock::Source g_source = TickSource;
uint32_t g_last = 0;

}  // namespace

uint32_t EngineClock::NowMs() {
  g_last = g_source();
  return g_last;
}

uint32_t EngineClock::LastNow() { return g_last; }

void EngineClock::SetSource(Source source) { g_source = source ? source : TickSource; }
