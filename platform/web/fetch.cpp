/*
 * Runs one transfer through libcurl and gathers the body in memory, holding the calling thread
 * until it ends. Fetch sets up an easy handle from the request, and Perform drives it on a multi
 * handle so that cancellation can be asked about between waits. Meanwhile libcurl passes each
 * piece to Write, which shares a Sink with Fetch: what Write notes there when it stops a transfer
 * tells Fetch the reason.
 */
#include "platform/web/fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace web {
namespace {

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::vector<uint8_t>* body;
  size_t cap;
  const FetchRequest* request;
  bool over_cap = false;
  std::string refused;  // why `accept` ended it
};

size_t Write(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t bytes = size * count;
  if (sink->body->size() + bytes > sink->cap) {
    sink->over_cap = true;
    return 0;  // aborts the transfer
  }
  sink->body->insert(sink->body->end(), data, data + bytes);
  // `accept` sees the whole body so far, not just the new piece, and is asked again after each
  // piece.
  if (sink->request->accept && !sink->request->accept(*sink->body, &sink->refused)) {
    // Fetch recognises a refusal by this text not being empty, so a reason must be there even when
    // `accept` gave none.
    if (sink->refused.empty()) sink->refused = "refused";
    return 0;
  }
  return bytes;
}

using MultiHandle = std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)>;

// Runs the transfer, asking `cancelled` between waits of at most
// kCancelCheckMs. False when it was cancelled; else `code` is its outcome.
bool Perform(CURL* easy, const FetchRequest& request, CURLcode* code) {
  MultiHandle multi(curl_multi_init(), &curl_multi_cleanup);
  if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
    *code = CURLE_OUT_OF_MEMORY;
    return true;
  }
  bool cancelled = false;
  *code = CURLE_OK;
  for (int running = 1; running;) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      *code = CURLE_RECV_ERROR;
      break;
    }
    // Tested before `cancelled`, so a transfer that has just ended keeps its own outcome.
    if (!running) break;
    if (request.cancelled && request.cancelled()) {
      cancelled = true;
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, int(kCancelCheckMs), nullptr);
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) *code = message->data.result;
  }
  curl_multi_remove_handle(multi.get(), easy);
  return !cancelled;
}

}  // namespace

FetchResult Fetch(const FetchRequest& request) {
  InitCurlOnce();
  FetchResult result;
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    result.error = "cannot start a transfer";
    return result;
  }
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, &curl_slist_free_all);
  for (const std::string& line : request.headers) {
    if (line.find_first_of("\r\n") != std::string::npos) {  // one header may not smuggle another
      result.error = "a header holds a line break";
      return result;
    }
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) {
      result.error = "out of memory";
      return result;
    }
    // Appending to a list that has entries returns the same head. Without the release, reset would
    // free the very list it is about to keep.
    headers.release();
    headers.reset(grown);
  }
  Sink sink{&result.body, request.max_bytes, &request, false, {}};
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A file URL may be asked for directly, but a redirect cannot lead to one.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, long(kMaxRedirects));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.connect_timeout_ms));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.timeout_ms));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, long(request.low_speed_bytes));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(request.low_speed_seconds));
  // This can stop a transfer early from its announced length. Write still counts, since a length
  // may be missing or describe the compressed size; with a cap of 100 and 90 bytes held, 10 more
  // pass and 11 do not.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.max_bytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0)");
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // what libcurl can decode
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (request.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // An empty vector may give a null pointer, which would make libcurl ask its read callback for
    // the body instead.
    static const char kNoBody[] = "";
    curl_easy_setopt(c, CURLOPT_POSTFIELDS,
                     request.body.empty() ? kNoBody : reinterpret_cast<const char*>(request.body.data()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
  } else if (request.method != "GET") {
    result.error = "unsupported method " + request.method;
    return result;
  }
  CURLcode code = CURLE_OK;
  const bool finished = Perform(c, request, &code);
  char* final_url = nullptr;
  curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &final_url);
  if (final_url) result.final_url = final_url;
  char* type = nullptr;
  curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type);
  if (type) result.content_type = type;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
  // The sink is examined before `code`, because a stop by Write reaches libcurl's result only as a
  // general write error.
  if (!sink.refused.empty()) {
    result.error = sink.refused;
    result.body.clear();
    return result;
  }
  if (sink.over_cap || code == CURLE_FILESIZE_EXCEEDED) {
    result.error = "larger than " + std::to_string(request.max_bytes) + " bytes";
    result.over_size = true;
    result.body.clear();
    return result;
  }
  if (!finished) {
    result.error = "cancelled";
    result.body.clear();
    return result;
  }
  if (code != CURLE_OK) {
    result.error = error[0] ? error : curl_easy_strerror(code);
    result.body.clear();
    return result;
  }
  // An HTTP error such as 404 also ends here, as libcurl counts it a completed transfer; callers
  // must look at `status`.
  result.ok = true;
  return result;
}

}  // namespace web
