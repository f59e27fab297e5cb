// Small proxies for the tests, on 127.0.0.1: each accepts one client, runs
// the server side of a SOCKS4, SOCKS5 or HTTP CONNECT handshake (or refuses,
// or stays silent), then relays bytes between the client and the target.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/winsock.h"
#include "support/loopback.h"

namespace proxy_test {

enum class Kind { kSocks4, kSocks5, kHttp };
enum class Answer { kGrant, kRefuse, kSilent };
// How a SOCKS5 proxy tells its bound address.
enum class Bound { kIpv4, kName, kIpv6 };

struct ProxyOptions {
  Kind kind = Kind::kSocks5;
  Answer answer = Answer::kGrant;
  Bound bound = Bound::kIpv4;
  std::string user = {};      // SOCKS5: required when not empty
  std::string password = {};
  bool byte_by_byte = false;    // replies dribble out one byte at a time
};

class TestProxy {
 public:
  explicit TestProxy(ProxyOptions options);
  ~TestProxy();
  int port() const { return port_; }
  // Every byte the client sent before the relay began.
  std::string handshake() const;
  bool accepted() const { return accepted_; }

 private:
  void Run();
  bool Handshake(SOCKET client, uint32_t& address, uint16_t& port);
  bool ReadExactly(SOCKET s, void* buffer, size_t n);
  bool ReadLineBlock(SOCKET s, std::string& text);
  void Write(SOCKET s, const std::vector<uint8_t>& bytes);
  void Relay(SOCKET client, SOCKET target);

  ProxyOptions options_;
  testsupport::Listener listener_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> accepted_{false};
  mutable std::mutex lock_;
  std::string handshake_;
  std::thread thread_;
};

}  // namespace proxy_test
