/*
 * Takes ticks and the performance counter from CLOCK_MONOTONIC, so that setting the wall clock
 * does not move them, and calendar time from CLOCK_REALTIME. Local and UTC time differ only in the
 * conversion to tm before FillSystemTime. Sleep is also a point where a terminated thread is
 * stopped.
 */
#include "platform/core/time.h"

#include "platform/core/bounded_wait.h"
#include "platform/core/thread_exit.h"

#include <sched.h>

#include <ctime>
#include <thread>

namespace {

ULONGLONG MonotonicMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Part milliseconds are dropped: 2 s and 345678901 ns give 2345.
  return ULONGLONG(ts.tv_sec) * 1000u + ULONGLONG(ts.tv_nsec) / 1000000u;
}

void FillSystemTime(const tm& parts, long nanoseconds, SYSTEMTIME* out) {
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  out->wYear = WORD(parts.tm_year + 1900);
  out->wMonth = WORD(parts.tm_mon + 1);
  out->wDayOfWeek = WORD(parts.tm_wday);
  out->wDay = WORD(parts.tm_mday);
  out->wHour = WORD(parts.tm_hour);
  out->wMinute = WORD(parts.tm_min);
  // A leap second reads as 59, as Windows never reports 60.
  out->wSecond = WORD(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  // Cut, not rounded: 999999999 ns gives 999, so the field never reaches 1000.
  out->wMilliseconds = WORD(nanoseconds / 1000000);
}

}  // namespace

DWORD GetTickCount() { return DWORD(MonotonicMilliseconds()); }

ULONGLONG GetTickCount64() { return MonotonicMilliseconds(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  count->QuadPart = LONGLONG(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000;
  return TRUE;
}

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm parts{};
  localtime_r(&ts.tv_sec, &parts);
  FillSystemTime(parts, ts.tv_nsec, time);
}

void GetSystemTime(SYSTEMTIME* time) {
  if (!time) return;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm parts{};
  gmtime_r(&ts.tv_sec, &parts);
  FillSystemTime(parts, ts.tv_nsec, time);
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  const plat::BoundedWait noted(milliseconds);
  if (milliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  // Checked after the wait, so a thread terminated while it slept parks here instead of running
  // its caller's code. The endless branch above needs no check, as it never returns.
  if (plat::CurrentThreadTerminated()) plat::ParkTerminatedThread();
}
