/*
 * Pins the log file name and line layout, with single-digit months, days and times padded to two
 * digits.
 */
#include "engine/util/game_log_line.h"

#include <gtest/gtest.h>

TEST(GameLogLine, LayoutAndFileName) {
  SYSTEMTIME t;
  t.wYear = 2027;
  t.wMonth = 3;
  t.wDay = 5;
  t.wHour = 9;
  t.wMinute = 4;
  t.wSecond = 7;
  EXPECT_EQ(GameLogFileName(t), "Game20270305.log");
  EXPECT_EQ(GameLogLine(t, "x"), "2027/03/05     09:04:07      x\r\n");
}
