/*
 * Starts a child through posix_spawn and returns its id without waiting. The caller can give that
 * id to ReapInBackground, whose detached thread collects the exit status and passes a single code
 * on. FindInPath stands apart: it walks PATH and tests each candidate with access.
 */
#include "platform/core/spawn.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace plat {

pid_t Spawn(const SpawnRequest& request) {
  if (request.program.empty() || request.argv.empty()) return -EINVAL;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!request.working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, request.working_directory.c_str());
  }
  if (request.close_other_files) posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  std::vector<char*> argv;
  for (const auto& arg : request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const bool search = request.program.find('/') == std::string::npos;
  int error = search ? posix_spawnp(&pid, request.program.c_str(), &actions, nullptr, argv.data(), environ)
                     : posix_spawn(&pid, request.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno, so it is negated here: ENOENT
  // (2) comes back as -2.
  return error == 0 ? pid : -error;
}

void ReapInBackground(pid_t pid, std::function<void(int)> on_exit) {
  std::thread([pid, on_exit = std::move(on_exit)] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that exits with 3 gives 3; one killed by signal 9 gives 137.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    if (on_exit) on_exit(code);
  }).detach();
}

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t pos = 0;
  // The test is <= so that an empty last entry counts: "/bin:" yields "/bin" and then "", which is
  // searched as ".".
  while (pos <= dirs.size()) {
    size_t end = dirs.find(':', pos);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(pos, end - pos);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    pos = end + 1;
  }
  return {};
}

}  // namespace plat
