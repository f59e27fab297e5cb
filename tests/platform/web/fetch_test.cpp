/*
 * Checks Fetch and the CInternetSession wrapper against a loopback HTTP server and a temporary
 * folder. Each test registers routes, builds a request with Get, changes the fields under test and
 * then reads the result's ok, error and body. Where the sent bytes or the arrival of a request
 * matter, the test asks the server what it saw. Fetch reports failure in its result, while the
 * session's OpenURL throws.
 */
#include "platform/web/fetch.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/temp_folder.h"
#include "platform/web/internet_session.h"
#include "support/loopback_http_server.h"

namespace {

using web::Fetch;
using web::FetchRequest;

// Fills in only the address and a 10 second time-out, so a test sets just the fields it is about.
FetchRequest Get(const std::string& url) {
  FetchRequest request;
  request.url = url;
  request.timeout_ms = 10000;
  return request;
}

TEST(Fetch, GetsAPageAndPostsBodyAndHeadersByteForByte) {
  LoopbackHttpServer server;
  server.Serve("/page", LoopbackHttpServer::Route::Page("text/html; charset=gbk", "<p>\xC4\xE3\xBA\xC3</p>"));
  auto page = Fetch(Get(server.Url("/page")));
  ASSERT_TRUE(page.ok) << page.error;
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html; charset=gbk");
  EXPECT_EQ(std::string(page.body.begin(), page.body.end()), "<p>\xC4\xE3\xBA\xC3</p>");

  FetchRequest post = Get(server.Url("/page"));
  post.method = "POST";
  post.headers = {"Content-Type: application/x-www-form-urlencoded", "X-Table: 7"};
  // The length is given because building from the pointer alone would stop at the zero byte, after
  // six bytes.
  const std::string body("a=1&b=\x00\xFF\x80&c=%20", 12);
  post.body.assign(body.begin(), body.end());
  ASSERT_TRUE(Fetch(post).ok);
  auto seen = server.Requests();
  // Entry 0 is the earlier GET and entry 1 the POST; the assertion ends the test before a missing
  // entry is indexed.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, body);
  EXPECT_EQ(seen[1].headers["x-table"], "7");
  EXPECT_EQ(seen[1].headers["content-type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[1].headers["content-length"], "12");
}

TEST(Fetch, TimeOutsAndSizeCapsEndTransfers) {
  LoopbackHttpServer server;
  server.Serve("/hang", LoopbackHttpServer::Route::Hang());
  server.Serve("/endless", LoopbackHttpServer::Route::Endless());
  server.Serve("/big", LoopbackHttpServer::Route::Page("text/plain", std::string(5000, 'b')));

  FetchRequest hang = Get(server.Url("/hang"));
  hang.timeout_ms = 300;
  auto hung = Fetch(hang);
  EXPECT_FALSE(hung.ok);
  // Shows the request did reach the server, so the failure came from waiting for the answer and
  // not from connecting.
  EXPECT_TRUE(server.WaitForRequests(1));

  FetchRequest endless = Get(server.Url("/endless"));
  endless.max_bytes = 100000;
  auto flood = Fetch(endless);
  EXPECT_FALSE(flood.ok);
  EXPECT_NE(flood.error.find("larger than 100000"), std::string::npos) << flood.error;
  // Bytes that arrived before the cap was passed are not handed over.
  EXPECT_TRUE(flood.body.empty());

  FetchRequest big = Get(server.Url("/big"));
  big.max_bytes = 4999;  // the declared length alone is too much
  EXPECT_FALSE(Fetch(big).ok);
  // The cap is inclusive: a 5000-byte body passes at 5000 and fails at 4999.
  big.max_bytes = 5000;
  EXPECT_TRUE(Fetch(big).ok);
}

// A host that sends a byte every 200 ms is cut off by the speed floor
// long before the whole-transfer time-out; one whose body is refused as it
// arrives is cut off at once.
TEST(Fetch, SlowHostsAndRefusedBodiesEndTransfersEarly) {
  LoopbackHttpServer server;
  // One byte per 200 ms is 5 bytes a second against a floor of 64. All 200 bytes would take 40
  // seconds, within the 60 second time-out, so only the floor can end this transfer.
  server.Serve("/slow", LoopbackHttpServer::Route::Trickle("text/plain", std::string(200, 's'), 200));
  server.Serve("/endless", LoopbackHttpServer::Route::Endless());
  FetchRequest slow = Get(server.Url("/slow"));
  slow.timeout_ms = 60000;
  slow.low_speed_bytes = 64;
  slow.low_speed_seconds = 1;
  auto cut = Fetch(slow);
  EXPECT_FALSE(cut.ok);
  EXPECT_NE(cut.error.find("too slow"), std::string::npos) << cut.error;

  FetchRequest refused = Get(server.Url("/endless"));
  size_t seen = 0;
  refused.accept = [&seen](std::span<const uint8_t> body, std::string* reason) {
    // Overwritten on each call, not summed, so it ends as the size given to the last call.
    seen = body.size();
    *reason = "no x wanted";
    // The empty check comes first because body[0] must not be read from an empty span.
    return body.empty() || body[0] != 'x';
  };
  auto ended = Fetch(refused);
  EXPECT_FALSE(ended.ok);
  EXPECT_EQ(ended.error, "no x wanted");
  EXPECT_TRUE(ended.body.empty());
  EXPECT_LE(seen, size_t(1) << 20);  // of the 64 MiB the host would send
}

TEST(Fetch, FileAddressesAndRefusals) {
  TempFolder folder;
  folder.Write("notice.txt", "<notify>hello");
  auto file = Fetch(Get("file://" + folder.path() + "/notice.txt"));
  ASSERT_TRUE(file.ok) << file.error;
  EXPECT_EQ(std::string(file.body.begin(), file.body.end()), "<notify>hello");

  LoopbackHttpServer server;
  // The direct fetch above proved the file readable, so a failure here comes from the redirect and
  // not from a missing file.
  server.Serve("/to-file", LoopbackHttpServer::Route::Page("text/html", "", 302, {"Location: file://" + folder.path() + "/notice.txt"}));
  EXPECT_FALSE(Fetch(Get(server.Url("/to-file"))).ok);  // a page may not lead to local files

  FetchRequest smuggle = Get(server.Url("/x"));
  // Sent as it stands, the line break inside this one entry would become a second header.
  smuggle.headers = {"X-A: 1\r\nX-B: 2"};
  EXPECT_FALSE(Fetch(smuggle).ok);
  EXPECT_FALSE(Fetch(Get("ftp://127.0.0.1/")).ok);
  EXPECT_FALSE(Fetch(Get("gopher://127.0.0.1/")).ok);
}

TEST(InternetSession, ReadsTheNoticeInPiecesAndThrowsOnFailure) {
  LoopbackHttpServer server;
  std::string notice = "<notify>" + std::string(3000, 'n');
  server.Serve("/notify/game/21.txt", LoopbackHttpServer::Route::Page("text/plain", notice));
  CInternetSession session(nullptr, 1, INTERNET_OPEN_TYPE_PRECONFIG);
  std::unique_ptr<CInternetFile> file(session.OpenURL(server.Url("/notify/game/21.txt").c_str(), 1,
                                                      INTERNET_FLAG_TRANSFER_BINARY));
  std::string read;
  char piece[1023];
  // The notice is 3008 bytes, so a 1023-byte buffer needs at least three reads; a count of zero
  // ends the loop. Only n bytes are appended, since a read may leave the rest of the buffer stale.
  for (UINT n; (n = file->Read(piece, sizeof piece)) > 0;) read.append(piece, n);
  EXPECT_EQ(read, notice);

  bool thrown = false;
  try {
    // The delete matters only if nothing is thrown: it frees the returned file, and the test then
    // fails on the flag.
    delete session.OpenURL(server.Url("/missing").c_str());
  } catch (CInternetException* e) {
    thrown = true;
    // The exception is caught by pointer, so the handler must release it.
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}

}  // namespace
