#include "platform/core/window_link.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "support/process_counts.h"
#include "support/window_link_counts.h"
#include "support/piped_program.h"

namespace {

using namespace plat::window_link;

TEST(WindowLinkRecords, RoundTripAndBadRecordsAreRefused) {
  Request request;
  request.kind = Kind::kSend;
  request.window = 0x35EC0010;
  request.message = 0x4A;
  request.wparam = 0x1234567890ABCDEFull;
  request.timeout_ms = 5000;
  request.copy_data = true;
  request.copy_kind = 7;
  request.payload = {0, 1, 0xFF, 0x80};
  auto record = EncodeRequest(request);
  auto back = DecodeRequest(record);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->window, request.window);
  EXPECT_EQ(back->wparam, request.wparam);
  EXPECT_EQ(back->payload, request.payload);
  EXPECT_TRUE(back->copy_data);

  auto with = [&](size_t at, uint8_t value) {
    auto bad = record;
    bad[at] = value;
    return bad;
  };
  std::vector<uint8_t> cut(record.begin(), record.end() - 1);
  std::vector<uint8_t> longer(record.size() + 1, 0);
  std::copy(record.begin(), record.end(), longer.begin());
  const size_t payload_size_at = record.size() - request.payload.size() - 4;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"wrong magic", with(0, 'X')},
      {"unknown kind", with(4, 9)},
      {"copy flag not 0 or 1", with(36, 2)},
      {"payload longer than the record", with(payload_size_at, 200)},
      {"payload larger than the cap", with(payload_size_at + 3, 0x7F)},
      {"cut short", cut},
      {"bytes behind the record", longer},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeRequest(c.bytes)) << c.what;

  Reply reply;
  reply.status = Status::kTimedOut;
  reply.result = ~0ull;
  reply.class_name = "MjPeer";
  reply.title = "\xC5\xC6";  // GBK bytes pass as they are
  reply.payload = {'t', 0, 0xFF};
  auto decoded = DecodeReply(EncodeReply(reply));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->status, Status::kTimedOut);
  EXPECT_EQ(decoded->title, reply.title);
  EXPECT_EQ(decoded->payload, reply.payload);
  EXPECT_FALSE(DecodeRequest(EncodeReply(reply)));
}

// Raw bytes to an endpoint, as a misbehaving process might send them.
void SendRaw(uint32_t window, const std::vector<uint8_t>& bytes) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string name = "mj-windows/" + std::to_string(getuid()) + "/block/" + std::to_string(BlockOf(window));
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address),
                    socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
            0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  char ignored;
  (void)read(fd, &ignored, 1);  // the endpoint hangs up without answering
  close(fd);
}

TEST(WindowLinkEndpoint, DropsGarbageAndKeepsServing) {
  const uint32_t window = (HandleBlock() << 16) | 0xFFF0;  // a handle no window of this test uses
  std::mutex mutex;
  int served = 0;
  auto endpoint = Endpoint::Open(window, [&](const Request& request) {
    // Other test processes looking for a window by name query every
    // endpoint of this user: count only this test's own request.
    std::lock_guard<std::mutex> lock(mutex);
    if (request.kind == Kind::kSend && request.message == 41) ++served;
    Answer answer;
    answer.reply.result = request.message + 1;
    return answer;
  });
  ASSERT_TRUE(endpoint);
  EXPECT_FALSE(Endpoint::Open(window, [](const Request&) { return Answer{}; }));  // the name is taken
  EXPECT_TRUE(Exists(window));

  SendRaw(window, {0xFF, 0xFF, 0xFF, 0xFF});       // a frame longer than any allowed
  SendRaw(window, {4, 0, 0, 0, 'j', 'u', 'n', 'k'});  // a frame that is no request
  Request request;
  request.kind = Kind::kSend;
  request.window = window;
  request.message = 41;
  CallResult result = Call(window, request, 5000);
  ASSERT_EQ(result.error, CallError::kNone);
  EXPECT_EQ(result.reply.result, 42u);
  EXPECT_EQ(result.reply.process_id, uint32_t(getpid()));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(served, 1);
  }
  auto listed = ListEndpoints();
  EXPECT_NE(std::find(listed.begin(), listed.end(), window), listed.end());

  endpoint.reset();
  EXPECT_FALSE(Exists(window));
  EXPECT_EQ(Call(window, request, 5000).error, CallError::kNoWindow);
}

TEST(WindowLinkEndpoint, WindowsCostNoDescriptorOrThreadOfTheirOwn) {
  const uint32_t first = (HandleBlock() << 16) | 0xE000;
  auto one = Endpoint::Open(first, [](const Request&) { return Answer{}; });
  ASSERT_TRUE(one);
  const size_t fds = testsupport::OpenDescriptorsBesidesWindowCalls();
  const size_t threads = testsupport::Threads();
  std::vector<std::unique_ptr<Endpoint>> many;
  for (uint32_t i = 1; i <= 600; ++i) {
    many.push_back(Endpoint::Open(first + i, [](const Request&) { return Answer{}; }));
    ASSERT_TRUE(many.back()) << i;
  }
  // Calls of earlier tests may still be winding down: counts only fall;
  // other processes' calls to this one hold a descriptor while answered.
  EXPECT_LE(testsupport::OpenDescriptorsBesidesWindowCalls(), fds);
  EXPECT_LE(testsupport::Threads(), threads);
  // Another process looking for a window by name lists the endpoints and
  // asks each window what it is, as every test process here does: that is
  // answered with no thread started for it.
  std::atomic<size_t> threads_while_asked{0};
  auto asked = Endpoint::Open(first + 601, [&](const Request&) {
    threads_while_asked = testsupport::Threads();
    return Answer{};
  });
  ASSERT_TRUE(asked);
  ASSERT_FALSE(ListEndpoints().empty());
  ASSERT_TRUE(Exists(first + 601));
  ASSERT_NE(threads_while_asked, 0u) << "the window was not asked";
  EXPECT_LE(threads_while_asked, threads) << "a query started a thread";
  asked.reset();
  EXPECT_TRUE(Exists(first + 600));
  auto listed = ListEndpoints();
  EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [&](uint32_t w) { return w >= first && w <= first + 600; }),
            601);
  many.clear();
  EXPECT_FALSE(Exists(first + 600));
  EXPECT_TRUE(Exists(first));
}

// The caller is a process of its own that serves no window: out of
// descriptors in this process, a call another process makes to it meanwhile
// could free one as it ends, and the call would be made after all.
TEST(WindowLinkEndpoint, AWindowIsNotGoneBecauseTheCallerIsOutOfDescriptors) {
  const uint32_t window = (HandleBlock() << 16) | 0xD000;
  auto endpoint = Endpoint::Open(window, [](const Request&) { return Answer{}; });
  ASSERT_TRUE(endpoint);
  testsupport::PipedProgram caller(MJ_STARVED_LINK_CALLER, {std::to_string(window)});
  ASSERT_TRUE(caller.WaitForLine("exists ")) << caller.Seen();
  // Every descriptor of the caller is in use: it can make no socket.
  EXPECT_NE(caller.Seen().find("exists 1 "), std::string::npos) << "a resource failure read as a gone window";
  EXPECT_NE(caller.Seen().find("error " + std::to_string(int(CallError::kBroken))), std::string::npos)
      << caller.Seen();
  EXPECT_TRUE(Exists(window));
}

// A call answered by `window` within `ms`.
::testing::AssertionResult Answered(uint32_t window, Kind kind, uint32_t ms) {
  Request request;
  request.kind = kind;
  request.window = window;
  request.timeout_ms = ms;
  const CallResult result = Call(window, request, ms);
  if (result.error != CallError::kNone) return ::testing::AssertionFailure() << "error " << int(result.error);
  return ::testing::AssertionSuccess();
}

TEST(WindowLinkEndpoint, ConnectionsThatSendNothingOrTrickleHoldUpNoCall) {
  constexpr uint32_t kPromptMs = 2000;
  const uint32_t window = (HandleBlock() << 16) | 0xC000;
  auto endpoint = Endpoint::Open(window, [](const Request&) { return Answer{}; });
  ASSERT_TRUE(endpoint);
  for (const bool trickle : {false, true}) {
    SCOPED_TRACE(trickle ? "trickling" : "silent");
    testsupport::PipedProgram peers(MJ_SILENT_LINK_PEER, {std::to_string(window), "200", trickle ? "trickle" : ""});
    ASSERT_TRUE(peers.WaitForLine("made 200")) << peers.Seen();
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(Answered(window, Kind::kQuery, kPromptMs)) << i;
      ASSERT_TRUE(Answered(window, Kind::kSend, kPromptMs)) << i;
    }
  }
}

// Sends that wait on a window's thread take no more than their share of
// the handlers: queries are answered meanwhile, and every send is answered
// in its turn.
TEST(WindowLinkEndpoint, SendsWaitingOnABusyWindowLeaveQueriesAnswered) {
  constexpr int kSends = 24;
  constexpr uint32_t kBusyMessage = 77;
  const uint32_t window = (HandleBlock() << 16) | 0xB000;
  std::mutex mutex;
  std::condition_variable changed;
  int waiting = 0;
  bool released = false;
  auto endpoint = Endpoint::Open(window, [&](const Request& request) {
    if (request.kind == Kind::kSend && request.message == kBusyMessage) {
      std::unique_lock<std::mutex> lock(mutex);
      ++waiting;
      changed.notify_all();
      changed.wait(lock, [&] { return released; });
    }
    return Answer{};
  });
  ASSERT_TRUE(endpoint);
  std::vector<CallError> sends(kSends, CallError::kBroken);
  std::vector<std::thread> senders;
  for (int i = 0; i < kSends; ++i) {
    senders.emplace_back([&, i] {
      Request send;
      send.kind = Kind::kSend;
      send.window = window;
      send.message = kBusyMessage;
      sends[size_t(i)] = Call(window, send, 30000).error;
    });
  }
  {
    // The busy window holds as many sends as it may; the rest wait their turn.
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return waiting >= 8; }));
  }
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(Answered(window, Kind::kQuery, 2000)) << i;
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
  }
  changed.notify_all();
  for (std::thread& t : senders) t.join();
  EXPECT_EQ(std::count(sends.begin(), sends.end(), CallError::kNone), kSends);
}

// The largest request the link allows arrives whole.
TEST(WindowLinkEndpoint, TheLargestRequestIsTaken) {
  const uint32_t window = (HandleBlock() << 16) | 0xA000;
  auto endpoint = Endpoint::Open(window, [](const Request& request) {
    Answer answer;
    answer.reply.result = request.payload.size();
    return answer;
  });
  ASSERT_TRUE(endpoint);
  Request request;
  request.kind = Kind::kSend;
  request.window = window;
  request.copy_data = true;
  request.payload.assign(kMaxPayload, 0x5A);
  const CallResult result = Call(window, request, 10000);
  ASSERT_EQ(result.error, CallError::kNone);
  EXPECT_EQ(result.reply.result, uint64_t(kMaxPayload));
}

}  // namespace
