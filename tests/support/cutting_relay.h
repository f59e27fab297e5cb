// A hostile server for the client's tests: a loopback relay in front of the
// stand-in server that passes everything both ways until told to cut; then
// it passes the first bytes of the server's next frame (the frame's length
// word and part of its head) and hangs up on both sides, as a server that
// dies in the middle of a frame does. Everything stays on this machine.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/core/le_bytes.h"

namespace testsupport {

class CuttingRelay {
 public:
  // Bytes of the cut frame that still reach the client.
  static constexpr size_t kCutAfter = 10;

  explicit CuttingRelay(uint16_t server_port) : server_port_(server_port) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Address(0);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~CuttingRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  CuttingRelay(const CuttingRelay&) = delete;
  CuttingRelay& operator=(const CuttingRelay&) = delete;

  uint16_t port() const { return port_; }
  // The next frame the server sends is the one cut.
  void Cut() { cut_ = true; }
  // Whether the relay has cut (and hung up).
  bool HasCut() const { return done_; }

 private:
  static constexpr int kTurnMs = 20;  // how often the relay looks at `stop_`

  static sockaddr_in Address(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  static bool SendAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
      const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes += n;
      size -= size_t(n);
    }
    return true;
  }

  // Passes the server's bytes on, keeping count of where its frames end.
  // False once it has cut.
  bool FromServer(int client, const uint8_t* bytes, size_t size) {
    size_t passed = 0;
    while (passed < size) {
      if (frame_left_ == 0 && head_have_ < 4) {
        if (head_have_ == 0 && cut_) {
          SendAll(client, bytes, passed + std::min(kCutAfter, size - passed));
          return false;
        }
        head_[head_have_++] = bytes[passed++];
        if (head_have_ == 4) {
          frame_left_ = LoadLe32(head_);
          head_have_ = frame_left_ == 0 ? 0 : 4;
        }
        continue;
      }
      const size_t take = std::min<size_t>(frame_left_, size - passed);
      passed += take;
      frame_left_ -= uint32_t(take);
      if (frame_left_ == 0) head_have_ = 0;
    }
    return SendAll(client, bytes, size);
  }

  void Run() {
    pollfd accepting{listener_, POLLIN, 0};
    while (!stop_ && poll(&accepting, 1, kTurnMs) <= 0) {
    }
    if (stop_) return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Address(server_port_);
    if (client >= 0 && connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      uint8_t chunk[8192];
      bool open = true;
      while (open && !stop_) {
        if (poll(ends, 2, kTurnMs) <= 0) continue;
        if (ends[0].revents) {
          const ssize_t n = recv(client, chunk, sizeof chunk, 0);
          open = n > 0 && SendAll(server, chunk, size_t(n));
        }
        if (open && ends[1].revents) {
          const ssize_t n = recv(server, chunk, sizeof chunk, 0);
          open = n > 0 && FromServer(client, chunk, size_t(n));
        }
      }
      done_ = cut_.load();
    }
    if (client >= 0) close(client);
    close(server);
  }

  uint16_t server_port_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> cut_{false};
  std::atomic<bool> done_{false};
  uint8_t head_[4] = {};
  size_t head_have_ = 0;
  uint32_t frame_left_ = 0;
  std::thread thread_;
};

}  // namespace testsupport
