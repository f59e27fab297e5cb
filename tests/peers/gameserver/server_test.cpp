// The stand-in game server seen from a raw client: what it answers, and
// that malformed input is refused without taking the server down.
#include <gtest/gtest.h>

#include "peers/gameserver/server/game_server.h"
#include "platform/core/le_bytes.h"
#include "raw_client.h"

using gameserver::GameServer;
using gameserver_test::RawClient;

namespace {

using gameserver_test::kGreeting;

// Drives a GameServer through raw client connections and checks the replies, the message ids and
// which connections survive. The fixture starts a fresh server for each of its tests. A client
// first connects to the port the server reports, then sends its greeting, and only then its
// requests. Replies come back as type 2 under the id of the request they answer, notifications as
// type 1 under a count of their own. Tests that add a module build their own server, since modules
// go in before the start.
class StandInServer : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free one, so clients must ask `server.port()`. A fatal failure
  // here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(server.Start(0)); }
  GameServer server;
};

TEST_F(StandInServer, AnswersThePlatformRequestsWithTheirIds) {
  RawClient client(server.port());
  ASSERT_TRUE(client.connected());
  client.Hello(21, kGreeting);
  client.Request(201001, {}, true);
  auto version = client.Read();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->type, 2u);
  EXPECT_EQ(version->msgId, 1u);
  ASSERT_EQ(version->body.size(), 28u);
  EXPECT_EQ(LoadLe32(version->body.data()), 2u);
  EXPECT_EQ(LoadLe32(version->body.data() + 4), 1u);

  client.Request(201020, std::vector<uint8_t>(16), false);  // no answer
  std::vector<uint8_t> enter(208, 0);
  StoreLe32(enter.data(), 1001);  // a user: nobody enters as user 0
  client.Request(200110, enter, true);
  auto entered = client.Read();
  ASSERT_TRUE(entered);
  // Ids count requests, not answers: the version request was 1, the unanswered 201020 took 2, so
  // this reply carries 3.
  EXPECT_EQ(entered->msgId, 3u);
  EXPECT_EQ(entered->code, 200500u);
  client.Request(201140, std::vector<uint8_t>(32), true);
  auto start = client.Read();
  ASSERT_TRUE(start);
  EXPECT_EQ(start->code, 10u);
  EXPECT_EQ(start->body.size(), 196u);
  client.Request(299999, {}, true);
  auto unknown = client.Read();
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->code, 10000u);
  EXPECT_EQ(server.Hellos(), std::vector<std::string>{kGreeting});
}

TEST_F(StandInServer, NotificationsAreMessagesWithTheirOwnIds) {
  RawClient client(server.port());
  client.Hello(21, kGreeting);
  // Notify reaches only sessions already open and returns how many it reached; without this wait
  // it could still find none.
  ASSERT_TRUE(server.WaitForSessions(1, 3000));
  const std::vector<uint8_t> big(9000, 0x42);  // three pieces
  ASSERT_EQ(server.Notify(211030, std::vector<uint8_t>(20)), 1);
  ASSERT_EQ(server.Notify(201210, big), 1);
  auto first = client.Read();
  auto second = client.Read();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->type, 1u);
  EXPECT_EQ(first->msgId, 1u);
  EXPECT_EQ(first->code, 211030u);
  EXPECT_EQ(second->msgId, 2u);
  EXPECT_EQ(second->body, big);
}

TEST_F(StandInServer, AGameModuleIsAskedFirst) {
  struct Discards : gameserver::GameModule {
    bool OnRequest(gameserver::Session& s, const gameserver::Request& r) override {
      // The platform answers 201001 by itself, so getting 42 for it shows that the module came
      // first. Returning false leaves a request to the platform.
      if (r.code != 221080 && r.code != 201001) return false;
      s.Reply(r, 42);
      return true;
    }
  };
  GameServer with_game;
  with_game.AddModule(std::make_unique<Discards>());
  ASSERT_TRUE(with_game.Start(0));
  RawClient client(with_game.port());
  client.Hello(21, kGreeting);
  client.Request(201001, {}, true);
  auto reply = client.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->code, 42u);
}

// The checksum at offset 8 stays as it was, so it no longer matches the changed byte.
void SpoilCrc(std::vector<uint8_t>& frames) { frames[16] ^= 0xFF; }
void SpoilType(std::vector<uint8_t>& frames) {
  frames[4] = 7;
  StoreLe32(frames.data() + 8, 0);  // no CRC, so the type is what is refused
}
void SpoilPieceLength(std::vector<uint8_t>& frames) {
  // With the checksum at 0 it is not checked, and the length, one more than the piece really has,
  // is what gets refused.
  StoreLe32(frames.data() + 8, 0);
  StoreLe32(frames.data() + 56, LoadLe32(frames.data() + 56) + 1);
}

TEST_F(StandInServer, MalformedFramesAreRefusedAndTheConnectionGoesOn) {
  RawClient client(server.port());
  client.Hello(21, kGreeting);
  // The three spoiled requests use up ids 1 to 3, so the good one below is number 4.
  for (auto spoil : {SpoilCrc, SpoilType, SpoilPieceLength}) client.Request(201001, {}, true, spoil);
  client.Request(201130, std::vector<uint8_t>(32), true);
  auto reply = client.Read();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->msgId, 4u);  // only the last one was answered
  EXPECT_EQ(server.Received().size(), 1u);
}

TEST_F(StandInServer, BrokenStreamsAreDroppedAndTheServerLivesOn) {
  {
    RawClient huge_hello(server.port());
    huge_hello.Hello(1u << 30, "x");
    EXPECT_TRUE(huge_hello.ClosedByServer());
  }
  {
    RawClient bad_length(server.port());
    bad_length.Hello(21, kGreeting);
    // Read as little-endian, the first four bytes are 0x7FFFFFFF, or 2147483647, with only five
    // bytes after them.
    bad_length.Write({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5});
    EXPECT_TRUE(bad_length.ClosedByServer());
  }
  RawClient good(server.port());
  good.Hello(21, kGreeting);
  good.Request(201001, {}, true);
  EXPECT_TRUE(good.Read());
}

TEST_F(StandInServer, CloseOnARequestDropsTheConnection) {
  server.platform().Update([](gameserver::PlatformBehaviour& b) { b.closeOn = {201120}; });
  RawClient client(server.port());
  client.Hello(21, kGreeting);
  client.Request(201120, std::vector<uint8_t>(96), false);
  EXPECT_TRUE(client.ClosedByServer());
  // The request is still recorded, although the connection was closed on it.
  EXPECT_TRUE(server.WaitForRequest(201120, 1000));
}

TEST(StandInServerModules, AHandlerMayNotifyAndCloseEverySessionItsOwnToo) {
  struct Closer : gameserver::GameModule {
    GameServer* server = nullptr;
    bool OnRequest(gameserver::Session&, const gameserver::Request& r) override {
      if (r.code != 201210) return false;
      // The notification has to go out before the close, while there are still sessions to receive
      // it; both clients must read it and then see the end.
      server->Notify(211025, std::vector<uint8_t>(8, 1));
      server->CloseSessions();
      return true;
    }
  };
  GameServer server;
  auto closer = std::make_unique<Closer>();
  // Set before the move below, after which `closer` is empty. The pointer does not own the server.
  closer->server = &server;
  server.AddModule(std::move(closer));
  ASSERT_TRUE(server.Start(0));
  RawClient asker(server.port()), other(server.port());
  asker.Hello(21, kGreeting);
  other.Hello(21, kGreeting);
  ASSERT_TRUE(server.WaitForSessions(2, 3000));
  asker.Request(201210, std::vector<uint8_t>(16), false);
  for (RawClient* c : {&asker, &other}) {
    auto note = c->Read();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->code, 211025u);
    EXPECT_TRUE(c->ClosedByServer());
  }
  // Closing the sessions does not stop the server: a new connection is taken, and 201001, which
  // the module declines, still gets its answer.
  RawClient later(server.port());
  later.Hello(21, kGreeting);
  later.Request(201001, {}, true);
  EXPECT_TRUE(later.Read());
}

}  // namespace
