// Socket calls: socket, connect, send, recv, closesocket, ioctlsocket,
// options, and the listening side used by tests and stand-in peers.
#include <cstring>

#include "platform/core/time.h"
#include "platform/net/posix_socket.h"
#include "platform/net/socket_table.h"
#include "platform/win/queue.h"

namespace net::detail {

// Carries out the Winsock calls on plain descriptors through net::sys, and keeps a SocketState for
// each socket in one shared table. Calls that may wait, such as connect, send, recv and accept,
// take the descriptor under the table lock, run the system call without it, then lock and look the
// socket up again, because it may have been closed meanwhile. Changes to what a socket should be
// watched for end in ArmingChangedLocked. Since lookups can overwrite the last-error slot, some
// calls save or restore their code around them.
SocketTable& Sockets() {
  static SocketTable* table = new SocketTable;  // the poller thread outlives main
  return *table;
}

// The mutex is not recursive and must already be held. The pointer is good only until the lock is
// released, since closesocket may then erase the state.
SocketState* FindLocked(SOCKET s) {
  auto it = Sockets().sockets.find(s);
  if (it == Sockets().sockets.end()) {
    SetLastError(WSAENOTSOCK);
    return nullptr;
  }
  return it->second.get();
}

// Takes the table lock itself, so it must not be called with the lock held. The SOCKET value is
// the descriptor number, which the system reuses; the fresh serial is what tells this socket from
// an earlier one with the same number.
void AddSocket(SOCKET s, ConnectState connect) {
  auto state = std::make_shared<SocketState>();
  state->socket = s;
  state->fd = int(s);
  state->connect = connect;
  std::lock_guard<std::mutex> lock(Sockets().mutex);
  state->serial = Sockets().next_serial++;
  if (connect == ConnectState::kConnected) state->connected_at = GetTickCount64();
  Sockets().sockets[s] = std::move(state);
}

namespace {

static_assert(sizeof(LPARAM) >= 8, "the socket's mark rides above the 32 bits of the reply");
constexpr int kMarkShift = 32;

// Never 0, which stands for no mark.
uint64_t MarkOf(uint64_t serial) { return serial % 0xFFFFFFFFu + 1; }

}  // namespace

LPARAM MarkedSelectReply(const SocketState& state, long event, int error) {
  // The casts to unsigned keep a reply with its top bit set from sign-extending into the mark. For
  // serial 1, FD_CONNECT (0x10) and error 10061 (0x274D), the reply is 0x274D0010 and the mark 2,
  // giving 0x2274D0010.
  const auto reply = uint64_t(uint32_t(WSAMAKESELECTREPLY(WORD(event), WORD(error))));
  return LPARAM(reply | MarkOf(state.serial) << kMarkShift);
}

void NoteConnectedLocked(SocketState& state) {
  // Later calls must not move connected_at, or the age reported for SO_CONNECT_TIME would start
  // again.
  if (state.connect != ConnectState::kConnected) {
    state.connect = ConnectState::kConnected;
    state.connected_at = GetTickCount64();
  }
}

namespace {

// The descriptor of a socket of ours, or -1 (WSAENOTSOCK).
int FdOf(SOCKET s) {
  std::lock_guard<std::mutex> lock(Sockets().mutex);
  SocketState* state = FindLocked(s);
  return state ? state->fd : -1;
}

// These are outcomes of the connection attempt itself. connect reports them later on a
// non-blocking socket, while other errors go straight back to the caller.
bool IsConnectionFailure(int error) {
  return error == WSAECONNREFUSED || error == WSAENETUNREACH || error == WSAEHOSTUNREACH ||
         error == WSAETIMEDOUT || error == WSAECONNRESET;
}

bool ValidAddress(const sockaddr* name, int length) {
  // The length is checked before the family is read, so a short buffer is turned away without
  // being looked into.
  if (!name || length < int(sizeof(sockaddr_in))) {
    SetLastError(WSAEFAULT);
    return false;
  }
  if (name->sa_family != AF_INET) {
    SetLastError(WSAEAFNOSUPPORT);
    return false;
  }
  return true;
}

}  // namespace
}  // namespace net::detail

using namespace net::detail;
namespace sys = net::sys;

SOCKET socket(int af, int type, int protocol) {
  int fd = sys::Socket(af, type, protocol);
  if (fd < 0) return INVALID_SOCKET;
  AddSocket(SOCKET(fd), ConnectState::kNone);
  return SOCKET(fd);
}

// Tells whether a posted message still belongs to the socket now using that number. If serial 5
// was closed and serial 9 took the same descriptor, a late message carries mark 6, the table gives
// 10, and the result is false. A message without a mark is accepted as long as the socket exists.
bool IsCurrentSocketNotification(SOCKET s, LPARAM lparam) {
  const uint64_t mark = uint64_t(lparam) >> kMarkShift;
  std::lock_guard<std::mutex> lock(Sockets().mutex);
  auto it = Sockets().sockets.find(s);
  if (it == Sockets().sockets.end()) return false;
  return mark == 0 || mark == MarkOf(it->second->serial);
}

int closesocket(SOCKET s) {
  std::lock_guard<std::mutex> lock(Sockets().mutex);
  SocketState* state = FindLocked(s);
  if (!state) return SOCKET_ERROR;
  int fd = state->fd;
  // Read before the erase below, which may destroy the state.
  bool registered = state->window != nullptr;
  ReleaseOwnerWatchLocked(*state);
  Sockets().sockets.erase(s);
  // Closed under the lock, so the descriptor cannot come back as a new
  // socket before the table has forgotten the old one.
  int result = sys::Close(fd);
  // The poller may still be polling this descriptor for its window, so it is made to look at the
  // table again.
  if (registered) WakePoller();
  return result < 0 ? SOCKET_ERROR : 0;
}

int connect(SOCKET s, const sockaddr* name, int name_length) {
  if (!ValidAddress(name, name_length)) return SOCKET_ERROR;
  bool nonblocking;
  int fd;
  {
    std::lock_guard<std::mutex> lock(Sockets().mutex);
    SocketState* state = FindLocked(s);
    if (!state) return SOCKET_ERROR;
    // A socket whose earlier attempt failed passes both checks and may try again.
    if (state->connect == ConnectState::kPending) {
      SetLastError(WSAEALREADY);
      return SOCKET_ERROR;
    }
    if (state->connect == ConnectState::kConnected) {
      SetLastError(WSAEISCONN);
      return SOCKET_ERROR;
    }
    nonblocking = state->nonblocking;
    fd = state->fd;
    // Pending only once the connect is issued: polling a socket that has not
    // started connecting would read as a finished connect.
  }
  // Run without the lock, because a blocking connect can take long and would hold up every other
  // call that needs the table.
  int result = sys::Connect(fd, name, name_length);
  // Saved at once, since the lookup and the arming below may change the last-error slot.
  int error = result < 0 ? int(GetLastError()) : 0;
  {
    std::lock_guard<std::mutex> lock(Sockets().mutex);
    SocketState* state = FindLocked(s);
    if (!state) return SOCKET_ERROR;  // closed meanwhile
    // Even an instant success is left pending when a window is registered, so that the window
    // still gets its FD_CONNECT message.
    if (result == 0 && nonblocking && state->window) {
      state->connect = ConnectState::kPending;  // the poller reports FD_CONNECT as usual
    } else if (result == 0) {
      NoteConnectedLocked(*state);
      state->write_armed = true;  // FD_WRITE follows a connect
    } else if (error == WSAEWOULDBLOCK && nonblocking) {
      state->connect = ConnectState::kPending;
    } else if (nonblocking && IsConnectionFailure(error)) {
      // Failed at once (loopback can refuse within the call). Winsock still
      // says WSAEWOULDBLOCK and reports the failure later.
      state->connect = ConnectState::kFailed;
      state->connect_error = error;
      // close_sent keeps a failure from being announced twice. A window that did not ask for
      // FD_CONNECT is told through FD_CLOSE if it asked for that, and otherwise gets no message.
      if (state->window && !state->close_sent) {
        state->close_sent = true;
        long event = (state->events & FD_CONNECT) ? FD_CONNECT : (state->events & FD_CLOSE) ? FD_CLOSE : 0;
        if (event) {
          PostMessage(state->window, state->message, WPARAM(s), MarkedSelectReply(*state, event, error));
        }
      }
      error = WSAEWOULDBLOCK;
    } else {
      // The caller gets this code directly, so connect_error is not set for a later report.
      state->connect = ConnectState::kFailed;
    }
    ArmingChangedLocked(*state);
  }
  SetLastError(DWORD(error));
  return result < 0 ? SOCKET_ERROR : 0;
}

int bind(SOCKET s, const sockaddr* name, int name_length) {
  if (!ValidAddress(name, name_length)) return SOCKET_ERROR;
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  return sys::Bind(fd, name, name_length) < 0 ? SOCKET_ERROR : 0;
}

int listen(SOCKET s, int backlog) {
  int fd = FdOf(s);
  if (fd < 0 || sys::Listen(fd, backlog) < 0) return SOCKET_ERROR;
  std::lock_guard<std::mutex> lock(Sockets().mutex);
  if (SocketState* state = FindLocked(s)) {
    state->listening = true;
    // Arms the first FD_ACCEPT; after that, accept arms it again.
    state->accept_armed = true;
    ArmingChangedLocked(*state);
  }
  return 0;
}

SOCKET accept(SOCKET s, sockaddr* address, int* address_length) {
  int fd = FdOf(s);
  if (fd < 0) return INVALID_SOCKET;
  // Checked before accepting, so a bad buffer does not cost the caller a connection that has
  // already been taken off the queue.
  if (address && (!address_length || *address_length < int(sizeof(sockaddr_in)))) {
    SetLastError(WSAEFAULT);
    return INVALID_SOCKET;
  }
  int accepted = sys::Accept(fd, address, address_length);
  {
    std::lock_guard<std::mutex> lock(Sockets().mutex);
    // Done whether or not a connection was taken, so a failed accept re-enables the notification
    // too.
    if (SocketState* state = FindLocked(s); state && !state->accept_armed) {
      state->accept_armed = true;  // accept re-enables FD_ACCEPT
      ArmingChangedLocked(*state);
    }
  }
  if (accepted < 0) return INVALID_SOCKET;
  // Recorded as connected from the start, so its SO_CONNECT_TIME counts from this moment.
  AddSocket(SOCKET(accepted), ConnectState::kConnected);
  return SOCKET(accepted);
}

// May send less than asked; the return value is the count taken, and the caller has to send the
// rest.
int send(SOCKET s, const char* buffer, int length, int flags) {
  if (length < 0 || (!buffer && length > 0)) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  long n = sys::Send(fd, buffer, size_t(length), flags);
  if (n < 0 && GetLastError() == DWORD(WSAECONNRESET)) {
    // The C library says EPIPE for a socket that never connected as well.
    std::lock_guard<std::mutex> lock(Sockets().mutex);
    SocketState* state = FindLocked(s);
    // A socket that is pending, failed or was never connected gets WSAENOTCONN; only one known to
    // be connected keeps the reset code.
    if (state && state->connect != ConnectState::kConnected) SetLastError(WSAENOTCONN);
    return SOCKET_ERROR;
  }
  if (n < 0 && GetLastError() == DWORD(WSAEWOULDBLOCK)) {
    std::lock_guard<std::mutex> lock(Sockets().mutex);
    if (SocketState* state = FindLocked(s); state && !state->write_armed) {
      state->write_armed = true;  // FD_WRITE once the socket can take more
      state->parked = false;
      ArmingChangedLocked(*state);
    }
    // The lookup and the arming may have changed the code, and callers depend on seeing
    // WSAEWOULDBLOCK here.
    SetLastError(WSAEWOULDBLOCK);
  }
  return n < 0 ? SOCKET_ERROR : int(n);
}

int recv(SOCKET s, char* buffer, int length, int flags) {
  if (length < 0 || (!buffer && length > 0)) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  long n = sys::Recv(fd, buffer, size_t(length), flags);
  DWORD error = GetLastError();
  {
    std::lock_guard<std::mutex> lock(Sockets().mutex);
    SocketState* state = FindLocked(s);
    // Re-arming does not depend on the result, so a recv that found nothing still brings the next
    // FD_READ. A parked socket is polled again from here on.
    if (state && (!state->read_armed || state->parked)) {
      state->read_armed = true;  // recv re-enables FD_READ (and with it FD_CLOSE)
      state->parked = false;
      ArmingChangedLocked(*state);
    }
  }
  if (n < 0) {
    SetLastError(error);
    return SOCKET_ERROR;
  }
  return int(n);
}

int shutdown(SOCKET s, int how) {
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  return sys::Shutdown(fd, how) < 0 ? SOCKET_ERROR : 0;
}

int getpeername(SOCKET s, sockaddr* name, int* name_length) {
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  // sys::SockName reads the length without checking it, so null has to be stopped here.
  if (!name || !name_length) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  return sys::PeerName(fd, name, name_length) < 0 ? SOCKET_ERROR : 0;
}

int getsockname(SOCKET s, sockaddr* name, int* name_length) {
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  if (!name || !name_length) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  return sys::SockName(fd, name, name_length) < 0 ? SOCKET_ERROR : 0;
}

int ioctlsocket(SOCKET s, long command, u_long* argument) {
  if (!argument) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  // Held throughout, so the descriptor's mode and the nonblocking flag change together; connect
  // reads that flag to decide how to report its result.
  std::lock_guard<std::mutex> lock(Sockets().mutex);
  SocketState* state = FindLocked(s);
  if (!state) return SOCKET_ERROR;
  if (command == FIONBIO) {
    bool on = *argument != 0;
    if (!on && state->window) {  // as on Windows: async sockets stay non-blocking
      SetLastError(WSAEINVAL);
      return SOCKET_ERROR;
    }
    // The flag is updated only after the descriptor has really changed mode.
    if (sys::SetNonBlocking(state->fd, on) < 0) return SOCKET_ERROR;
    state->nonblocking = on;
    return 0;
  }
  if (command == FIONREAD) {
    int count = 0;
    if (sys::BytesAvailable(state->fd, &count) < 0) return SOCKET_ERROR;
    *argument = u_long(count);
    return 0;
  }
  SetLastError(WSAEINVAL);
  return SOCKET_ERROR;
}

int setsockopt(SOCKET s, int level, int name, const char* value, int length) {
  int fd = FdOf(s);
  if (fd < 0) return SOCKET_ERROR;
  return sys::SetOption(fd, level, name, value, length) < 0 ? SOCKET_ERROR : 0;
}

int getsockopt(SOCKET s, int level, int name, char* value, int* length) {
  if (!value || !length || *length < 4) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  std::lock_guard<std::mutex> lock(Sockets().mutex);
  SocketState* state = FindLocked(s);
  if (!state) return SOCKET_ERROR;
  if (level == SOL_SOCKET && name == SO_CONNECT_TIME) {
    // This value stays as the answer for a socket that is not connected.
    uint32_t seconds = 0xFFFFFFFFu;
    // Once connected it counts as connected until closed, as on Windows;
    // only a socket not yet seen connected is asked (a request asks twice).
    if (state->connect == ConnectState::kConnected || sys::PeerName(state->fd, nullptr, nullptr) == 0) {
      NoteConnectedLocked(*state);
      // Whole seconds, cut off: 2500 ms gives 2. A socket first seen connected by this very call
      // starts its clock now and reports 0.
      seconds = uint32_t((GetTickCount64() - state->connected_at) / 1000);
    }
    std::memcpy(value, &seconds, sizeof seconds);
    *length = sizeof seconds;
    return 0;
  }
  if (level == SOL_SOCKET && name == SO_ERROR && state->connect_error != 0) {
    // A failed connect whose error this layer already collected.
    std::memcpy(value, &state->connect_error, sizeof(int));
    *length = sizeof(int);
    // The error is handed out once. A second query goes to the system, and select no longer puts
    // the socket in the exception set for it.
    state->connect_error = 0;
    return 0;
  }
  return sys::GetOption(state->fd, level, name, value, length) < 0 ? SOCKET_ERROR : 0;
}
