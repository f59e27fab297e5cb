// What the whole-program benchmarks share: where a build keeps its three
// programs (this one's, and with MJ_BENCH_BASELINE the build folder of
// another checkout, measured beside it), starting one, and a free loopback
// port.
#pragma once

#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace bench_programs {

struct Build {
  std::string name, client, hall, server;
};

inline Build ThisBuild() { return {"this", MJ_QORV_PROGRAM, MJ_HALL_PROGRAM, MJ_SERVER_PROGRAM}; }

inline std::unique_ptr<Build> Baseline() {
  const char* folder = std::getenv("MJ_BENCH_BASELINE");
  if (!folder || !*folder) return nullptr;
  const std::filesystem::path f(folder);
  return std::make_unique<Build>(Build{"baseline", (f / "game/qorv").string(), (f / "peers/hall/mj_hall").string(),
                                       (f / "peers/gameserver/mj_gameserver").string()});
}

// Starts `args` with `env` in front of this process's environment (the
// first of a name wins) and `actions` on its descriptors; its id, or -1.
inline pid_t Spawn(std::vector<std::string>& args, const std::vector<std::string>& env,
                   const posix_spawn_file_actions_t& actions) {
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> all(env);
  for (char** e = environ; *e; ++e) all.emplace_back(*e);
  for (auto& e : all) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

inline int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  close(fd);
  return ntohs(a.sin_port);
}

}  // namespace bench_programs
