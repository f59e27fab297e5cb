// Lets a test wait until another thread is asleep in the kernel, blocked in
// the wait it is about to test, instead of sleeping and hoping it got there.
#pragma once

#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/core/time.h"

namespace testsupport {

// The calling thread's kernel id, for WaitUntilAsleep.
inline pid_t KernelThreadId() { return gettid(); }

// True once the thread is asleep (state S); false after the time-out or
// when the thread has ended.
inline bool WaitUntilAsleep(pid_t thread, DWORD timeout_ms = 10000) {
  const std::string path = "/proc/self/task/" + std::to_string(thread) + "/stat";
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  do {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return false;
    // The state follows the name, which is in parentheses and may hold any byte.
    size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S') {
      return true;
    }
    sched_yield();
  } while (GetTickCount64() < deadline);
  return false;
}

}  // namespace testsupport
