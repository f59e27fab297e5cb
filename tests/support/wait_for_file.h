// Waits, bounded, for a file that a program writes aside and renames into
// a folder, or that is there already.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/time.h"

namespace testsupport {

inline bool WaitForFile(const std::string& folder, const std::string& name, int ms) {
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0) return false;
  inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  const ULONGLONG deadline = GetTickCount64() + ULONGLONG(ms);
  bool there = std::filesystem::exists(folder + "/" + name);
  while (!there && GetTickCount64() < deadline) {
    pollfd wait{watch, POLLIN, 0};
    if (poll(&wait, 1, int(deadline - GetTickCount64())) <= 0) break;
    alignas(inotify_event) char events[4096];
    if (read(watch, events, sizeof events) <= 0) break;
    there = std::filesystem::exists(folder + "/" + name);
  }
  close(watch);
  return there;
}

}  // namespace testsupport
