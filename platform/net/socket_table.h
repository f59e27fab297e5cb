// What the Winsock layer remembers of each socket it made: blocking mode,
// connect progress, and its WSAAsyncSelect registration and arming. All
// fields are guarded by the table's lock.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/core/kernel_object.h"
#include "platform/net/winsock.h"

namespace net::detail {

enum class ConnectState { kNone, kPending, kConnected, kFailed };

struct SocketState {
  SOCKET socket = INVALID_SOCKET;
  int fd = -1;
  uint64_t serial = 0;  // tells a socket from a later one on the same descriptor
  bool nonblocking = false;
  bool listening = false;
  ConnectState connect = ConnectState::kNone;
  int connect_error = 0;       // a failed connect's code, reported once by SO_ERROR
  ULONGLONG connected_at = 0;  // GetTickCount64 when known to be connected

  // WSAAsyncSelect.
  HWND window = nullptr;
  UINT message = 0;
  long events = 0;
  bool read_armed = false;
  bool write_armed = false;
  bool accept_armed = false;
  bool close_sent = false;
  bool parked = false;  // a hang-up nobody can act on yet: not polled until re-armed
  unsigned polled_mask = 0;  // what the poller polls the socket for now

  // Set once its owner waits on it with MsgWaitForSocket: from then on the
  // owner's waits, not the poller, watch for FD_READ and FD_CLOSE.
  std::shared_ptr<plat::DescriptorObject> owner_watch;
  HANDLE owner_watch_handle = nullptr;
  unsigned owner_mask = 0;  // the watch's mask as last set
};

struct SocketTable {
  std::mutex mutex;
  std::unordered_map<SOCKET, std::shared_ptr<SocketState>> sockets;
  uint64_t next_serial = 1;
};

SocketTable& Sockets();
// The reply WSAAsyncSelect posts, marked with the socket it is for.
LPARAM MarkedSelectReply(const SocketState& state, long event, int error);

// Under the table lock: the socket's state, or null (WSAENOTSOCK set).
SocketState* FindLocked(SOCKET s);
void AddSocket(SOCKET s, ConnectState state);
// Marks the socket connected (records the time once).
void NoteConnectedLocked(SocketState& state);

// Makes the poller thread look at its sockets again (starting it if needed).
void WakePoller();
// Under the table lock, after the socket's arming changed: the owner's watch
// follows it, and the poller is woken only when what it polls changes.
void ArmingChangedLocked(SocketState& state);
// Under the table lock, as the socket closes: its owner's waits forget it.
void ReleaseOwnerWatchLocked(SocketState& state);

}  // namespace net::detail
