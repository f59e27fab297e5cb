// WSAAsyncSelect: one poller thread for the process watches every
// registered socket for what is armed and posts the registered message to
// the registered window. See winsock.h for when each event comes.
#include <thread>
#include <vector>

#include "platform/core/kernel_object.h"
#include "platform/net/posix_socket.h"
#include "platform/net/socket_table.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

using namespace net::detail;
namespace sys = net::sys;

namespace {

struct Post {
  HWND window;
  UINT message;
  SOCKET socket;
  LPARAM reply;  // marked with the socket it is for
};

struct Poller {
  int wake[2] = {-1, -1};
  bool started = false;  // under the table lock
};

Poller& ThePoller() {
  static Poller* poller = new Poller;  // its thread runs until the process ends
  return *poller;
}

static_assert(unsigned(sys::kIn) == plat::kDescriptorIn && unsigned(sys::kOut) == plat::kDescriptorOut &&
                  unsigned(sys::kErr) == plat::kDescriptorError &&
                  unsigned(sys::kHup) == plat::kDescriptorHangUp &&
                  unsigned(sys::kRdHup) == plat::kDescriptorReadHangUp,
              "an owner's watch reports in the poller's bits");

// Under the table lock: what FD_READ and FD_CLOSE need watched on a
// connected socket.
unsigned ReadCloseMask(const SocketState& s) {
  if ((s.events & FD_READ) && s.read_armed) return sys::kIn | sys::kRdHup;
  if ((s.events & FD_CLOSE) && !(s.events & FD_READ)) return sys::kRdHup;
  return 0;
}

bool ConnectedAndOpen(const SocketState& s) {
  return s.window && s.events != 0 && !s.parked && !s.listening &&
         s.connect == ConnectState::kConnected && !s.close_sent;
}

// Under the table lock: what the poller polls the socket for (0: leave it
// out). Reading is left to an owner that watches its socket itself.
unsigned WatchMask(const SocketState& s) {
  if (!s.window || s.events == 0 || s.parked) return 0;
  if (s.connect == ConnectState::kPending) return sys::kOut;
  if (s.listening) return (s.events & FD_ACCEPT) && s.accept_armed ? unsigned(sys::kIn) : 0u;
  if (!ConnectedAndOpen(s)) return 0;
  unsigned mask = s.owner_watch ? 0 : ReadCloseMask(s);
  if ((s.events & FD_WRITE) && s.write_armed) mask |= sys::kOut;
  return mask;
}

// Under the table lock: what the owner's own wait watches for.
unsigned OwnerMask(const SocketState& s) { return ConnectedAndOpen(s) ? ReadCloseMask(s) : 0; }

void SetOwnerWatchLocked(SocketState& s, unsigned mask) {
  if (!s.owner_watch || s.owner_mask == mask) return;
  s.owner_mask = mask;
  plat::DescriptorObject& watch = *s.owner_watch;
  watch.ChangeState([&] { watch.watch = mask; });  // a sleeping owner polls again
}

void Queue(std::vector<Post>& posts, const SocketState& s, long event, int error) {
  if (s.events & event) posts.push_back({s.window, s.message, s.socket, MarkedSelectReply(s, event, error)});
}

// Under the table lock: turns what poll saw into events.
void Handle(SocketState& s, unsigned got, std::vector<Post>& posts) {
  if (s.connect == ConnectState::kPending) {
    int error = 0;
    sys::PendingError(s.fd, &error);
    if (error == 0) {
      NoteConnectedLocked(s);
      Queue(posts, s, FD_CONNECT, 0);
      s.read_armed = true;
      s.write_armed = true;  // FD_WRITE follows on the next round
    } else {
      s.connect = ConnectState::kFailed;
      s.connect_error = error;
      s.close_sent = true;
      if (s.events & FD_CONNECT) {
        Queue(posts, s, FD_CONNECT, error);
      } else {
        Queue(posts, s, FD_CLOSE, error);
      }
    }
    return;
  }
  bool acted = false;
  if (s.listening) {
    if (got & sys::kIn) {
      Queue(posts, s, FD_ACCEPT, 0);
      s.accept_armed = false;
      acted = true;
    }
  } else if (got & (sys::kIn | sys::kRdHup | sys::kHup | sys::kErr)) {
    // Readable with no end in sight: data waits (at worst a recv took it
    // since, and the FD_READ finds nothing, as Windows allows).
    int available = 1;
    if (got & (sys::kRdHup | sys::kHup | sys::kErr)) sys::BytesAvailable(s.fd, &available);
    int error = 0;
    if (got & sys::kErr) sys::PendingError(s.fd, &error);
    if (error == WSAECONNRESET || error == WSAECONNABORTED) {
      Queue(posts, s, FD_CLOSE, error);  // a reset loses what was unread
      s.close_sent = true;
      acted = true;
    } else if (available > 0 && (s.events & FD_READ)) {
      if (s.read_armed) {
        Queue(posts, s, FD_READ, 0);
        s.read_armed = false;
        acted = true;
      }
    } else if ((got & (sys::kRdHup | sys::kHup)) && (available == 0 || !(s.events & FD_READ))) {
      // The end of the stream, after every byte was read. Readable with
      // nothing waiting and no hang-up only means the owner's recv took the
      // bytes after poll saw them: nothing to report.
      Queue(posts, s, FD_CLOSE, error);
      s.close_sent = true;
      s.read_armed = false;
      acted = true;
    }
  }
  if (!s.close_sent && (got & sys::kOut) && s.write_armed && (s.events & FD_WRITE)) {
    Queue(posts, s, FD_WRITE, 0);
    s.write_armed = false;
    acted = true;
  }
  if (s.close_sent) s.write_armed = false;
  // A hang-up reported again and again that nobody can act on yet waits for
  // the owner's next recv or send.
  if (!acted && (got & (sys::kHup | sys::kErr))) s.parked = true;
}

// Posted outside the table lock; a window that is gone simply misses them.
void Deliver(const std::vector<Post>& posts) {
  for (const Post& post : posts) {
    PostMessage(post.window, post.message, WPARAM(post.socket), post.reply);
  }
}

// Under the table lock, for a socket whose owner watches it for reading and
// closing: the poller only reports that it can be written. A hang-up or an
// error counts as writable, so a blocked send tries again and learns of it.
void HandleWrite(SocketState& s, unsigned got, std::vector<Post>& posts) {
  if (!(got & (sys::kOut | sys::kHup | sys::kErr)) || !s.write_armed) return;
  Queue(posts, s, FD_WRITE, 0);
  s.write_armed = false;
}

void PollerMain() {
  Poller& poller = ThePoller();
  std::vector<sys::PollItem> items;
  std::vector<std::pair<SOCKET, uint64_t>> watched;
  std::vector<Post> posts;
  for (;;) {
    items.clear();
    watched.clear();
    sys::PollItem wake_item;
    wake_item.fd = poller.wake[0];
    wake_item.events = sys::kIn;
    items.push_back(wake_item);
    {
      std::lock_guard<std::mutex> lock(Sockets().mutex);
      for (auto& [socket, state] : Sockets().sockets) {
        unsigned mask = WatchMask(*state);
        state->polled_mask = mask;
        if (!mask) continue;
        sys::PollItem item;
        item.fd = state->fd;
        item.events = mask;
        items.push_back(item);
        watched.emplace_back(socket, state->serial);
      }
    }
    if (sys::Poll(items.data(), items.size(), -1) < 0) continue;
    if (items[0].revents) sys::DrainPipe(poller.wake[0]);
    posts.clear();
    {
      std::lock_guard<std::mutex> lock(Sockets().mutex);
      for (size_t i = 1; i < items.size(); ++i) {
        if (!items[i].revents) continue;
        auto it = Sockets().sockets.find(watched[i - 1].first);
        if (it == Sockets().sockets.end() || it->second->serial != watched[i - 1].second) continue;
        SocketState& state = *it->second;
        if (state.owner_watch && state.connect == ConnectState::kConnected) {
          HandleWrite(state, items[i].revents, posts);
        } else {
          Handle(state, items[i].revents, posts);
          SetOwnerWatchLocked(state, OwnerMask(state));  // a finished connect arms reading
        }
      }
    }
    Deliver(posts);
  }
}

}  // namespace

namespace net::detail {

void WakePoller() {
  Poller& poller = ThePoller();
  if (poller.wake[1] >= 0) sys::WakePipe(poller.wake[1]);
}

void ArmingChangedLocked(SocketState& state) {
  SetOwnerWatchLocked(state, OwnerMask(state));
  if (WatchMask(state) != state.polled_mask) WakePoller();
}

void ReleaseOwnerWatchLocked(SocketState& state) {
  if (!state.owner_watch) return;
  plat::DescriptorObject& watch = *state.owner_watch;
  watch.ChangeState([&] { watch.watch = 0; });  // its descriptor is about to close
  watch.ready = 0;
  plat::RemoveHandle(state.owner_watch_handle);
  state.owner_watch.reset();
  state.owner_watch_handle = nullptr;
  state.owner_mask = 0;
}

}  // namespace net::detail

int WSAAsyncSelect(SOCKET s, HWND window, UINT message, long events) {
  std::lock_guard<std::mutex> lock(Sockets().mutex);
  SocketState* state = FindLocked(s);
  if (!state) return SOCKET_ERROR;
  if (events != 0 && !IsWindow(window)) {
    SetLastError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  Poller& poller = ThePoller();
  if (!poller.started) {
    if (!sys::MakeWakePipe(poller.wake)) {
      SetLastError(WSAENOBUFS);
      return SOCKET_ERROR;
    }
    std::thread(PollerMain).detach();
    poller.started = true;
  }
  if (events == 0 || !window) {
    state->window = nullptr;
    state->events = 0;
    WakePoller();
    return 0;
  }
  if (!state->nonblocking) {
    if (sys::SetNonBlocking(state->fd, true) < 0) return SOCKET_ERROR;
    state->nonblocking = true;
  }
  if (state->connect == ConnectState::kNone && sys::PeerName(state->fd, nullptr, nullptr) == 0) {
    NoteConnectedLocked(*state);  // connected before this layer saw it
  }
  // What already holds is reported at once, as on Windows.
  state->window = window;
  state->message = message;
  state->events = events;
  state->read_armed = true;
  state->write_armed = true;
  state->accept_armed = true;
  state->close_sent = state->connect == ConnectState::kFailed;
  state->parked = false;
  SetOwnerWatchLocked(*state, OwnerMask(*state));
  WakePoller();
  return 0;
}

DWORD MsgWaitForSocket(SOCKET s, DWORD milliseconds) {
  std::shared_ptr<plat::DescriptorObject> watch;
  HANDLE handle;
  uint64_t serial;
  {
    std::lock_guard<std::mutex> lock(Sockets().mutex);
    SocketState* state = FindLocked(s);
    if (!state) return WAIT_FAILED;
    if (!state->owner_watch) {
      state->owner_watch = std::make_shared<plat::DescriptorObject>(state->fd);
      state->owner_watch_handle = plat::InsertHandle(state->owner_watch);
    }
    ArmingChangedLocked(*state);  // the first call takes reading from the poller
    watch = state->owner_watch;
    handle = state->owner_watch_handle;
    serial = state->serial;
  }
  DWORD result = MsgWaitForMultipleObjectsEx(1, &handle, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (result != WAIT_OBJECT_0) return result;
  unsigned got = watch->ready.exchange(0);
  std::vector<Post> posts;
  {
    // The watch keeps its mask while the owner is busy: nobody polls it, and
    // the owner's recv usually arms what it holds again. The next wait sets
    // it from the arming then.
    std::lock_guard<std::mutex> lock(Sockets().mutex);
    auto it = Sockets().sockets.find(s);
    if (it != Sockets().sockets.end() && it->second->serial == serial && it->second->owner_watch == watch) {
      Handle(*it->second, got, posts);
    }
  }
  Deliver(posts);
  return WAIT_OBJECT_0;
}
