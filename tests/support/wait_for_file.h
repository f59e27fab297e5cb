// Waits, bounded, for a file that a program writes aside and renames into
// a folder, or that is there already; or for such a file to hold a text.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/time.h"

namespace testsupport {

// Waits until `done` says yes, asking again whenever a file is written or
// moved into the folder.
template <class Done>
bool WaitInFolder(const std::string& folder, int ms, Done done) {
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0) return false;
  inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  const ULONGLONG deadline = GetTickCount64() + ULONGLONG(ms);
  bool there = done();
  while (!there && GetTickCount64() < deadline) {
    pollfd wait{watch, POLLIN, 0};
    if (poll(&wait, 1, int(deadline - GetTickCount64())) <= 0) break;
    alignas(inotify_event) char events[4096];
    if (read(watch, events, sizeof events) <= 0) break;
    there = done();
  }
  close(watch);
  return there;
}

inline bool WaitForFile(const std::string& folder, const std::string& name, int ms) {
  return WaitInFolder(folder, ms, [&] { return std::filesystem::exists(folder + "/" + name); });
}

// Until the file, rewritten whole each time, holds `text`.
inline bool WaitForFileText(const std::string& folder, const std::string& name, const std::string& text, int ms) {
  return WaitInFolder(folder, ms, [&] {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    const std::string held((std::istreambuf_iterator<char>(in)), {});
    return held.find(text) != std::string::npos;
  });
}

}  // namespace testsupport
