// The only file of the Winsock layer that includes the C library's socket
// headers.
#include "platform/net/posix_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/net/winsock_errors.h"

namespace net::sys {
namespace {

// Each call here wraps one or a few C library socket operations and returns their result, or -1
// (false in some helpers) on failure. Most failures pass through Check or Fail, which turn errno
// into a Winsock code in the thread's last-error slot, so they must run right after the failing
// call, before anything else can change errno. Options and flags are translated from Winsock
// numbering on the way in, and option values are converted in both directions. Nothing is
// remembered between calls; the descriptor is the only state.
int Fail() {
  SetLastError(DWORD(WinsockErrorFromErrno(errno)));
  return -1;
}

// Non-negative results pass through unchanged, so calls that return a descriptor can use it as
// well as those that return 0.
int Check(int result) { return result < 0 ? Fail() : result; }

// Winsock option ids (see winsock.h) to the C library's.
constexpr int kWinSolSocket = 0xFFFF;
constexpr int kWinIpprotoTcp = 6;

// Leaves the last-error slot alone; both callers set WSAENOPROTOOPT when it returns false. The
// outputs count only on true, since an unknown socket-level name has already set the level but not
// the name. Level 0xFFFF with name 0x0008, for example, becomes SOL_SOCKET and SO_KEEPALIVE.
bool TranslateOption(int level, int name, int* posix_level, int* posix_name) {
  if (level == kWinIpprotoTcp && name == 0x0001) {
    *posix_level = IPPROTO_TCP;
    *posix_name = TCP_NODELAY;
    return true;
  }
  if (level != kWinSolSocket) return false;
  *posix_level = SOL_SOCKET;
  switch (name) {
    case 0x0001: *posix_name = SO_DEBUG; return true;
    case 0x0002: *posix_name = SO_ACCEPTCONN; return true;
    case 0x0004: *posix_name = SO_REUSEADDR; return true;
    case 0x0008: *posix_name = SO_KEEPALIVE; return true;
    case 0x0010: *posix_name = SO_DONTROUTE; return true;
    case 0x0020: *posix_name = SO_BROADCAST; return true;
    case 0x0080: *posix_name = SO_LINGER; return true;
    case 0x0100: *posix_name = SO_OOBINLINE; return true;
    case 0x1001: *posix_name = SO_SNDBUF; return true;
    case 0x1002: *posix_name = SO_RCVBUF; return true;
    case 0x1005: *posix_name = SO_SNDTIMEO; return true;
    case 0x1006: *posix_name = SO_RCVTIMEO; return true;
    case 0x1007: *posix_name = SO_ERROR; return true;
    case 0x1008: *posix_name = SO_TYPE; return true;
    default: return false;
  }
}

// MSG_NOSIGNAL makes a send on a broken connection fail with EPIPE; without it SIGPIPE would by
// default end the process. Winsock bits other than these two are dropped.
int PosixFlags(int winsock_flags) {
  int flags = MSG_NOSIGNAL;
  if (winsock_flags & 0x1) flags |= MSG_OOB;
  if (winsock_flags & 0x2) flags |= MSG_PEEK;
  return flags;
}

}  // namespace

int WinsockErrorFromErrno(int error) {
  switch (error) {
    // PendingError and GetOption pass SO_ERROR values through here, so "no error" has to stay 0.
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    // A non-blocking connect that is under way gives EINPROGRESS, while Winsock says
    // WSAEWOULDBLOCK; connect relies on this to mark the socket pending.
    case EAGAIN: case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    // Both become a reset, so send has to look at the socket's connect state to tell a lost
    // connection from one that never existed.
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    // An unlisted errno still becomes a nonzero code, so it can't be taken for success.
    default: return WSAEINVAL;
  }
}

int Socket(int af, int type, int protocol) {
  if (af != AF_INET) {
    SetLastError(WSAEAFNOSUPPORT);
    return -1;
  }
  // Close-on-exec is set as part of creation, so a program started by another thread at that
  // moment can't inherit the descriptor.
  return Check(::socket(af, type | SOCK_CLOEXEC, protocol));
}

int Close(int fd) { return Check(::close(fd)); }

int Connect(int fd, const void* address, int length) {
  return Check(::connect(fd, static_cast<const sockaddr*>(address), socklen_t(length)));
}

int Bind(int fd, const void* address, int length) {
  return Check(::bind(fd, static_cast<const sockaddr*>(address), socklen_t(length)));
}

// A huge "as many as possible" backlog is cut to 4096; smaller values pass unchanged.
int Listen(int fd, int backlog) { return Check(::listen(fd, backlog > 4096 ? 4096 : backlog)); }

int Accept(int fd, void* address, int* length) {
  socklen_t size = length ? socklen_t(*length) : 0;
  // Without an address buffer the length pointer must be null too, so the peer's address is simply
  // not asked for.
  int result = ::accept4(fd, static_cast<sockaddr*>(address), address ? &size : nullptr,
                         SOCK_CLOEXEC);
  if (result < 0) return Fail();
  if (length && address) *length = int(size);
  return result;
}

long Send(int fd, const void* buffer, size_t length, int winsock_flags) {
  ssize_t n = ::send(fd, buffer, length, PosixFlags(winsock_flags));
  return n < 0 ? Fail() : long(n);
}

long Recv(int fd, void* buffer, size_t length, int winsock_flags) {
  // MSG_NOSIGNAL only has meaning for sending, so it is taken out again here.
  ssize_t n = ::recv(fd, buffer, length, PosixFlags(winsock_flags) & ~MSG_NOSIGNAL);
  return n < 0 ? Fail() : long(n);
}

int Shutdown(int fd, int how) { return Check(::shutdown(fd, how)); }

int PeerName(int fd, void* address, int* length) {
  sockaddr_in scratch{};
  socklen_t size = length ? socklen_t(*length) : socklen_t(sizeof scratch);
  void* target = address ? address : &scratch;
  // Callers may pass null for both pointers just to ask whether there is a peer; the answer then
  // goes to the scratch address, and its size replaces whatever length was given.
  if (!address) size = sizeof scratch;
  if (::getpeername(fd, static_cast<sockaddr*>(target), &size) < 0) return Fail();
  if (length) *length = int(size);
  return 0;
}

int SockName(int fd, void* address, int* length) {
  // Unlike PeerName, this needs a non-null length; getsockname checks for that before calling.
  socklen_t size = socklen_t(*length);
  if (::getsockname(fd, static_cast<sockaddr*>(address), &size) < 0) return Fail();
  *length = int(size);
  return 0;
}

int SetNonBlocking(int fd, bool on) {
  // The current flags are read first because F_SETFL replaces the whole set; writing O_NONBLOCK
  // alone would clear the other status flags.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return Fail();
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return Check(::fcntl(fd, F_SETFL, flags));
}

int BytesAvailable(int fd, int* count) { return Check(::ioctl(fd, FIONREAD, count)); }

int PendingError(int fd, int* winsock_error) {
  int error = 0;
  socklen_t size = sizeof error;
  // Two errors are kept apart: a failure of the query itself returns -1, while the socket's own
  // error goes to the output with a return of 0.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0) return Fail();
  *winsock_error = WinsockErrorFromErrno(error);
  return 0;
}

bool IsStreamSocket(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  // A failed query counts as "not a stream" and leaves the last-error slot as it was.
  return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
}

int SetOption(int fd, int level, int name, const void* value, int length) {
  int posix_level, posix_name;
  if (!value || length < 0) {
    SetLastError(WSAEFAULT);
    return -1;
  }
  if (!TranslateOption(level, name, &posix_level, &posix_name)) {
    SetLastError(WSAENOPROTOOPT);
    return -1;
  }
  if (posix_name == SO_LINGER && posix_level == SOL_SOCKET) {
    if (length < 4) {
      SetLastError(WSAEFAULT);
      return -1;
    }
    // Winsock's linger is two 16-bit fields, on/off and seconds, while the C library's has two
    // ints, so the fields are widened one by one. The pair {1, 5} becomes on with 5 seconds.
    uint16_t parts[2];
    std::memcpy(parts, value, sizeof parts);
    ::linger posix{parts[0] != 0, parts[1]};
    return Check(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &posix, sizeof posix));
  }
  if ((posix_name == SO_SNDTIMEO || posix_name == SO_RCVTIMEO) && posix_level == SOL_SOCKET) {
    if (length < 4) {
      SetLastError(WSAEFAULT);
      return -1;
    }
    uint32_t ms;
    std::memcpy(&ms, value, sizeof ms);
    // Winsock gives timeouts in milliseconds, the C library takes a timeval: 1500 becomes 1 second
    // and 500000 microseconds.
    timeval tv{time_t(ms / 1000), suseconds_t((ms % 1000) * 1000)};
    return Check(::setsockopt(fd, SOL_SOCKET, posix_name, &tv, sizeof tv));
  }
  int flag = 0;  // Winsock passes BOOL or int options; a shorter value counts as its first byte
  std::memcpy(&flag, value, length >= 4 ? 4 : size_t(length));
  return Check(::setsockopt(fd, posix_level, posix_name, &flag, sizeof flag));
}

int GetOption(int fd, int level, int name, void* value, int* length) {
  int posix_level, posix_name;
  // Every answer written below is exactly 4 bytes, so this one check covers all the branches.
  if (!value || !length || *length < 4) {
    SetLastError(WSAEFAULT);
    return -1;
  }
  if (!TranslateOption(level, name, &posix_level, &posix_name)) {
    SetLastError(WSAENOPROTOOPT);
    return -1;
  }
  if (posix_name == SO_LINGER && posix_level == SOL_SOCKET) {
    ::linger posix{};
    socklen_t size = sizeof posix;
    if (::getsockopt(fd, SOL_SOCKET, SO_LINGER, &posix, &size) < 0) return Fail();
    uint16_t parts[2] = {uint16_t(posix.l_onoff ? 1 : 0), uint16_t(posix.l_linger)};
    std::memcpy(value, parts, sizeof parts);
    *length = sizeof parts;
    return 0;
  }
  if ((posix_name == SO_SNDTIMEO || posix_name == SO_RCVTIMEO) && posix_level == SOL_SOCKET) {
    timeval tv{};
    socklen_t size = sizeof tv;
    if (::getsockopt(fd, SOL_SOCKET, posix_name, &tv, &size) < 0) return Fail();
    // The reverse of SetOption's conversion: 1 second and 500000 microseconds give 1500. Anything
    // below a millisecond is cut off.
    uint32_t ms = uint32_t(tv.tv_sec * 1000 + tv.tv_usec / 1000);
    std::memcpy(value, &ms, sizeof ms);
    *length = sizeof ms;
    return 0;
  }
  int result = 0;
  socklen_t size = sizeof result;
  if (::getsockopt(fd, posix_level, posix_name, &result, &size) < 0) return Fail();
  if (posix_name == SO_ERROR && posix_level == SOL_SOCKET) result = WinsockErrorFromErrno(result);
  if (posix_name == SO_TYPE && posix_level == SOL_SOCKET) result = result == SOCK_DGRAM ? 2 : 1;
  std::memcpy(value, &result, sizeof result);
  *length = sizeof result;
  return 0;
}

int Poll(PollItem* items, size_t count, int timeout_ms) {
  std::vector<pollfd> fds(count);
  for (size_t i = 0; i < count; ++i) {
    fds[i].fd = items[i].fd;
    short events = 0;
    if (items[i].events & kIn) events |= POLLIN;
    if (items[i].events & kOut) events |= POLLOUT;
    if (items[i].events & kPri) events |= POLLPRI;
    if (items[i].events & kRdHup) events |= POLLRDHUP;
    fds[i].events = events;
  }
  int n;
  // A signal restarts only an endless wait. Restarting a timed one with the full timeout would
  // stretch it, so it returns 0 as if nothing were ready, leaves revents untouched, and the caller
  // works out the time left.
  do {
    n = ::poll(fds.data(), fds.size(), timeout_ms);
  } while (n < 0 && errno == EINTR && timeout_ms < 0);
  if (n < 0) return errno == EINTR ? 0 : Fail();
  for (size_t i = 0; i < count; ++i) {
    unsigned r = 0;
    short got = fds[i].revents;
    if (got & POLLIN) r |= kIn;
    if (got & POLLOUT) r |= kOut;
    if (got & POLLPRI) r |= kPri;
    // poll reports errors, hang-ups and invalid descriptors even when they were not requested, so
    // revents can hold bits that events did not.
    if (got & (POLLERR | POLLNVAL)) r |= kErr;
    if (got & POLLHUP) r |= kHup;
    if (got & POLLRDHUP) r |= kRdHup;
    items[i].revents = r;
  }
  return n;
}

// Both ends are non-blocking: WakePipe must not stall on a full pipe, and DrainPipe's loop ends
// only when a read finds the pipe empty.
bool MakeWakePipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0; }

void WakePipe(int write_fd) {
  char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(write_fd, &byte, 1);  // full pipe: already awake
}

void DrainPipe(int read_fd) {
  char buffer[256];
  while (::read(read_fd, buffer, sizeof buffer) > 0) {
  }
}

bool ResolveIPv4(const char* name, std::vector<uint32_t>* addresses, std::string* canonical) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps getaddrinfo from listing each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &list) != 0 || !list) return false;
  *canonical = list->ai_canonname ? list->ai_canonname : name;
  for (addrinfo* p = list; p; p = p->ai_next) {
    auto* in = reinterpret_cast<sockaddr_in*>(p->ai_addr);
    uint32_t address = in->sin_addr.s_addr;
    bool seen = false;
    // The check covers whatever the vector already held, since results are appended to it and it
    // is not cleared first.
    for (uint32_t a : *addresses) seen = seen || a == address;
    if (!seen) addresses->push_back(address);
  }
  ::freeaddrinfo(list);
  return !addresses->empty();
}

bool ParseIPv4(const char* text, uint32_t* address) {
  in_addr parsed{};
  // inet_aton also takes short forms, so "127.1" parses as 127.0.0.1. The result is in network
  // order, as FormatIPv4 expects.
  if (!text || ::inet_aton(text, &parsed) == 0) return false;
  *address = parsed.s_addr;
  return true;
}

std::string FormatIPv4(uint32_t address) {
  in_addr in{};
  in.s_addr = address;
  char buffer[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &in, buffer, sizeof buffer);
  return buffer;
}

int HostName(char* name, int length) {
  if (!name || length <= 0) {
    SetLastError(WSAEFAULT);
    return -1;
  }
  return Check(::gethostname(name, size_t(length)));
}

}  // namespace net::sys
