/*
 * Serves a few small pages over HTTP from a thread of its own, on a loopback port the kernel
 * picks. Start opens the listener, learns the port, makes the stop pipe and sets a default notice
 * before it starts the thread. Run then takes connections one after another, and Handle reads a
 * request head, has Answer choose the reply by path, sends it and logs it. The notice text is
 * shared with other threads and guarded by a mutex. The destructor ends the thread through the
 * stop pipe, which both waiting loops watch.
 */
#include "peers/hall/session/hall_web.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hall {

namespace {

constexpr size_t kMaxFaceBytes = 64 * 1024;
constexpr size_t kMaxLoggedBytes = 200;
// A path number of seven digits counts as no number, which bounds the text that goes into file
// names and pages.
constexpr size_t kMaxNumberDigits = 6;
// A COLORREF holds red in its low byte, so 0x0000C0 is red 192; the notice markup carries it in
// decimal.
constexpr uint32_t kTitleColour = 0x0000C0;  // COLORREF: dark red
constexpr uint32_t kLinkColour = 0xC00000;   // COLORREF: blue

// The empty text is refused, so NumberBetween can use an empty result to mean "no match".
bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= kMaxNumberDigits &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// The path of a request target: no query, runs of '/' as one.
std::string PathOf(const std::string& target) {
  // For example "//face//3.bmp?x=1" becomes "/face/3.bmp". The result is compared with fixed
  // paths, so doubled slashes must be folded first.
  std::string path;
  for (char c : target.substr(0, target.find_first_of("?#"))) {
    if (c == '/' && !path.empty() && path.back() == '/') continue;
    path.push_back(c);
  }
  return path;
}

// `path` is prefix + number + suffix; the number, or empty.
std::string NumberBetween(const std::string& path, const std::string& prefix, const std::string& suffix) {
  // The length test comes first: it keeps the suffix position from wrapping below zero and the
  // prefix and suffix from overlapping. "/face/.bmp" has 6 + 4 characters and nothing between, so
  // it is refused here.
  if (path.size() <= prefix.size() + suffix.size() || path.compare(0, prefix.size(), prefix) != 0 ||
      path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return {};
  }
  // With digits only, no dot or slash from a request can become part of the face file's name in
  // Answer.
  std::string number = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  return AllDigits(number) ? number : std::string();
}

bool SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  // send may take only part of the bytes, so the loop goes on from where it stopped.
  while (done < bytes.size()) {
    // Without MSG_NOSIGNAL, a client that has hung up would raise SIGPIPE, whose default action
    // ends the process.
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The monotonic clock keeps a request's deadline unmoved when the wall clock is set.
int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

const char* StatusText(int status) { return status == 200 ? "OK" : status == 405 ? "Method Not Allowed" : "Not Found"; }

}  // namespace

HallWeb::HallWeb(int32_t game_id, std::string face_folder, Logger log)
    : game_id_(game_id), face_folder_(std::move(face_folder)), log_(std::move(log)) {}

HallWeb::~HallWeb() {
  // The thread is joinable only after a Start that got to its end. The byte is never read, so the
  // pipe stays readable: it ends Handle's wait first and then Run's.
  if (thread_.joinable()) {
    if (write(stop_[1], "x", 1) != 1) {
      // The pipe is ours and empty: a failed write leaves nothing to do.
    }
    thread_.join();
  }
  // Closed only after the join, since the thread polls these descriptors. After a Start that
  // failed early, some are still -1.
  for (int fd : {listener_, stop_[0], stop_[1]})
    if (fd >= 0) close(fd);
}

bool HallWeb::Start(std::string* error) {
  // A failure closes nothing here; the destructor closes what was opened.
  auto fail = [error](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return fail("web socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // sin_port stays zero, so bind picks a free port, which getsockname reads back below.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return fail("web bind");
  if (listen(listener_, 8) != 0) return fail("web listen");
  socklen_t size = sizeof address;
  if (getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return fail("web address");
  port_ = ntohs(address.sin_port);
  if (pipe2(stop_, O_CLOEXEC) != 0) return fail("web stop pipe");
  // Host needs port_, so this follows getsockname, and it precedes the thread so the first request
  // finds a text. A notice set before Start is replaced.
  SetNotice(DefaultNotice(Host()));
  thread_ = std::thread([this] { Run(); });
  return true;
}

std::string HallWeb::Host() const { return "127.0.0.1:" + std::to_string(port_); }

void HallWeb::SetNotice(std::string gbk_text) {
  std::lock_guard<std::mutex> lock(mutex_);
  notice_ = std::move(gbk_text);
}

std::string HallWeb::Notice() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notice_;
}

std::string HallWeb::DefaultNotice(const std::string& host) {
  return "<notify><s=400,c=" + std::to_string(kTitleColour) + ",e=b>【公告】<>\r\n" +
         "<s=200,c=0>本周末大厅举行麻将大赛，详情请看：<>\r\n" + "<s=200,c=" + std::to_string(kLinkColour) +
         ",e=ul>http://" + host + "/news.htm<>\r\n";
}

void HallWeb::Run() {
  for (;;) {
    pollfd wait[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(wait, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The stop pipe is looked at before the listener, so a waiting connection does not delay the
    // end.
    if (wait[1].revents) return;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // The next client waits in the listen backlog until this one is done.
    Handle(fd);
    close(fd);
  }
}

void HallWeb::Handle(int fd) {
  // One deadline covers the whole head, so a client sending byte by byte gains no time.
  const int64_t deadline = NowMs() + kRequestMs;
  std::string head;
  char chunk[2048];
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (head.size() > kMaxHeadBytes) return;
    const int64_t left = deadline - NowMs();
    if (left <= 0) return;
    pollfd wait[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    // A timeout, an error or a stop request drops the client without an answer; Run closes the
    // connection.
    if (poll(wait, 2, int(left)) <= 0 || wait[1].revents) return;
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    head.append(chunk, size_t(n));
  }
  const std::string first = head.substr(0, head.find("\r\n"));
  // In "GET /news.htm HTTP/1.1" the spaces are at 3 and 13, and the target is the 9 characters
  // between them.
  const size_t sp1 = first.find(' '), sp2 = first.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return;
  const std::string method = first.substr(0, sp1);
  const std::string path = PathOf(first.substr(sp1 + 1, sp2 - sp1 - 1));
  Reply reply;
  if (method == "GET" || method == "HEAD") {
    reply = Answer(path);
  } else {
    reply.status = 405;
    reply.body = "only GET and HEAD";
  }
  std::string bytes = "HTTP/1.1 " + std::to_string(reply.status) + " " + StatusText(reply.status) +
                      "\r\nContent-Type: " + reply.type + "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                      "\r\nConnection: close\r\n\r\n";
  // A HEAD answer keeps the Content-Length of the body it leaves out, as HTTP allows.
  if (method != "HEAD") bytes += reply.body;
  const bool sent = SendAll(fd, bytes);
  // What was asked is named only when it is short printable text.
  const std::string asked = method + " " + path;
  // A line break or a GBK byte in the path fails this test, and the log then says just "request".
  const bool plain = asked.size() <= kMaxLoggedBytes &&
                     std::all_of(asked.begin(), asked.end(), [](char c) { return c >= ' ' && c <= '~'; });
  if (log_) log_("web " + (plain ? asked : std::string("request")) + ": " + std::to_string(reply.status) +
                 (sent ? "" : ", not delivered"));
}

HallWeb::Reply HallWeb::Answer(const std::string& path) const {
  Reply reply;
  // Compared as text, so "007" does not match game 7. When no branch fits, the reply keeps its 404
  // defaults.
  if (NumberBetween(path, "/notify/game/", ".txt") == std::to_string(game_id_)) {
    reply = {200, "text/plain; charset=gbk", Notice()};
  } else if (std::string window = NumberBetween(path, "/advert/window/", "/qv.htm"); !window.empty()) {
    reply = {200, "text/html; charset=gbk", AdvertPage(window)};
  } else if (path == "/news.htm") {
    reply = {200, "text/html; charset=gbk",
             "<html><body style=\"font-size:14px\"><h3>麻将大赛</h3><p>本周末大厅举行麻将大赛，"
             "欢迎各位玩家报名参加。</p></body></html>"};
  } else if (std::string face = NumberBetween(path, "/face/", ".bmp"); !face.empty()) {
    std::ifstream file(face_folder_ + face + ".bmp", std::ios::binary);
    std::string picture;
    if (file) picture.assign(std::istreambuf_iterator<char>(file), {});
    // A missing picture, or one over 64 KB, also leaves the 404.
    if (file && picture.size() <= kMaxFaceBytes) reply = {200, "image/bmp", std::move(picture)};
  }
  return reply;
}

std::string HallWeb::AdvertPage(const std::string& window) const {
  std::string faces;
  // The browser fetches each face with a request of its own, which Answer's "/face/" branch
  // serves.
  for (int face : {1, 2, 3, 11, 17, 18}) faces += "<img src=\"/face/" + std::to_string(face) + ".bmp\" width=20 height=20> ";
  return "<html><body style=\"margin:4px;background:#fff7e0;font-size:13px\">"
         "<div style=\"background:#b02020;color:#ffffff;font-weight:bold;padding:4px\">麻将大厅 · 广告位 " +
         window +
         "</div><p style=\"color:#704010\">新手房每日送银子，邀请好友一起来玩！</p><p>" + faces +
         "</p></body></html>";
}

}  // namespace hall
