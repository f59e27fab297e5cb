// starved_link_caller WINDOW: a process with no descriptor left asks
// whether WINDOW exists and calls it, and prints "exists E error N" (E 1
// or 0, N the call's CallError). It serves no window of its own, so no
// other process's call to it can free or take a descriptor meanwhile.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/window_link.h"

namespace {

size_t OpenDescriptors() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: starved_link_caller WINDOW\n");
    return 2;
  }
  namespace link = plat::window_link;
  const uint32_t window = uint32_t(std::strtoul(argv[1], nullptr, 0));
  rlimit tight{};
  if (getrlimit(RLIMIT_NOFILE, &tight) != 0) return 1;
  tight.rlim_cur = OpenDescriptors() + 4;
  if (setrlimit(RLIMIT_NOFILE, &tight) != 0) return 1;
  std::vector<int> held;
  for (int fd; (fd = dup(0)) >= 0;) held.push_back(fd);
  const bool exists = link::Exists(window);
  const link::CallError error = link::Call(window, link::Request{}, 1000).error;
  // Given back before it prints and ends: both may need a descriptor (a
  // sanitizer's report at the end, say).
  for (int fd : held) close(fd);
  std::printf("exists %d error %d\n", exists ? 1 : 0, int(error));
  std::fflush(stdout);
  return 0;
}
