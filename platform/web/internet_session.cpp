/*
 * Fetches a web address in one go and serves its body from memory. OpenURL builds the request from
 * its arguments and the session's agent, limits and cancel hook, then throws or returns a
 * CInternetFile. Read moves a cursor through that body.
 */
#include "platform/web/internet_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/web/fetch.h"

// With 10 bytes left, a call for 64 copies 10 and the next returns 0, which marks the end.
UINT CInternetFile::Read(void* buffer, UINT count) {
  size_t n = std::min<size_t>(count, body_.size() - at_);
  if (n) std::memcpy(buffer, body_.data() + at_, n);
  at_ += n;
  return UINT(n);
}

CInternetSession::CInternetSession(LPCSTR agent, DWORD context, DWORD, LPCSTR, LPCSTR, DWORD)
    : agent_(agent ? agent : ""), context_(context) {}

CInternetFile* CInternetSession::OpenURL(LPCSTR url, DWORD context, DWORD, LPCSTR headers, DWORD headers_length) {
  web::FetchRequest request;
  request.url = url ? url : "";
  request.timeout_ms = kTimeoutMs;
  request.max_bytes = kMaxBytes;
  request.cancelled = cancelled_;
  if (!agent_.empty()) request.headers.push_back("User-Agent: " + agent_);
  if (headers) {
    // A zero length means the block ends at its NUL. Blank lines are dropped, so "A: 1\r\n\r\nB:
    // 2" gives two headers.
    std::string block(headers, headers_length ? headers_length : std::strlen(headers));
    size_t start = 0;
    while (start < block.size()) {
      size_t end = block.find("\r\n", start);
      if (end == std::string::npos) end = block.size();
      if (end > start) request.headers.push_back(block.substr(start, end - start));
      start = end + 2;
    }
  }
  web::FetchResult result = web::Fetch(request);
  if (!result.ok || result.status >= 400) {
    std::string reason = result.ok ? "HTTP status " + std::to_string(result.status) : result.error;
    std::fprintf(stderr, "internet: %s: %s\n", request.url.c_str(), reason.c_str());
    throw new CInternetException(context ? context : context_, reason);
  }
  auto* file = new CInternetFile(std::move(result.body));
  file->status_ = DWORD(result.status);
  return file;
}
