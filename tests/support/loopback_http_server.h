// A small HTTP/1.1 server on 127.0.0.1 for tests: it serves fixed routes,
// records every request byte for byte, and can hang, send without end or
// trickle a byte at a time to exercise time-outs, speed floors and size
// caps, or hold its answer until the test releases it. Bounded: one
// connection at a time, heads of at most 64 KiB, bodies of at most 4 MiB,
// an endless body of at most 64 MiB, and every wait ends when the server
// is destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
 public:
  struct Route {
    std::string content_type = "text/html";
    std::string body;
    int status = 200;
    std::vector<std::string> extra_headers;  // "Name: value"
    bool hang = false;     // read the request, never answer
    bool endless = false;  // answer with a body that never ends
    int trickle_ms = 0;    // > 0: send the body one byte at a time, this far apart
    bool held = false;     // answer only once the test calls Release
    // Set: the body of each request to the route, by its number from 0.
    std::function<std::string(size_t)> make_body;

    static Route Page(std::string type, std::string body, int status = 200, std::vector<std::string> extra = {}) {
      Route r;
      r.content_type = std::move(type);
      r.body = std::move(body);
      r.status = status;
      r.extra_headers = std::move(extra);
      return r;
    }
    static Route Hang() {
      Route r;
      r.hang = true;
      return r;
    }
    static Route Endless() {
      Route r;
      r.endless = true;
      return r;
    }
    // As a host that sends one byte every `ms` (the whole body is declared).
    static Route Trickle(std::string type, std::string body, int ms) {
      Route r = Page(std::move(type), std::move(body));
      r.trickle_ms = ms;
      return r;
    }
    // A page of its own for each request: the n-th is make(n).
    static Route Each(std::string type, std::function<std::string(size_t)> make) {
      Route r = Page(std::move(type), {});
      r.make_body = std::move(make);
      return r;
    }
    // This page once Release is called, not before.
    static Route Held(std::string type, std::string body) {
      Route r = Page(std::move(type), std::move(body));
      r.held = true;
      return r;
    }
  };
  struct Request {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
  };

  LoopbackHttpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    if (pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
    if (pipe(release_) != 0) release_[0] = release_[1] = -1;
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackHttpServer() {
    if (write(stop_[1], "x", 1) != 1) {
    }
    thread_.join();
    for (int fd : held_) close(fd);  // the server thread is gone
    close(listener_);
    for (int fd : {stop_[0], stop_[1], release_[0], release_[1]}) close(fd);
  }
  // Held routes answer from now on.
  void Release() {
    if (write(release_[1], "x", 1) != 1) {
    }
  }

  uint16_t port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void Serve(const std::string& path, Route route) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(route);
  }
  std::vector<Request> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // How many of the never-answered connections the client has closed.
  size_t HungUpOnByClient() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t closed = 0;
    for (int fd : held_) {
      char byte;
      if (recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) ++closed;
    }
    return closed;
  }
  // True once the client has closed `count` never-answered connections
  // (false after `ms`).
  bool WaitForHangUps(size_t count, int ms = 10000) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (HungUpOnByClient() >= count) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      std::vector<pollfd> fds;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : held_) fds.push_back({fd, POLLRDHUP, 0});
      }
      poll(fds.data(), fds.size(), int(left.count()));
    }
  }
  // True once `count` requests have arrived (false after `ms`).
  bool WaitForRequests(size_t count, int ms = 10000) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return requests_.size() >= count; });
  }

 private:
  static constexpr size_t kMaxHead = 64 << 10;
  static constexpr size_t kMaxBody = 4 << 20;
  static constexpr size_t kMaxEndless = 64 << 20;

  // Waits for `fd` or the stop pipe; false on stop.
  bool WaitReadable(int fd) {
    pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    while (poll(p, 2, -1) < 0) {
    }
    return !p[1].revents;
  }
  // The wait between two bytes of a trickle: `ms`, unless the client hangs
  // up or the server stops first.
  enum class Paused { kGoOn, kHungUp, kStopped };
  Paused Pause(int fd, int ms) {
    pollfd p[2] = {{fd, POLLRDHUP, 0}, {stop_[0], POLLIN, 0}};
    while (poll(p, 2, ms) < 0) {
    }
    if (p[1].revents) return Paused::kStopped;
    return p[0].revents ? Paused::kHungUp : Paused::kGoOn;
  }

  void Run() {
    for (;;) {
      if (!WaitReadable(listener_)) return;
      int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      if (!Handle(fd)) return;
    }
  }

  // False when the server is stopping.
  bool Handle(int fd) {
    std::string data;
    size_t head_end;
    char chunk[16384];
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      if (data.size() > kMaxHead) return Drop(fd, true);
      if (!WaitReadable(fd)) return Drop(fd);
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0) return Drop(fd, true);
      data.append(chunk, size_t(n));
    }
    Request request;
    std::string head = data.substr(0, head_end);
    size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    if (sp1 == std::string::npos || sp2 <= sp1) return Drop(fd, true);
    request.method = first.substr(0, sp1);
    request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    for (size_t at = line_end; at != std::string::npos && at < head.size();) {
      size_t next = head.find("\r\n", at + 2);
      std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        size_t value = line.find_first_not_of(' ', colon + 1);
        request.headers[name] = value == std::string::npos ? "" : line.substr(value);
      }
      at = next;
    }
    size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
      length = std::min<size_t>(std::stoul(it->second), kMaxBody);
    }
    request.body = data.substr(head_end + 4);
    while (request.body.size() < length) {
      if (!WaitReadable(fd)) return Drop(fd);
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0) break;
      request.body.append(chunk, size_t(n));
    }
    Route route;
    bool found;
    size_t asked_before = 0;  // requests to this route before this one
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const std::string path = request.target.substr(0, request.target.find('?'));
      auto it = routes_.find(path);
      found = it != routes_.end();
      if (found) route = it->second;
      asked_before = size_t(std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) {
        return r.target.substr(0, r.target.find('?')) == path;
      }));
      requests_.push_back(request);
      // Held with the request's arrival, so that a test that has seen the
      // request finds its connection among the held ones at once.
      if (route.hang) held_.push_back(fd);  // answered never; closed when the server ends
    }
    if (route.make_body) route.body = route.make_body(asked_before);
    arrived_.notify_all();
    if (route.hang) return true;
    if (!found) route = Route::Page("text/plain", "not found", 404);
    if (route.held && !WaitReadable(release_[0])) return Drop(fd);
    std::string reply = "HTTP/1.1 " + std::to_string(route.status) + " X\r\nContent-Type: " + route.content_type +
                        "\r\nConnection: close\r\n";
    for (const auto& h : route.extra_headers) reply += h + "\r\n";
    if (!route.endless) reply += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    reply += "\r\n";
    if (!route.endless && !route.trickle_ms) reply += route.body;
    if (!SendAll(fd, reply)) return Drop(fd, true);
    for (size_t at = 0; route.trickle_ms && at < route.body.size(); ++at) {
      const Paused paused = Pause(fd, route.trickle_ms);
      if (paused != Paused::kGoOn) return Drop(fd, paused == Paused::kHungUp);
      if (!SendAll(fd, route.body.substr(at, 1))) break;
    }
    if (route.endless) {
      std::string block(65536, 'x');
      for (size_t sent = 0; sent < kMaxEndless && SendAll(fd, block); sent += block.size()) {
      }
    }
    return Drop(fd, true);
  }

  bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }

  bool Drop(int fd, bool keep_going = false) {
    close(fd);
    return keep_going;
  }

  int listener_ = -1;
  int stop_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::map<std::string, Route> routes_;
  std::vector<Request> requests_;
  std::vector<int> held_;
};
