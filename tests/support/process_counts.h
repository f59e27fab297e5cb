// What this process, or another of the same user, holds right now, from
// /proc: its open descriptors, its threads and its resident memory. Tests
// compare them before and after, to show that something costs none of them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

inline size_t CountEntries(const std::string& folder) {
  size_t n = 0;
  std::error_code error;  // a process that is gone holds nothing
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++n;
  return n;
}
inline size_t OpenDescriptors() { return CountEntries("/proc/self/fd"); }
inline size_t Threads() { return CountEntries("/proc/self/task"); }
inline size_t OpenDescriptors(int pid) { return CountEntries("/proc/" + std::to_string(pid) + "/fd"); }
inline size_t Threads(int pid) { return CountEntries("/proc/" + std::to_string(pid) + "/task"); }
// The descriptors of a process that are sockets: what its connections
// hold, apart from the files and pipes it opens on the way.
inline size_t OpenSockets(int pid) {
  size_t n = 0;
  std::error_code error;
  const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(it->path(), unreadable).native().rfind("socket:", 0) == 0) ++n;
  }
  return n;
}

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"), or -1.
inline long StatusKb(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}
inline long ResidentKb(int pid) { return StatusKb(pid, "VmRSS"); }
// The most it has held since it started, or since ResetPeakResident.
inline long PeakResidentKb(int pid) { return StatusKb(pid, "VmHWM"); }
inline bool ResetPeakResident(int pid) {
  std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
  clear << "5";
  clear.flush();
  return bool(clear);
}

}  // namespace testsupport
