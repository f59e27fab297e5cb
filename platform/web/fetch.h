// Fetching pages and files over libcurl: http, https and file addresses,
// GET or POST with the caller's headers and body. Every fetch is bounded:
// a connect time-out, a whole-transfer time-out and a size cap on the body
// (a larger body is an error, not a silent cut). Redirects are followed
// over http and https only, at most kMaxRedirects times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace web {

constexpr int kMaxRedirects = 5;

struct FetchRequest {
  std::string url;
  std::string method = "GET";       // "GET" or "POST"
  std::vector<std::string> headers;  // "Name: value" lines
  std::vector<uint8_t> body;         // POST only
  uint32_t connect_timeout_ms = 10000;
  uint32_t timeout_ms = 30000;
  size_t max_bytes = 4u << 20;
  // Asked now and then while the transfer runs (at least once a second,
  // from the fetching thread); true ends it with an error.
  std::function<bool()> cancelled;
};

struct FetchResult {
  bool ok = false;        // the transfer completed (any HTTP status)
  long status = 0;        // HTTP status; 0 for file addresses
  std::string error;      // why not ok
  std::string final_url;  // after redirects
  std::string content_type;
  std::vector<uint8_t> body;
};

FetchResult Fetch(const FetchRequest& request);

}  // namespace web
