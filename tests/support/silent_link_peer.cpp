// silent_link_peer WINDOW COUNT [trickle]: a hostile local process. It holds
// COUNT connections to the window endpoint of the process that serves
// WINDOW; they send nothing (or, with "trickle", a byte of a request that
// never ends every few milliseconds), and each one the endpoint drops is
// made again at once, so that COUNT of them stand whenever they can. It
// prints "made COUNT" once it has made that many, and ends when its
// standard input ends.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/le_bytes.h"
#include "platform/core/window_link.h"
#include "platform/core/window_link_io.h"

namespace {

namespace io = plat::window_link::io;

// The head of the request a trickling connection sends byte by byte; it
// claims more bytes than will ever come.
constexpr uint32_t kClaimedBytes = 4096;
constexpr int kTurnMs = 5;

struct Peer {
  int fd;
  uint32_t sent;  // bytes of the endless request sent so far
};

int Connect(uint32_t block) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_un address;
  const socklen_t size = io::AbstractAddress(io::BlockName(block), &address);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
    close(fd);  // the endpoint's queue is full: next turn
    return -1;
  }
  return fd;
}

// Room for `count` descriptors beside the standard ones.
bool RoomFor(size_t count) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  const rlim_t wanted = rlim_t(count) + 16;
  if (limit.rlim_cur >= wanted) return true;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return false;
  limit.rlim_cur = wanted;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: silent_link_peer WINDOW COUNT [trickle]\n");
    return 2;
  }
  const uint32_t block = plat::window_link::BlockOf(uint32_t(std::strtoul(argv[1], nullptr, 0)));
  const size_t count = std::strtoul(argv[2], nullptr, 0);
  const bool trickle = argc > 3 && std::string(argv[3]) == "trickle";
  if (!RoomFor(count)) {
    std::printf("no room for %zu descriptors\n", count);
    return 1;
  }
  uint8_t head[4];
  StoreLe32(head, kClaimedBytes);
  std::vector<Peer> peers;
  std::vector<pollfd> watched;
  uint64_t made = 0;
  bool told = false;
  for (;;) {
    while (peers.size() < count) {
      const int fd = Connect(block);
      if (fd < 0) break;
      peers.push_back({fd, 0});
      ++made;
    }
    if (!told && made >= count) {
      std::printf("made %zu\n", count);
      std::fflush(stdout);
      told = true;
    }
    watched.assign({pollfd{0, POLLIN, 0}});
    for (const Peer& p : peers) watched.push_back({p.fd, POLLIN, 0});
    poll(watched.data(), watched.size(), kTurnMs);
    if (watched[0].revents) {
      char ignored[64];
      if (read(0, ignored, sizeof ignored) <= 0) return 0;  // the test is done with it
    }
    // The endpoint hung up (or answered): that one is made again.
    for (size_t i = peers.size(); i-- > 0;) {
      if (!watched[i + 1].revents) continue;
      close(peers[i].fd);
      peers[i] = peers.back();
      peers.pop_back();
    }
    if (!trickle) continue;
    for (Peer& p : peers) {
      if (p.sent >= kClaimedBytes) continue;
      const uint8_t byte = p.sent < sizeof head ? head[p.sent] : 0;
      if (send(p.fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) ++p.sent;
    }
  }
}
