/*
 * Turns requests and replies into byte records and back, and makes calls to the processes that own
 * windows. Call frames a request, connects to the socket named after the handle's block, writes
 * the frame and reads one reply, all against a single deadline. Exists and ListEndpoints are built
 * on Call; the latter first finds the blocks in use from the kernel's socket table. Records carry
 * no field tags, so each encoder and its decoder must keep the same field order.
 */
#include "platform/core/window_link.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>
#include <utility>

#include "platform/core/le_bytes.h"
#include "platform/core/window_link_io.h"

namespace plat::window_link {
namespace {

using io::Fd;
using io::IoResult;

constexpr uint32_t kRequestMagic = 0x4C574A4D;  // "MJWL"
constexpr uint32_t kReplyMagic = 0x524C574D;    // "MWLR"
// A call the peer hung up on unread (it made way for others) is made
// again while time is left, this many times at most.
constexpr int kCallAttempts = 8;

// ---- records ----

// 64-bit fields as two little-endian words, low first.
void PutU64(LeWriter& w, uint64_t v) { w.U32(uint32_t(v)).U32(uint32_t(v >> 32)); }
uint64_t GetU64(LeReader& r) {
  // The low word is read in a statement of its own, because C++ does not fix the order in which
  // the operands of | are evaluated.
  uint64_t low = r.U32();
  return low | (uint64_t(r.U32()) << 32);
}

// A byte string: its length, then its bytes; longer than `max` is refused.
void PutBytes(LeWriter& w, std::span<const uint8_t> bytes) { w.U32(uint32_t(bytes.size())).Bytes(bytes); }
bool GetBytes(LeReader& r, uint32_t max, std::vector<uint8_t>* out) {
  uint32_t size = r.U32();
  // The length is judged before any byte is taken, so an oversized claim costs no allocation.
  if (!r.Ok() || size > max) return false;
  auto bytes = r.Bytes(size);
  out->assign(bytes.begin(), bytes.end());
  return r.Ok();
}
void PutText(LeWriter& w, const std::string& text) {
  // Text that is too long is cut, not refused, so that GetText on the other side, which has the
  // same limit, accepts it.
  PutBytes(w, {reinterpret_cast<const uint8_t*>(text.data()), std::min<size_t>(text.size(), kMaxText)});
}
bool GetText(LeReader& r, std::string* out) {
  std::vector<uint8_t> bytes;
  if (!GetBytes(r, kMaxText, &bytes)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

// ---- records ----

std::vector<uint8_t> EncodeRequest(const Request& request) {
  std::vector<uint8_t> out;
  LeWriter w(out);
  w.U32(kRequestMagic).U32(uint32_t(request.kind)).U32(request.window).U32(request.message);
  PutU64(w, request.wparam);
  PutU64(w, request.lparam);
  w.U32(request.timeout_ms).U32(request.copy_data ? 1 : 0);
  PutU64(w, request.copy_kind);
  // The payload goes out at full length, while DecodeRequest refuses more than kMaxPayload bytes,
  // so the caller must stay within that limit.
  PutBytes(w, request.payload);
  return out;
}

std::optional<Request> DecodeRequest(std::span<const uint8_t> record) {
  LeReader r(record);
  Request request;
  const uint32_t magic = r.U32();
  const uint32_t kind = r.U32();
  request.window = r.U32();
  request.message = r.U32();
  request.wparam = GetU64(r);
  request.lparam = GetU64(r);
  request.timeout_ms = r.U32();
  const uint32_t copy_data = r.U32();
  request.copy_kind = GetU64(r);
  // Left-over bytes are refused just as missing ones are. The kind is checked as a plain number
  // before the cast below, so that Kind never holds a value without a name.
  if (!GetBytes(r, kMaxPayload, &request.payload) || r.Remaining() != 0 || magic != kRequestMagic ||
      kind < uint32_t(Kind::kPost) || kind > uint32_t(Kind::kList) || copy_data > 1) {
    return std::nullopt;
  }
  request.kind = Kind(kind);
  request.copy_data = copy_data != 0;
  return request;
}

std::vector<uint8_t> EncodeReply(const Reply& reply) {
  std::vector<uint8_t> out;
  LeWriter w(out);
  w.U32(kReplyMagic).U32(uint32_t(reply.status));
  PutU64(w, reply.result);
  w.U32(reply.process_id).U32(reply.findable ? 1 : 0);
  PutText(w, reply.class_name);
  PutText(w, reply.title);
  PutBytes(w, {reply.payload.data(), std::min<size_t>(reply.payload.size(), kMaxPayload)});
  // The count written is the shortened one, since DecodeReply compares it with the bytes that
  // follow.
  const size_t listed = std::min<size_t>(reply.windows.size(), kMaxListed);
  w.U32(uint32_t(listed));
  for (size_t i = 0; i < listed; ++i) w.U32(reply.windows[i]);
  return out;
}

std::optional<Reply> DecodeReply(std::span<const uint8_t> record) {
  LeReader r(record);
  Reply reply;
  const uint32_t magic = r.U32();
  const uint32_t status = r.U32();
  reply.result = GetU64(r);
  reply.process_id = r.U32();
  const uint32_t findable = r.U32();
  if (!GetText(r, &reply.class_name) || !GetText(r, &reply.title) || !GetBytes(r, kMaxPayload, &reply.payload))
    return std::nullopt;
  const uint32_t listed = r.U32();
  // The count must match the rest of the record exactly: 3 windows need 12 bytes. This comes
  // before the resize, so a false count cannot make it allocate.
  if (!r.Ok() || listed > kMaxListed || r.Remaining() != size_t(listed) * 4) return std::nullopt;
  reply.windows.resize(listed);
  for (uint32_t& window : reply.windows) window = r.U32();
  if (!r.Ok() || r.Remaining() != 0 || magic != kReplyMagic || status > uint32_t(Status::kRefused) || findable > 1) {
    return std::nullopt;
  }
  reply.status = Status(status);
  reply.findable = findable != 0;
  return reply;
}

// ---- calls ----

namespace {

// A connection to the endpoint of the window's process; errno tells why
// not. While the peer's queue of calls waiting to be taken is full, waits
// for room until `deadline` (ETIMEDOUT then).
Fd Connect(uint32_t window, ULONGLONG deadline) {
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Fd();
  const int budget = io::PollBudget(deadline);
  if (budget == 0) {
    errno = ETIMEDOUT;
    return Fd();
  }
  if (budget > 0) {
    // The socket is still blocking here, so the send timeout limits how long connect waits for
    // room in the peer's queue: 1500 ms becomes 1 s and 500000 us. A negative budget sets no
    // limit.
    timeval wait{budget / 1000, (budget % 1000) * 1000};
    setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  }
  sockaddr_un address;
  socklen_t size = io::AbstractAddress(io::BlockName(BlockOf(window)), &address);
  int connected;
  while ((connected = connect(fd.get(), reinterpret_cast<sockaddr*>(&address), size)) != 0 && errno == EINTR) {
  }
  // Non-blocking mode is set only after connecting; set earlier, connect would fail at once on a
  // full queue instead of waiting for room.
  if (connected != 0 || fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK) != 0) {
    int why = errno == EAGAIN || errno == EINPROGRESS ? ETIMEDOUT : errno;  // the wait for room ran out
    fd = Fd();
    // Letting go of the descriptor may change errno, so the reason is put back for Call to read.
    errno = why;
  }
  return fd;
}

// Nobody holds the name: the process is gone (or never was).
bool NobodyThere(int error) { return error == ECONNREFUSED || error == ENOENT; }

}  // namespace

bool Exists(uint32_t window) {
  Request query;
  query.window = window;
  const CallResult result = Call(window, query, kExistsWaitMs);
  // Only a sure answer says "gone": a busy or hung peer, or a call this
  // side could not make (no descriptor left), leaves the window standing.
  return result.error != CallError::kNoWindow;
}

CallResult Call(uint32_t window, const Request& request, uint32_t timeout_ms) {
  // One deadline covers every attempt, so retries do not lengthen the wait. It limits this side
  // only; request.timeout_ms is a separate value that travels to the peer.
  const ULONGLONG deadline = io::DeadlineAfter(timeout_ms);
  const std::vector<uint8_t> frame = io::Framed(EncodeRequest(request));
  CallResult result;
  for (int attempt = 1;; ++attempt) {
    Fd fd = Connect(window, deadline);
    if (fd.get() < 0) {
      result.error = errno == ETIMEDOUT     ? CallError::kTimedOut
                     : NobodyThere(errno) ? CallError::kNoWindow
                                          : CallError::kBroken;
      return result;
    }
    std::vector<uint8_t> record;
    IoResult io = io::WriteAll(fd.get(), frame, deadline);
    if (io == IoResult::kDone) io = io::ReadFrame(fd.get(), &record, deadline);
    // Only an unread call is repeated, as sending it again cannot deliver the message twice; after
    // another failure the peer may already have acted on it. On the eighth attempt, or with no
    // time left, kUnread falls through and is reported as kBroken.
    if (io == IoResult::kUnread && attempt < kCallAttempts && io::PollBudget(deadline) != 0) continue;
    if (io != IoResult::kDone) {
      result.error = io == IoResult::kTimedOut ? CallError::kTimedOut : CallError::kBroken;
      return result;
    }
    auto reply = DecodeReply(record);
    if (!reply) {
      std::fprintf(stderr, "window link: bad reply from window %08x dropped\n", window);
      result.error = CallError::kBroken;
      return result;
    }
    result.reply = std::move(*reply);
    // Other statuses, such as kRefused, leave the error at kNone, so a caller must look at
    // reply.status as well.
    if (result.reply.status == Status::kNoWindow) result.error = CallError::kNoWindow;
    return result;
  }
}

std::vector<uint32_t> ListEndpoints() {
  // /proc/net/unix lists every socket with its name; abstract names start
  // with '@'. Accepted connections repeat their listener's name.
  std::ifstream table("/proc/net/unix");
  const std::string prefix = "@" + io::Prefix() + "block/";
  std::set<uint32_t> blocks;
  std::string line;
  while (std::getline(table, line)) {
    size_t at = line.rfind(' ');
    if (at == std::string::npos) continue;
    // The view points into line and holds only until the next getline.
    std::string_view name(line.c_str() + at + 1);
    // kLastBlock is 32767, five digits, so a longer number cannot be a block. With the digit check
    // below, this keeps std::stoul from throwing.
    if (!name.starts_with(prefix) || name.size() > prefix.size() + 5) continue;
    std::string_view digits = name.substr(prefix.size());
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      continue;
    }
    const uint32_t block = uint32_t(std::stoul(std::string(digits)));
    // Five digits still allow up to 99999, hence the range check; the set merges repeated names.
    if (block >= kFirstBlock && block <= kLastBlock) blocks.insert(block);
  }
  std::set<uint32_t> found;
  for (uint32_t block : blocks) {
    Request list;
    list.kind = Kind::kList;
    // The low word is zero, below the first window handle of a block, so this only picks the
    // process to ask: block 5 gives 0x50000.
    list.window = block << 16;
    const CallResult result = Call(list.window, list, kExistsWaitMs);
    // A process that has died or does not answer is left out and the rest are still listed. The
    // calls run one after another, so three hung peers can cost about three seconds.
    if (result.error != CallError::kNone) continue;
    for (uint32_t window : result.reply.windows)
      if (BlockOf(window) == block) found.insert(window);
  }
  // The set makes the handles ascending and free of duplicates. They are a snapshot: a window may
  // be gone by the time the caller uses its handle.
  return {found.begin(), found.end()};
}

}  // namespace plat::window_link
