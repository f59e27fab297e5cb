// Ticks, the high-resolution counter, local time and Sleep, with the Windows
// meanings the callers rely on: GetTickCount counts milliseconds on a
// monotonic clock and wraps as a 32-bit value, so callers subtract ticks as
// unsigned numbers.
#pragma once

#include "platform/core/wintypes.h"

// Milliseconds of the monotonic clock, truncated to 32 bits (wraps after
// about 49.7 days, as on Windows).
DWORD GetTickCount();
ULONGLONG GetTickCount64();

// The counter counts nanoseconds; the frequency is therefore 1e9.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Wall-clock time, local and UTC, to the millisecond.
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);

// Sleep(0) yields the rest of the time slice; Sleep(INFINITE) never returns.
void Sleep(DWORD milliseconds);
