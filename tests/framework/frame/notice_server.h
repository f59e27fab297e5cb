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
  int port() const;
  std::vector<std::string> Targets() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
