/*
 * Checks the millisecond tick, the performance counter and the local time against short sleeps and
 * plain ranges.
 */
#include <gtest/gtest.h>

#include "platform/core/time.h"

namespace {

TEST(Time, TickCountAdvancesAcrossASleep) {
  DWORD start = GetTickCount();
  Sleep(30);
  DWORD elapsed = GetTickCount() - start;  // unsigned difference survives a wrap
  // One less than the 30 ms slept, as whole ticks can round a millisecond away.
  EXPECT_GE(elapsed, 29u);
  EXPECT_LT(elapsed, 60000u);
}

TEST(Time, PerformanceCounterIsMonotonicAtItsFrequency) {
  LARGE_INTEGER frequency{}, first{}, second{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  // The counter is expected to count nanoseconds.
  EXPECT_EQ(frequency.QuadPart, 1000000000);
  ASSERT_TRUE(QueryPerformanceCounter(&first));
  Sleep(10);
  ASSERT_TRUE(QueryPerformanceCounter(&second));
  // 1000000000 / 1000 * 9 is 9 ms, one below the sleep.
  EXPECT_GE(second.QuadPart - first.QuadPart, frequency.QuadPart / 1000 * 9);
}

TEST(Time, LocalTimeFieldsAreInRange) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 2020);
  EXPECT_GE(now.wMonth, 1);
  EXPECT_LE(now.wMonth, 12);
  EXPECT_GE(now.wDay, 1);
  EXPECT_LE(now.wDay, 31);
  EXPECT_LE(now.wDayOfWeek, 6);
  EXPECT_LE(now.wHour, 23);
  EXPECT_LE(now.wMinute, 59);
  EXPECT_LE(now.wSecond, 59);
  EXPECT_LE(now.wMilliseconds, 999);
}

}  // namespace
