// The loopback web server the notice tests fetch from, behind a narrow
// interface: its header cannot meet the socket layer's names in one file.
#pragma once

#include <memory>
#include <string>
#include <vector>

class NoticeServer {
 public:
  NoticeServer();
  ~NoticeServer();
  // Serves `body` at `path`, replacing what was there.
  void Serve(const std::string& path, const std::string& body);
  // Reads the request for `path` and never answers it.
  void Hang(const std::string& path);
  // True once `count` requests came, or the client hung up on `count`
  // unanswered ones; false after `ms`.
  bool WaitForRequests(size_t count, int ms) const;
  bool WaitForHangUps(size_t count, int ms) const;
  int port() const;
  std::vector<std::string> Targets() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
