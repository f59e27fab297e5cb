// The library's logger: one time-stamped line per call, appended to a daily
// file "<name>YYYYMMDD.log" in the program's folder. The framework opens it
// under the name "Game", sharing the day's file with the engine's log.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/cstring.h"
#include "platform/core/wintypes.h"

constexpr DWORD OZL_LOG_CRLF = 0x8;        // end each line with "\r\n"
constexpr DWORD OZL_LOG_FILE = 0x80000;    // append the line to the daily file
constexpr DWORD OZL_LOG_DEFAULT_FLAGS = 0x80008;
constexpr UINT OZL_LOG_BUFFER_SIZE = 4096;  // the message and the whole line, NUL included

// A non-null name replaces the log name ("OZLLog" until then); non-zero
// flags replace the flags.
void OzlLogInit(const char* name, DWORD flags);
void OzlLogTerm();
// Formats and writes one line under the log's lock; callable from any thread.
void OzlLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Builds and writes one line; takes no lock (OzlLog holds it).
void OzlLogWriteLine(const char* text);

// "YYYY/MM/DD  hh:mm:ss  " + text (+ "\r\n" with OZL_LOG_CRLF), cut so the
// line fits the line buffer; the line end is kept.
std::string OzlFormatLogLine(const SYSTEMTIME& time, std::string_view text, DWORD flags);
// "<name>YYYYMMDD.log".
CString OzlLogFileName(const char* name, const SYSTEMTIME& time);
