/*
 * Moves length-prefixed records over local stream sockets and builds the addresses at which the
 * two sides meet. A relative timeout is turned into an absolute deadline once, and each later wait
 * gets only what is left of it. The read and write loops try the socket first and poll only when
 * it cannot go on, so bytes that are ready still move after the deadline.
 */
#include "platform/core/window_link_io.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/le_bytes.h"
#include "platform/core/time.h"

namespace plat::window_link::io {

std::string Prefix() { return "mj-windows/" + std::to_string(getuid()) + "/"; }

std::string BlockName(uint32_t block) { return Prefix() + "block/" + std::to_string(block); }

socklen_t AbstractAddress(const std::string& name, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // A name too long for sun_path is cut, so two that differ only past the cut would share one
  // address.
  size_t size = std::min(name.size(), sizeof address->sun_path - 1);
  std::memcpy(address->sun_path + 1, name.data(), size);  // sun_path[0] = 0: abstract
  // In an abstract name every byte within the length counts, zeros too, so the length must end
  // with the name and not with the structure.
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size);
}

ULONGLONG DeadlineAfter(uint32_t timeout_ms) {
  return timeout_ms == kInfinite ? kNoDeadline : GetTickCount64() + timeout_ms;
}

int PollBudget(ULONGLONG deadline) {
  if (deadline == kNoDeadline) return -1;
  ULONGLONG now = GetTickCount64();
  // With a deadline of 5000, 800 is left at 4200 and 0 from 5000 on; the cap keeps the value
  // within int.
  return now >= deadline ? 0 : int(std::min<ULONGLONG>(deadline - now, 1u << 30));
}

namespace {

IoResult WaitFor(int fd, short events, ULONGLONG deadline) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = poll(&p, 1, PollBudget(deadline));
    // An error or a hang-up ends the wait too; the caller's next recv or send then tells which.
    if (n > 0) return IoResult::kDone;
    if (n == 0) return IoResult::kTimedOut;
    if (errno != EINTR) return IoResult::kBroken;
  }
}

// A local peer that hangs up with bytes of ours unread resets the stream.
bool Unread(int error) { return error == ECONNRESET || error == EPIPE; }

IoResult ReadAll(int fd, uint8_t* out, size_t size, ULONGLONG deadline) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = recv(fd, out + done, size - done, MSG_DONTWAIT);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (IoResult r = WaitFor(fd, POLLIN, deadline); r != IoResult::kDone) return r;
    } else {
      // A clean close gives n == 0 with a stale errno, hence the test of n before errno.
      return n < 0 && Unread(errno) ? IoResult::kUnread : IoResult::kBroken;  // closed or failed
    }
  }
  return IoResult::kDone;
}

}  // namespace

IoResult WriteAll(int fd, std::span<const uint8_t> bytes, ULONGLONG deadline) {
  size_t done = 0;
  while (done < bytes.size()) {
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which by default ends
    // the process.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (IoResult r = WaitFor(fd, POLLOUT, deadline); r != IoResult::kDone) return r;
    } else {
      return n < 0 && Unread(errno) ? IoResult::kUnread : IoResult::kBroken;
    }
  }
  return IoResult::kDone;
}

IoResult ReadFrame(int fd, std::vector<uint8_t>* record, ULONGLONG deadline) {
  uint8_t head[kFrameHeadBytes];
  if (IoResult r = ReadAll(fd, head, sizeof head, deadline); r != IoResult::kDone) return r;
  uint32_t size = LoadLe32(head);
  if (size > kMaxFrame) return IoResult::kBroken;
  record->resize(size);
  const IoResult r = ReadAll(fd, record->data(), size, deadline);
  return r == IoResult::kUnread ? IoResult::kBroken : r;  // part of an answer came: it was read
}

std::vector<uint8_t> Framed(std::span<const uint8_t> record) {
  // A record of 5 bytes gives a frame of 9: 05 00 00 00, then the record.
  std::vector<uint8_t> frame(kFrameHeadBytes + record.size());
  StoreLe32(frame.data(), uint32_t(record.size()));
  std::copy(record.begin(), record.end(), frame.begin() + kFrameHeadBytes);
  return frame;
}

}  // namespace plat::window_link::io
