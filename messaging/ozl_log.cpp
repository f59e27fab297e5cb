/*
 * Turns printf-style calls into time-stamped lines and appends them to a file chosen by name and
 * date. OzlLog formats into one shared buffer and holds the lock until OzlLogWriteLine has built
 * and written the line, so lines from several threads do not mix. The name and flags are changed
 * under the same lock.
 */
#include "messaging/ozl_log.h"

#include <cstdarg>
#include <cstdio>

#include "messaging/module_path.h"
#include "platform/core/critical_section.h"
#include "platform/core/file_writes.h"
#include "platform/core/gbk.h"
#include "platform/core/paths.h"
#include "platform/core/text_mode.h"
#include "platform/core/time.h"

namespace {

// One logger per process. It is made on first use and never torn down, so a
// worker thread that logs while the process ends finds it still there.
struct LogState {
  LogState() { InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  CString name = "OZLLog";
  DWORD flags = OZL_LOG_DEFAULT_FLAGS;
  char text[OZL_LOG_BUFFER_SIZE] = {};
};

LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

}  // namespace

void OzlLogInit(const char* name, DWORD flags) {
  LogState& state = State();
  EnterCriticalSection(&state.lock);
  // A null name or zero flags leave the current value alone, so either can be changed by itself.
  if (name) state.name = CString(name).Left(259);
  if (flags) state.flags = flags;
  LeaveCriticalSection(&state.lock);
}

void OzlLogTerm() {
  // The lock lives for the process: a thread may still log during exit.
}

void OzlLog(const char* format, ...) {
  LogState& state = State();
  EnterCriticalSection(&state.lock);
  va_list args;
  va_start(args, format);
  std::vsnprintf(state.text, sizeof state.text, format, args);
  va_end(args);
  OzlLogWriteLine(state.text);
  LeaveCriticalSection(&state.lock);
}

std::string OzlFormatLogLine(const SYSTEMTIME& t, std::string_view text, DWORD flags) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d  %02d:%02d:%02d  ", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
  std::string_view end = (flags & OZL_LOG_CRLF) ? "\r\n" : "";
  std::string line = stamp;
  // The stamp takes 22 characters, so with "\r\n" the text gets 4096 - 1 - 22 - 2 = 4071 bytes.
  // Only the text is cut, which keeps the line end whole.
  size_t room = OZL_LOG_BUFFER_SIZE - 1 - line.size() - end.size();
  line.append(text.substr(0, GbkCutLength(text, room)));
  line.append(end);
  return line;
}

CString OzlLogFileName(const char* name, const SYSTEMTIME& t) {
  CString file;
  file.Format("%s%04d%02d%02d.log", name ? name : "", t.wYear, t.wMonth, t.wDay);
  return file;
}

void OzlLogWriteLine(const char* text) {
  LogState& state = State();
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::string line = OzlFormatLogLine(now, text ? text : "", state.flags);
  if (!(state.flags & OZL_LOG_FILE)) return;
  CString path;
  OzlGetModuleDir(path);
  // The file name uses the same time as the stamp, so a line written around midnight lands in the
  // file of its own date.
  path += OzlLogFileName(state.name, now);
  AppendLogLine(ResolveFilePath(path.GetString()), TextModeBytes(line));
}
