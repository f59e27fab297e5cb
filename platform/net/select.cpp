// Winsock's select over poll: the first argument means nothing, and a
// connect that failed leaves its socket unwritable (it appears in the
// exception set) where the C library would call it writable.
#include <algorithm>
#include <vector>

#include "platform/core/bounded_wait.h"
#include "platform/core/time.h"
#include "platform/net/posix_socket.h"
#include "platform/net/socket_table.h"

using namespace net::detail;
namespace sys = net::sys;

namespace {

// Rebuilds the caller's three descriptor sets as poll requests, waits, and writes back only the
// sockets found ready. Each socket in a set gets one Entry holding what was asked and what was
// found. ClassifyWrite first rules out sockets that can't become writable, then each poll round
// goes through SettleConnect, which decides whether a finished connect succeeded and records that
// in the shared socket table. The table lock is held for those two steps but not during the wait,
// so other threads can keep using their sockets.
struct Entry {
  int fd;
  bool read = false, write = false, except = false;
  bool read_ready = false, write_ready = false, except_ready = false;
  bool write_dead = false;  // can never become writable
};

// Under the table lock: what a write wait on the socket means now.
void ClassifyWrite(Entry& entry) {
  auto it = Sockets().sockets.find(SOCKET(entry.fd));
  if (it == Sockets().sockets.end()) return;  // not ours: the plain answer
  SocketState& state = *it->second;
  // A stream socket that has neither connected nor a peer counts as dead too, because poll would
  // report it at once while Winsock keeps it unwritable.
  if (state.connect == ConnectState::kFailed ||
      (state.connect == ConnectState::kNone && sys::IsStreamSocket(entry.fd) &&
       sys::PeerName(entry.fd, nullptr, nullptr) < 0)) {
    entry.write_dead = true;
    // A connect that failed and has not been asked about yet.
    if (state.connect == ConnectState::kFailed && state.connect_error != 0) {
      entry.except_ready = entry.except;
    }
  }
}

// Under the table lock: a pending connect that poll reported finished.
void SettleConnect(Entry& entry) {
  auto it = Sockets().sockets.find(SOCKET(entry.fd));
  if (it == Sockets().sockets.end() || it->second->connect != ConnectState::kPending) {
    // With no connect pending, poll's report is taken as it stands.
    entry.write_ready = true;
    return;
  }
  SocketState& state = *it->second;
  int error = 0;
  // Reading the error clears it on the socket, so it is kept in connect_error, where getsockopt
  // can still hand it out.
  sys::PendingError(entry.fd, &error);
  if (error == 0) {
    NoteConnectedLocked(state);
    entry.write_ready = true;
  } else {
    state.connect = ConnectState::kFailed;
    state.connect_error = error;
    entry.write_dead = true;
    entry.except_ready = entry.except;
  }
}

}  // namespace

int WinsockSelect(int, fd_set* read_set, fd_set* write_set, fd_set* except_set,
                  const timeval* timeout) {
  std::vector<Entry> entries;
  // Every possible descriptor is tested because the count argument is ignored.
  for (int fd = 0; fd < FD_SETSIZE; ++fd) {
    bool r = read_set && FD_ISSET(fd, read_set);
    bool w = write_set && FD_ISSET(fd, write_set);
    bool e = except_set && FD_ISSET(fd, except_set);
    if (r || w || e) {
      Entry entry{fd};
      entry.read = r;
      entry.write = w;
      entry.except = e;
      entries.push_back(entry);
    }
  }
  if (entries.empty()) {
    SetLastError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  const bool forever = timeout == nullptr;
  // Fractions of a millisecond are dropped: 1 s and 500000 us give 1500, while 999 us alone gives
  // 0, a check without waiting.
  const ULONGLONG timeout_ms = forever ? 0 : ULONGLONG(timeout->tv_sec) * 1000 + ULONGLONG(timeout->tv_usec) / 1000;
  const ULONGLONG deadline = forever ? 0 : GetTickCount64() + timeout_ms;
  // The clamp keeps a very long finite timeout from being equal to INFINITE.
  const plat::BoundedWait noted(forever ? INFINITE : DWORD(std::min<ULONGLONG>(timeout_ms, INFINITE - 1)));
  {
    std::lock_guard<std::mutex> lock(Sockets().mutex);
    for (Entry& entry : entries) {
      if (entry.write) ClassifyWrite(entry);
    }
  }
  for (;;) {
    std::vector<sys::PollItem> items;
    // These pointers stay valid because entries no longer grows once the loop starts.
    std::vector<Entry*> owners;
    for (Entry& entry : entries) {
      sys::PollItem item;
      item.fd = entry.fd;
      if (entry.read) item.events |= sys::kIn;
      if (entry.write && !entry.write_dead) item.events |= sys::kOut;
      if (entry.except) item.events |= sys::kPri;
      // An entry with only a dead write has nothing to poll for, so owners, not the index in
      // entries, ties each result to its entry.
      if (item.events == 0) continue;
      items.push_back(item);
      owners.push_back(&entry);
    }
    int wait_ms = -1;
    if (!forever) {
      ULONGLONG now = GetTickCount64();
      wait_ms = now >= deadline ? 0 : int(deadline - now);
    }
    if (!items.empty()) {
      if (sys::Poll(items.data(), items.size(), wait_ms) < 0) return SOCKET_ERROR;
    } else if (wait_ms != 0) {
      Sleep(wait_ms < 0 ? INFINITE : DWORD(wait_ms));  // nothing can ever become ready
    }
    int ready = 0;
    {
      std::lock_guard<std::mutex> lock(Sockets().mutex);
      for (size_t i = 0; i < items.size(); ++i) {
        Entry& entry = *owners[i];
        unsigned got = items[i].revents;
        // Hang-ups and errors count as readable, since a recv would then return at once with end
        // of stream or the error.
        if (entry.read && (got & (sys::kIn | sys::kHup | sys::kErr))) entry.read_ready = true;
        if (entry.except && (got & sys::kPri)) entry.except_ready = true;
        if (entry.write && !entry.write_dead && (got & (sys::kOut | sys::kErr | sys::kHup))) {
          SettleConnect(entry);
        }
      }
    }
    for (Entry& entry : entries) {
      // Counts set memberships, not sockets: one that is both readable and writable adds 2.
      ready += entry.read_ready + entry.write_ready + entry.except_ready;
    }
    bool expired = !forever && GetTickCount64() >= deadline;
    // If neither holds, the round brought only an early return or a failed connect nobody asked to
    // hear of, so the wait goes on against the same deadline. On expiry the sets are emptied and 0
    // is returned.
    if (ready > 0 || expired) {
      if (read_set) FD_ZERO(read_set);
      if (write_set) FD_ZERO(write_set);
      if (except_set) FD_ZERO(except_set);
      for (Entry& entry : entries) {
        if (entry.read_ready) FD_SET(entry.fd, read_set);
        if (entry.write_ready) FD_SET(entry.fd, write_set);
        if (entry.except_ready) FD_SET(entry.fd, except_set);
      }
      return ready;
    }
  }
}
