// Files the program makes, written so that a write that fails (a full
// disk, a file size limit) leaves nothing half done: a whole file is written
// beside its place and renamed over it, so the old file stays whole and no
// empty or partial file is left; a line appended to a log is taken back
// when it does not go in whole, and a file made for it is removed again.
// Paths are native (already through ResolveFilePath). Failures answer false
// with errno set to the first error.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// `write` fills the file (false: it failed). A link at `path` is followed,
// and an existing file keeps its permissions.
bool WriteFileWhole(const std::string& path, const std::function<bool(FILE*)>& write);
bool WriteFileWhole(const std::string& path, std::string_view bytes);

// Appends the bytes to the file, making it when missing.
bool AppendToFile(const std::string& path, std::string_view bytes);

// Appends one line to a log file in one write, so that a line of one writer
// is not split by another's. A log that cannot be written is told on the
// standard error once, and again only after a line went in.
bool AppendLogLine(const std::string& path, std::string_view line);

// One kind of write that may fail again and again (a log line, a
// screenshot): a failure is told once, and again only after a write of the
// kind went in. Thread-safe.
class WriteFailureNote {
 public:
  // True when this failure is the one to tell.
  bool Failed();
  void Succeeded();

 private:
  std::atomic_flag told_ = ATOMIC_FLAG_INIT;
};
