// What the two sides of the window link share below the records: the
// endpoint names, descriptors and the framed, deadline-bounded socket
// I/O. Internal to platform/core's window link.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/window_link.h"
#include "platform/core/wintypes.h"

namespace plat::window_link::io {

// The largest record either side reads: a reply with a full payload and a
// full list of windows.
constexpr size_t kMaxFrame = kMaxPayload + 4 * size_t(kMaxListed) + 2 * kMaxText + 256;
// A request's record: its fixed fields and at most kMaxPayload bytes.
constexpr size_t kRequestHeadBytes = 52;
constexpr size_t kMaxRequestRecord = kRequestHeadBytes + kMaxPayload;
constexpr size_t kFrameHeadBytes = 4;

// "mj-windows/<uid>/"
std::string Prefix();
// The abstract socket name of the endpoint of the process holding `block`.
std::string BlockName(uint32_t block);
socklen_t AbstractAddress(const std::string& name, sockaddr_un* address);

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// ~0: no deadline.
constexpr ULONGLONG kNoDeadline = ~0ull;
ULONGLONG DeadlineAfter(uint32_t timeout_ms);
// Milliseconds left before `deadline` for poll (-1: no deadline).
int PollBudget(ULONGLONG deadline);

// kUnread: the peer hung up without reading what was sent to it (it made
// way for others before it read a byte of the call, or dropped it whole).
enum class IoResult { kDone, kTimedOut, kBroken, kUnread };

IoResult WriteAll(int fd, std::span<const uint8_t> bytes, ULONGLONG deadline);
IoResult ReadFrame(int fd, std::vector<uint8_t>* record, ULONGLONG deadline);
// The record behind its 32-bit little-endian length.
std::vector<uint8_t> Framed(std::span<const uint8_t> record);

}  // namespace plat::window_link::io
