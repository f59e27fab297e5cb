// The stand-in programs' log line on standard output: local time to the
// millisecond, then the text, flushed at once so a test reading the pipe
// sees it as it happens.
#pragma once

#include <cstdio>
#include <string>

#include "platform/core/time.h"

inline void PrintLine(const std::string& line) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  std::printf("%02d:%02d:%02d.%03d %s\n", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, line.c_str());
  std::fflush(stdout);
}
