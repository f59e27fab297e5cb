/*
 * Turns a time and a message into log text; zero padding makes month 3, day 5 read 0305, so file
 * names sort by date and stamps keep their width.
 */
#include "engine/util/game_log_line.h"

#include <cstdio>

std::string GameLogFileName(const SYSTEMTIME& time) {
  char name[64];
  std::snprintf(name, sizeof name, "Game%d%02d%02d.log", time.wYear, time.wMonth, time.wDay);
  return name;
}

std::string GameLogLine(const SYSTEMTIME& time, std::string_view message) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d     %02d:%02d:%02d      ", time.wYear, time.wMonth,
                time.wDay, time.wHour, time.wMinute, time.wSecond);
  std::string line(stamp);
  line.append(message);
  line.append("\r\n");
  return line;
}
