// One line on standard error for what this layer refuses (a malformed
// resource, a missing control): the caller goes on without it.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace afx {

[[gnu::format(printf, 1, 2)]] inline void LogLine(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("afx: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
}

}  // namespace afx
