// What this process, or another of the same user, holds right now, from
// /proc: its open descriptors, its threads and its resident memory. Tests
// compare them before and after, to show that something costs none of them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/window_link.h"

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
// The descriptors of a process that are TCP sockets: its connections to
// servers and hosts, apart from the local sockets of its window calls and
// its display, which other processes make and end at any moment.
inline size_t OpenNetworkSockets(int pid) {
  std::set<std::string> tcp;  // the inodes of the machine's TCP sockets, as its descriptors name them
  for (const char* table : {"tcp", "tcp6"}) {
    std::ifstream lines("/proc/" + std::to_string(pid) + "/net/" + table);
    std::string line;
    std::getline(lines, line);  // the titles
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string inode;
      for (int i = 0; i < 10; ++i) fields >> inode;  // the tenth field
      if (fields) tcp.insert("socket:[" + inode + "]");
    }
  }
  size_t n = 0;
  std::error_code error;
  const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code unreadable;
    if (tcp.count(std::filesystem::read_symlink(it->path(), unreadable).native())) ++n;
  }
  return n;
}

// The threads of a process apart from those answering calls to its
// windows, which any other process may make at any moment (and the test
// itself, with its probes: such a thread may still be ending as its answer
// arrives).
inline size_t ThreadsBesidesWindowCalls(int pid) {
  size_t n = 0;
  std::error_code error;
  const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/task";
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::ifstream comm(it->path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name != plat::window_link::Endpoint::kCallThreadName) ++n;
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
