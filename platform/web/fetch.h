// Fetching pages and files over libcurl: http, https and file addresses,
// GET or POST with the caller's headers and body. Every fetch is bounded:
// a connect time-out, a whole-transfer time-out, a floor on the speed (a
// host that trickles is cut off) and a size cap on the body (a larger body
// is an error, not a silent cut). Redirects are followed over http and
// https only, at most kMaxRedirects times. A fetch asks its caller whether
// to go on at least every kCancelCheckMs, so that it can be stopped at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace web {

constexpr int kMaxRedirects = 5;
constexpr uint32_t kCancelCheckMs = 100;

struct FetchRequest {
  std::string url;
  std::string method = "GET";       // "GET" or "POST"
  std::vector<std::string> headers;  // "Name: value" lines
  std::vector<uint8_t> body;         // POST only
  uint32_t connect_timeout_ms = 10000;
  uint32_t timeout_ms = 30000;
  // Slower than this many bytes a second for that many seconds ends it.
  uint32_t low_speed_bytes = 64;
  uint32_t low_speed_seconds = 5;
  size_t max_bytes = 4u << 20;
  // Asked at least every kCancelCheckMs while the transfer runs (from the
  // fetching thread); true ends it with an error.
  std::function<bool()> cancelled;
  // Asked with the body so far each time more of it arrives: false ends
  // the transfer, refused, with the reason it leaves in its argument.
  std::function<bool(std::span<const uint8_t> body, std::string* reason)> accept;
};

struct FetchResult {
  bool ok = false;        // the transfer completed (any HTTP status)
  bool over_size = false;  // the body was larger than max_bytes
  long status = 0;        // HTTP status; 0 for file addresses
  std::string error;      // why not ok
  std::string final_url;  // after redirects
  std::string content_type;
  std::vector<uint8_t> body;
};

FetchResult Fetch(const FetchRequest& request);

}  // namespace web
