#include "support/window_link_counts.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/window_link.h"
#include "platform/core/window_link_io.h"

namespace testsupport {
namespace {

// Whether `fd` is a connection accepted on the listening socket of abstract
// name `listener`: such a socket carries its listener's name.
bool AcceptedOn(int fd, std::string_view listener) {
  sockaddr_un address{};
  socklen_t size = sizeof address;
  const socklen_t name_at = socklen_t(offsetof(sockaddr_un, sun_path) + 1);  // past the abstract name's NUL
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.sun_family != AF_UNIX ||
      size <= name_at || address.sun_path[0] != '\0' ||
      std::string_view(address.sun_path + 1, size - name_at) != listener) {
    return false;
  }
  int listening = 0;
  socklen_t listening_size = sizeof listening;
  return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &listening_size) == 0 && !listening;
}

}  // namespace

size_t OpenDescriptorsBesidesWindowCalls() {
  namespace link = plat::window_link;
  const std::string listener = link::io::BlockName(link::HandleBlock());
  size_t n = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    int fd = -1;
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
    if (fcntl(fd, F_GETFD) < 0) continue;  // closed since it was listed
    if (!AcceptedOn(fd, listener)) ++n;
  }
  return n;
}

}  // namespace testsupport
