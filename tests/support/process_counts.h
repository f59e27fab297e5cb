// What this process holds right now, from /proc: its open descriptors and
// its threads. Tests compare them before and after, to show that something
// costs neither.
#pragma once

#include <cstddef>
#include <filesystem>

namespace testsupport {

inline size_t CountEntries(const char* folder) {
  size_t n = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}
inline size_t OpenDescriptors() { return CountEntries("/proc/self/fd"); }
inline size_t Threads() { return CountEntries("/proc/self/task"); }

}  // namespace testsupport
