// Exit votes go on unchanged to the other clients of the sender's table and
// to no other table; a started player who leaves makes the server tell the
// rest of his table that the game ended.
#include <gtest/gtest.h>

#include <cstring>

#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/table_relay.h"
#include "raw_client.h"

using gameserver::GameServer;
using gameserver_test::kGreeting;
using gameserver_test::RawClient;

namespace {

std::vector<uint8_t> Head(uint32_t user, int32_t table, int32_t chair, size_t size) {
  std::vector<uint8_t> b(size, 0);
  StoreLe32(b.data(), user);
  StoreLe32(b.data() + 4, 1);
  StoreLe32(b.data() + 8, uint32_t(table));
  StoreLe32(b.data() + 12, uint32_t(chair));
  return b;
}

constexpr uint32_t kMarker = 211030;

class TableRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.AddModule(std::make_unique<gameserver::TableRelay>(server));
    ASSERT_TRUE(server.Start(0));
    a = std::make_unique<RawClient>(server.port());
    b = std::make_unique<RawClient>(server.port());
    stranger = std::make_unique<RawClient>(server.port());
    for (auto* c : {a.get(), b.get(), stranger.get()}) c->Hello(21, kGreeting);
    a->Request(201160, Head(7001, 5, 0, 16), false);
    b->Request(201160, Head(7002, 5, 2, 16), false);
    stranger->Request(201160, Head(7003, 6, 1, 16), false);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(server.WaitForRequest(201160, 3000));
  }
  // The next message a client has, after everything sent before the marker.
  uint32_t NextCode(RawClient& c) {
    auto m = c.Read();
    return m ? m->code : 0;
  }

  GameServer server;
  std::unique_ptr<RawClient> a, b, stranger;
};

TEST_F(TableRelayTest, ExitVotesReachTheTableUnchangedAndNoOtherTable) {
  std::vector<uint8_t> ask = Head(7001, 5, 0, 80);
  std::memcpy(ask.data() + 16, "I must go", 9);
  a->Request(400006, ask, false);
  auto relayed = b->Read();
  ASSERT_TRUE(relayed);
  EXPECT_EQ(relayed->code, 400006u);
  EXPECT_EQ(relayed->body, ask);
  b->Request(400007, Head(7002, 5, 2, 40), false);
  auto answer = a->Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, 400007u);
  EXPECT_EQ(answer->body, Head(7002, 5, 2, 40));
  a->Request(400006, Head(7001, 5, 0, 40), false);  // too short: dropped
  ASSERT_TRUE(server.WaitForRequest(400006, 3000));
  ASSERT_TRUE(server.WaitForRequest(400006, 3000));
  server.Notify(kMarker);
  EXPECT_EQ(NextCode(*b), kMarker);
  EXPECT_EQ(NextCode(*stranger), kMarker);
}

TEST_F(TableRelayTest, AStartedPlayerWhoLeavesEndsTheGameForHisTable) {
  a->Request(201120, Head(7001, 5, 0, 96), false);
  auto ended = b->Read();
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->code, 211000u);
  ASSERT_EQ(ended->body.size(), 28u);
  EXPECT_EQ(LoadLe32(ended->body.data()), 7001u);
  EXPECT_EQ(LoadLe32(ended->body.data() + 4), 0u);  // his chair
  EXPECT_EQ(LoadLe32(ended->body.data() + 8), 1u);  // forced: the game had started
  server.Notify(kMarker);
  EXPECT_EQ(NextCode(*stranger), kMarker);
  EXPECT_EQ(NextCode(*a), kMarker);  // the leaver is not told
}

}  // namespace
