// Starting a Linux program without a shell and without waiting for it, for
// CreateProcess and ShellExecute.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace plat {

struct SpawnRequest {
  std::string program;              // a path, or a bare name looked up in PATH
  std::vector<std::string> argv;    // argv[0] included
  std::string working_directory;    // empty: the caller's
  bool close_other_files = true;    // only stdin, stdout and stderr reach the child
};

// The child's id, or -errno when it could not be started.
pid_t Spawn(const SpawnRequest& request);

// Waits for the child on a background thread (so it leaves no zombie) and
// then calls `on_exit` with its exit code (128 + signal when killed).
void ReapInBackground(pid_t pid, std::function<void(int)> on_exit);

// The full path of a program found in PATH, or empty.
std::string FindInPath(const std::string& name);

}  // namespace plat
