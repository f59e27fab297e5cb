/*
 * Forwards each call to a loopback HTTP server held in Impl, so that server's header is included
 * only here. Pages go out as plain text.
 */
#include "framework/frame/notice_server.h"

#include "support/loopback_http_server.h"

struct NoticeServer::Impl {
  LoopbackHttpServer web;
};

NoticeServer::NoticeServer() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
NoticeServer::~NoticeServer() = default;

void NoticeServer::Serve(const std::string& path, const std::string& body) {
  impl_->web.Serve(path, LoopbackHttpServer::Route::Page("text/plain", body));
}

void NoticeServer::Hang(const std::string& path) { impl_->web.Serve(path, LoopbackHttpServer::Route::Hang()); }

bool NoticeServer::WaitForRequests(size_t count, int ms) const { return impl_->web.WaitForRequests(count, ms); }

bool NoticeServer::WaitForHangUps(size_t count, int ms) const { return impl_->web.WaitForHangUps(count, ms); }

int NoticeServer::port() const { return impl_->web.port(); }

// Keeps repeated requests, in the order the server lists them.
std::vector<std::string> NoticeServer::Targets() const {
  std::vector<std::string> out;
  for (const auto& r : impl_->web.Requests()) out.push_back(r.target);
  return out;
}
