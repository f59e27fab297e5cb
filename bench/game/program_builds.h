// What the whole-program benchmarks share: where a build keeps its three
// programs (this one's, and with MJ_BENCH_BASELINE the build folder of
// another checkout, measured beside it), and a free loopback port.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
