// The stand-in server under load and hostile clients: connections that come
// and go leave no descriptor or thread behind, unfinished hellos and
// connections that never enter are dropped at their deadlines, idle
// connections make way for a newcomer, a client that never reads is dropped
// while the others are answered and one that reads late is not, and a
// request past the cap (joined or inflated) ends only its own session at
// once. A client that must outlive a slow step enters the table: on a busy
// machine the test could otherwise outlast the deadline of connections
// that have not entered, which only the tests of that deadline are about.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "messaging/message_limits.h"
#include "messaging/transform_flags.h"
#include "peers/gameserver/server/game_server.h"
#include "platform/core/le_bytes.h"
#include "raw_client.h"
#include "support/process_counts.h"

using gameserver::GameServer;
using gameserver::ServerLimits;
using gameserver_test::kGreeting;
using gameserver_test::RawClient;

namespace {

using testsupport::OpenDescriptors;
using testsupport::Threads;
size_t HeapInUse() { return mallinfo2().uordblks; }
constexpr size_t kHeapSlack = 4u << 20;

ServerLimits Tight() {
  ServerLimits limits;
  limits.helloDeadlineMs = 200;
  limits.sendCapBytes = 1u << 20;
  limits.requestCapBytes = 64 * 1024;
  return limits;
}

bool Answers(RawClient& client) {
  client.Request(201001, {}, true);
  auto reply = client.Read();
  return reply && reply->code == 0 && reply->body.size() == 28;
}

// Enters as a watcher of the table; true when the server let it in.
bool Enters(RawClient& client, uint32_t user) {
  std::vector<uint8_t> record(208, 0);
  StoreLe32(record.data(), user);
  StoreLe32(record.data() + 56, 1);
  client.Request(200110, record, true);
  auto reply = client.Read();
  return reply && reply->code == 200500;
}

// A connection that greeted and entered the table.
std::unique_ptr<RawClient> EnteredClient(int port, uint32_t user) {
  auto client = std::make_unique<RawClient>(port);
  client->Hello(21, kGreeting);
  EXPECT_TRUE(Enters(*client, user));
  return client;
}

TEST(ServerUnderLoad, ConnectionsThatComeAndGoLeaveNothingBehind) {
  GameServer server;  // the hello deadline well past the test
  ASSERT_TRUE(server.Start(0));
  const size_t idle_fds = OpenDescriptors();
  const size_t idle_threads = Threads();
  // In waves, so the test never holds more than a wave's descriptors. Each
  // wave starts from none: a count of 100 then means the server took every
  // one of them, not a mix of this wave's and the last one's, and none is
  // still in the listen queue when the test counts what is left.
  for (int wave = 0; wave < 20; ++wave) {
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 100; ++i) {
      clients.push_back(std::make_unique<RawClient>(server.port()));
      ASSERT_TRUE(clients.back()->connected());
      if (i % 2) clients.back()->Hello(21, kGreeting);  // half of them greet
    }
    ASSERT_TRUE(server.WaitForSessions(100, 5000)) << "wave " << wave;
    ASSERT_EQ(Threads(), idle_threads + 0u) << "a thread per connection";
    clients.clear();
    ASSERT_TRUE(server.WaitForSessions(0, 5000)) << "wave " << wave << ": " << server.OpenSessions() << " sessions left";
  }
  EXPECT_EQ(OpenDescriptors(), idle_fds);
  EXPECT_EQ(Threads(), idle_threads);
  RawClient late(server.port());
  late.Hello(21, kGreeting);
  EXPECT_TRUE(Answers(late));
}

TEST(ServerUnderLoad, UnfinishedHellosAreDroppedAtTheirDeadline) {
  GameServer server({}, Tight());
  ASSERT_TRUE(server.Start(0));
  std::vector<std::unique_ptr<RawClient>> stalled;
  for (int i = 0; i < 50; ++i) {
    stalled.push_back(std::make_unique<RawClient>(server.port()));
    stalled.back()->Write({21, 0});  // half a length word, then nothing
  }
  auto good = EnteredClient(server.port(), 7001);
  EXPECT_TRUE(Answers(*good));
  for (auto& client : stalled) EXPECT_TRUE(client->ClosedByServer());
  EXPECT_TRUE(server.WaitForSessions(1, 3000));
  EXPECT_TRUE(Answers(*good));  // a greeted session has no hello deadline
}

TEST(ServerUnderLoad, AClientThatNeverReadsIsDroppedWhileOthersAreAnswered) {
  GameServer server({}, Tight());
  ASSERT_TRUE(server.Start(0));
  auto sleeper = EnteredClient(server.port(), 7001);
  auto reader = EnteredClient(server.port(), 7002);
  ASSERT_TRUE(Answers(*reader));
  ASSERT_TRUE(Answers(*sleeper));
  const std::vector<uint8_t> body(256 * 1024, 0x5A);
  // Each notification the reader takes; the sleeper's bytes pile up in the
  // kernel's buffers and then in the server's queue, up to the cap.
  int sent = 0;
  while (server.OpenSessions() == 2 && sent < 1000) {
    ASSERT_GE(server.Notify(211030, body), 1);
    auto got = reader->Read();
    ASSERT_TRUE(got) << "after " << sent;
    ASSERT_EQ(got->body.size(), body.size());
    ++sent;
  }
  EXPECT_EQ(server.OpenSessions(), 1) << "the sleeper was never dropped";
  EXPECT_TRUE(Answers(*reader));
}

TEST(ServerUnderLoad, ARequestPastTheCapEndsOnlyItsSession) {
  GameServer server({}, Tight());
  ASSERT_TRUE(server.Start(0));
  auto bystander = EnteredClient(server.port(), 7001);
  auto greedy = EnteredClient(server.port(), 7002);
  greedy->Request(201210, std::vector<uint8_t>(200 * 1024, 1), false);
  EXPECT_TRUE(greedy->ClosedByServer());
  EXPECT_TRUE(Answers(*bystander));
  for (const auto& r : server.Received()) EXPECT_NE(r.code, 201210u) << "the request past the cap was taken";
}

TEST(ServerUnderLoad, BigNotificationsReachEveryClientAndLeaveNothingBehind) {
  GameServer server;
  ASSERT_TRUE(server.Start(0));
  const size_t idle_fds = OpenDescriptors();
  const size_t idle_heap = HeapInUse();
  {
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 50; ++i) clients.push_back(EnteredClient(server.port(), 7001 + uint32_t(i)));
    ASSERT_TRUE(server.WaitForSessions(50, 5000));
    std::vector<uint8_t> body(1u << 20);
    for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i * 7);
    ASSERT_EQ(server.Notify(211030, body), 50);
    // One client joins and checks the message; the others take its frames.
    auto got = clients.front()->Read(10000);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, body);
    for (size_t i = 1; i < clients.size(); ++i) EXPECT_GT(clients[i]->SkipMessage(), body.size()) << i;
    EXPECT_TRUE(Answers(*clients.back()));
  }
  ASSERT_TRUE(server.WaitForSessions(0, 5000));
  EXPECT_EQ(OpenDescriptors(), idle_fds);
  EXPECT_LT(HeapInUse(), idle_heap + kHeapSlack);
}

// The bomb is made before anybody connects: on a busy machine making it
// takes longer than the enter deadline.
TEST(ServerUnderLoad, ACompressedRequestThatInflatesPastTheCapIsDroppedAndFreed) {
  // 60 MB of zeros: some 60 KB on the wire, well under the joined cap.
  uint32_t serial = 0;
  const std::vector<uint8_t> frames = RawClient::RequestFrames(201210, std::vector<uint8_t>(60u << 20, 0), false,
                                                               OZL_COMPRESS_ZLIB, 1, serial);
  std::vector<std::string> log;
  GameServer server([&](const std::string& line) { log.push_back(line); });  // the loop's thread only writes it
  ASSERT_TRUE(server.Start(0));
  auto bystander = EnteredClient(server.port(), 7001);
  ASSERT_TRUE(Answers(*bystander));
  const size_t idle_heap = HeapInUse();
  {
    auto bomb = EnteredClient(server.port(), 7002);
    bomb->Write(frames);
    // Inflating against the cap takes a fraction of a second alone and
    // longer on a machine busy with a parallel test run: the bound is generous.
    EXPECT_TRUE(bomb->ClosedByServer(60000));
  }
  ASSERT_TRUE(server.WaitForSessions(1, 5000));
  EXPECT_TRUE(Answers(*bystander));
  EXPECT_LT(HeapInUse(), idle_heap + kHeapSlack);
  for (const auto& r : server.Received()) EXPECT_NE(r.code, 201210u) << "the bomb was taken as a request";
  server.Stop();
  EXPECT_NE(std::find_if(log.begin(), log.end(),
                         [](const std::string& l) { return l.find("inflates past 131072 bytes") != std::string::npos; }),
            log.end());
}

TEST(ServerUnderLoad, AStreamOfBombsEndsAtItsFirstRequestAndOthersAreAnswered) {
  std::atomic<int> dropped_messages{0};
  GameServer server([&](const std::string& line) {
    if (line.find("cannot be deciphered") != std::string::npos) ++dropped_messages;
  });
  // Each request is some 100 KB on the wire, under the joined cap, and
  // inflates to just past the largest message any peer may send: once
  // refused only as a message, it cost the loop a 64 MB inflate and kept the
  // connection for the next one. It is made before anybody connects.
  uint32_t serial = 0;
  const std::vector<uint8_t> frames = RawClient::RequestFrames(
      201210, std::vector<uint8_t>(OZL_MAX_MESSAGE_BYTES, 0), false, OZL_COMPRESS_ZLIB, 1, serial);
  ASSERT_LT(frames.size(), 128u * 1024);
  ASSERT_TRUE(server.Start(0));
  auto bystander = EnteredClient(server.port(), 7001);
  ASSERT_TRUE(Answers(*bystander));
  auto bomb = EnteredClient(server.port(), 7002);
  int written = 0;
  std::thread stream([&] { written = bomb->WriteRepeatedly(frames, 1000); });
  EXPECT_TRUE(Answers(*bystander));
  stream.join();
  EXPECT_LT(written, 1000) << "the connection outlived its first bomb";
  EXPECT_TRUE(server.WaitForSessions(1, 5000));
  EXPECT_TRUE(Answers(*bystander));
  server.Stop();
  EXPECT_EQ(dropped_messages, 0);
}

// Connections that greet and never enter; every `busy`th asks something.
std::vector<std::unique_ptr<RawClient>> IdleClients(int port, int count, int busy = 0) {
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < count; ++i) {
    idle.push_back(std::make_unique<RawClient>(port));
    idle.back()->Hello(21, kGreeting);
    if (busy && i % busy == 0) {
      EXPECT_TRUE(Answers(*idle.back()));
    }
  }
  return idle;
}

// A connection that only greeted goes at the enter deadline. One that made
// a request, as a client checks its version before it opens its window and
// waits for the hall, has the longer time from that request, and goes then
// if it still has not entered.
TEST(ServerUnderLoad, ConnectionsThatNeverEnterAreDroppedAtTheirDeadline) {
  struct Case {
    const char* what;
    int spoken_deadline_ms;
    bool spoken_stay;  // past the deadline of those that only greeted
  };
  const Case cases[] = {
      {"a request earns the longer time", 60000, true},
      {"a request does not earn time for ever", 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerLimits limits;
    limits.enterDeadlineMs = 300;
    limits.spokenEnterDeadlineMs = c.spoken_deadline_ms;
    GameServer server({}, limits);
    ASSERT_TRUE(server.Start(0));
    auto entered = EnteredClient(server.port(), 7001);
    constexpr int kClients = 20, kEverySpoken = 2;
    auto idle = IdleClients(server.port(), kClients, kEverySpoken);
    for (int i = 1; i < kClients; i += kEverySpoken)
      EXPECT_TRUE(idle[size_t(i)]->ClosedByServer()) << "client " << i << " only greeted";
    // Past the deadline of those that only greeted:
    for (int i = 0; i < kClients; i += kEverySpoken) {
      if (c.spoken_stay)
        EXPECT_TRUE(Answers(*idle[size_t(i)])) << "client " << i << " made a request and was dropped";
      else
        EXPECT_TRUE(idle[size_t(i)]->ClosedByServer()) << "client " << i << " stays";
    }
    EXPECT_TRUE(server.WaitForSessions(1 + (c.spoken_stay ? kClients / kEverySpoken : 0), 3000));
    EXPECT_TRUE(Answers(*entered)) << "a connection that entered has no deadline";
  }
}

// Connections that never enter take at most three quarters of the places:
// past that the oldest of them makes way for each newcomer, so that a
// player always gets in, and one that entered is never made to go.
TEST(ServerUnderLoad, IdleConnectionsMakeWayForANewcomer) {
  ServerLimits limits;
  limits.maxSessions = 20;
  GameServer server({}, limits);
  ASSERT_TRUE(server.Start(0));
  auto entered = EnteredClient(server.port(), 7001);
  auto idle = IdleClients(server.port(), 40);
  RawClient newcomer(server.port());
  newcomer.Hello(21, kGreeting);
  EXPECT_TRUE(Answers(newcomer));
  EXPECT_TRUE(Enters(newcomer, 7002));
  EXPECT_TRUE(idle.front()->ClosedByServer()) << "the oldest idle connection stays";
  EXPECT_TRUE(Answers(*idle.back())) << "the newest idle connection went";
  EXPECT_TRUE(Answers(*entered));
  EXPECT_LE(server.OpenSessions(), 20);
}

// A stream of connections from one address that greet, ask one thing and
// never enter makes way for itself: a client from another address that is
// on its way in (its version checked, its window opening) still enters,
// however many came after it.
TEST(ServerUnderLoad, ConnectionsThatNeverEnterMakeWayForOneAnotherNotForAClientOnItsWay) {
  constexpr uint32_t kChurnAddress = INADDR_LOOPBACK + 1;  // 127.0.0.2
  constexpr int kChurn = 200;
  ServerLimits limits;
  limits.maxSessions = 20;
  GameServer server({}, limits);
  ASSERT_TRUE(server.Start(0));
  RawClient on_its_way(server.port());
  on_its_way.Hello(21, kGreeting);
  ASSERT_TRUE(Answers(on_its_way));
  std::vector<std::unique_ptr<RawClient>> churn;
  for (int i = 0; i < kChurn; ++i) {
    churn.push_back(std::make_unique<RawClient>(server.port(), kChurnAddress));
    ASSERT_TRUE(churn.back()->connected()) << i;
    churn.back()->Hello(21, kGreeting);
    ASSERT_TRUE(Answers(*churn.back())) << "connection " << i << " of the stream";
  }
  EXPECT_TRUE(Enters(on_its_way, 7001)) << "the client on its way in was dropped for the stream";
  EXPECT_TRUE(churn.front()->ClosedByServer()) << "the stream's oldest stays";
  EXPECT_TRUE(Answers(*churn.back()));
  EXPECT_LE(server.OpenSessions(), 20);
}

// A client that reads, only later than the server writes: 24 MB wait for
// it at once, and it takes them all.
TEST(ServerUnderLoad, AClientThatReadsLateKeepsItsConnection) {
  GameServer server;
  ASSERT_TRUE(server.Start(0));
  auto late = EnteredClient(server.port(), 7001);
  ASSERT_TRUE(Answers(*late));
  std::vector<uint8_t> body(256 * 1024);
  for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i * 7);
  constexpr int kMessages = 96;
  for (int i = 0; i < kMessages; ++i) ASSERT_EQ(server.Notify(211030, body), 1) << "dropped after " << i;
  for (int i = 0; i < kMessages; ++i) ASSERT_GT(late->SkipMessage(), body.size()) << "message " << i;
  EXPECT_TRUE(Answers(*late));
}

// A client that takes nothing of what waits for it for the stall time is
// dropped, however little waits, and the others are answered.
TEST(ServerUnderLoad, AClientThatTakesNothingForAWhileIsDropped) {
  ServerLimits limits;
  limits.stallMs = 300;
  GameServer server({}, limits);
  ASSERT_TRUE(server.Start(0));
  auto sleeper = EnteredClient(server.port(), 7001);
  auto reader = EnteredClient(server.port(), 7002);
  ASSERT_TRUE(Answers(*sleeper));
  ASSERT_TRUE(Answers(*reader));
  // Past what the kernel's buffers hold for the sleeper: then bytes wait
  // for it, and after the stall time it goes.
  const std::vector<uint8_t> body(64 * 1024, 0x5A);
  for (int i = 0; i < 400 && server.OpenSessions() == 2; ++i) {
    server.Notify(211030, body);
    ASSERT_GT(reader->SkipMessage(), body.size()) << i;
  }
  EXPECT_TRUE(server.WaitForSessions(1, 5000)) << "the sleeper was never dropped";
  EXPECT_TRUE(Answers(*reader));
}

}  // namespace
