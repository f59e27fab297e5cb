// Chat lines and exit votes go on to the other clients of the sender's
// table and to no other table, votes once while a vote is open, chat within
// its allowance; a started player who leaves makes the server tell the rest
// of his table that the game ended, and a watcher who goes is told to his
// table once. Who speaks is who entered: a session
// that never entered, or a forged head, changes nothing at the table.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/table_relay.h"
#include "raw_client.h"

using gameserver::GameServer;
using gameserver_test::kGreeting;
using gameserver_test::RawClient;

namespace {

constexpr int32_t kRoom = 1;

std::vector<uint8_t> Head(uint32_t user, int32_t table, int32_t chair, size_t size) {
  std::vector<uint8_t> b(size, 0);
  StoreLe32(b.data(), user);
  StoreLe32(b.data() + 4, kRoom);
  StoreLe32(b.data() + 8, uint32_t(table));
  StoreLe32(b.data() + 12, uint32_t(chair));
  return b;
}

std::vector<uint8_t> EnterRecord(uint32_t user, int32_t table, int32_t chair, bool watching = false) {
  std::vector<uint8_t> b(208, 0);
  StoreLe32(b.data(), user);
  StoreLe32(b.data() + 12, kRoom);
  StoreLe32(b.data() + 16, uint32_t(table));
  StoreLe32(b.data() + 20, uint32_t(chair));
  StoreLe32(b.data() + 56, watching ? 1 : 0);
  return b;
}

std::vector<uint8_t> Answer(uint32_t user, int32_t table, int32_t chair, uint32_t requester) {
  std::vector<uint8_t> b = Head(user, table, chair, 40);
  StoreLe32(b.data() + 16, requester);
  StoreLe32(b.data() + 20, 1);
  return b;
}

// A chat line (201210) in the sender's head, with its text.
std::vector<uint8_t> ChatLine(uint32_t user, int32_t table, int32_t chair, const std::string& text) {
  std::vector<uint8_t> b = Head(user, table, chair, 128);
  std::memcpy(b.data() + 48, text.data(), text.size());
  return b;
}

constexpr uint32_t kMarker = 211030;
constexpr uint32_t kWatcherLeft = 211020;

// The chat lines a client got before the marker; -1 when no marker came.
int ChatLinesBeforeMarker(RawClient& c) {
  int lines = 0;
  for (auto m = c.Read(); m; m = c.Read()) {
    if (m->code == kMarker) return lines;
    lines += m->code == 201210;
  }
  return -1;
}

class TableRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.AddModule(std::make_unique<gameserver::TableRelay>(server, [this] { return now.load(); }));
    ASSERT_TRUE(server.Start(0));
    a = std::make_unique<RawClient>(server.port());
    b = std::make_unique<RawClient>(server.port());
    stranger = std::make_unique<RawClient>(server.port());
    for (auto* c : {a.get(), b.get(), stranger.get()}) c->Hello(21, kGreeting);
    Seat(*a, 7001, 5, 0);
    Seat(*b, 7002, 5, 2);
    Seat(*stranger, 7003, 6, 1);
  }
  void Seat(RawClient& c, uint32_t user, int32_t table, int32_t chair) {
    c.Request(200110, EnterRecord(user, table, chair), true);
    auto entered = c.Read();
    ASSERT_TRUE(entered);
    ASSERT_EQ(entered->code, 200500u);
    c.Request(201160, Head(user, table, chair, 16), false);
    ASSERT_TRUE(server.WaitForRequest(201160, 3000));
  }
  // The next message a client has, after everything sent before the marker.
  uint32_t NextCode(RawClient& c) {
    auto m = c.Read();
    return m ? m->code : 0;
  }

  std::atomic<uint64_t> now{1000000};  // the relay's clock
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
  b->Request(400007, Answer(7002, 5, 2, 7001), false);
  auto answer = a->Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, 400007u);
  EXPECT_EQ(answer->body, Answer(7002, 5, 2, 7001));
  a->Request(400006, Head(7001, 5, 0, 40), false);  // too short: dropped
  ASSERT_TRUE(server.WaitForRequest(400006, 3000));
  ASSERT_TRUE(server.WaitForRequest(400006, 3000));
  server.Notify(kMarker);
  EXPECT_EQ(NextCode(*b), kMarker);
  EXPECT_EQ(NextCode(*stranger), kMarker);
}

TEST_F(TableRelayTest, AChatLineReachesTheRestOfTheTableUnderItsSendersName) {
  // A forged head and a text that runs to the record's end.
  std::vector<uint8_t> line = Head(7002, 6, 3, 128);
  std::memcpy(line.data() + 48, "<><z=7>", 7);
  std::vector<uint8_t> overlong(300, uint8_t('x'));
  std::memcpy(overlong.data(), line.data(), 48);
  a->Request(201210, line, false);
  a->Request(201210, overlong, false);
  ASSERT_TRUE(server.WaitForRequest(201210, 3000));
  ASSERT_TRUE(server.WaitForRequest(201210, 3000));
  server.Notify(kMarker);
  auto relayed = b->Read();
  ASSERT_TRUE(relayed);
  EXPECT_EQ(relayed->code, 201210u);
  std::vector<uint8_t> expected = Head(7001, 5, 0, 128);
  std::memcpy(expected.data() + 48, "<><z=7>", 7);
  EXPECT_EQ(relayed->body, expected) << "the sender is who entered";
  auto cut = b->Read();
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->body.size(), 128u);
  EXPECT_EQ(cut->body.back(), 0) << "the text ends inside its record";
  EXPECT_EQ(NextCode(*b), kMarker);
  EXPECT_EQ(NextCode(*a), kMarker) << "the sender shows its own line itself";
  EXPECT_EQ(NextCode(*stranger), kMarker) << "another table hears nothing";
}

TEST_F(TableRelayTest, ARequestIsRelayedOnceWhileItsVoteIsOpenAndTheHeadIsTheSenders) {
  // Another user's name in the head does not make the request his.
  std::vector<uint8_t> forged = Head(7002, 6, 3, 80);
  for (int i = 0; i < 600; ++i) a->Request(400006, forged, false);
  a->Request(201020, {}, false);  // handled after all of them
  ASSERT_TRUE(server.WaitForRequest(201020, 5000));
  server.Notify(kMarker);
  auto relayed = b->Read();
  ASSERT_TRUE(relayed);
  EXPECT_EQ(relayed->code, 400006u);
  EXPECT_EQ(relayed->body, Head(7001, 5, 0, 80));
  EXPECT_EQ(NextCode(*b), kMarker) << "a second request of the open vote was relayed";
  EXPECT_EQ(NextCode(*stranger), kMarker);
  EXPECT_EQ(NextCode(*a), kMarker);
  // Once everybody answered, the requester may ask again.
  b->Request(400007, Answer(7002, 5, 2, 7001), false);
  b->Request(400007, Answer(7002, 5, 2, 7001), false);  // answered already: dropped
  ASSERT_TRUE(server.WaitForRequest(400007, 3000));
  ASSERT_TRUE(server.WaitForRequest(400007, 3000));
  server.Notify(kMarker);
  EXPECT_EQ(NextCode(*a), 400007u);
  EXPECT_EQ(NextCode(*a), kMarker);
  EXPECT_EQ(NextCode(*b), kMarker);
  a->Request(400006, Head(7001, 5, 0, 80), false);
  EXPECT_EQ(NextCode(*b), 400006u);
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

TEST_F(TableRelayTest, AForgedLeaveChangesNothingAtTheTable) {
  // Neither a connection that never entered nor a watcher speaks for a
  // chair, whatever their heads say; a player's head names only himself.
  RawClient intruder(server.port());
  intruder.Hello(21, kGreeting);
  intruder.Request(201160, Head(7001, 5, 0, 16), false);
  intruder.Request(201120, Head(7001, 5, 0, 96), false);
  intruder.Request(400006, Head(7001, 5, 0, 80), false);
  RawClient watcher(server.port());
  watcher.Hello(21, kGreeting);
  watcher.Request(200110, EnterRecord(7009, 5, 0, true), true);
  ASSERT_TRUE(watcher.Read());
  watcher.Request(201160, Head(7009, 5, 0, 16), false);
  watcher.Request(201120, Head(7009, 5, 0, 96), false);
  stranger->Request(201120, Head(7001, 5, 0, 96), false);  // seated at table 6
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(server.WaitForRequest(201120, 3000));
  server.Notify(kMarker);
  // The watcher's leave tells only that he went.
  EXPECT_EQ(NextCode(*a), kWatcherLeft);
  EXPECT_EQ(NextCode(*a), kMarker);
  EXPECT_EQ(NextCode(*b), kWatcherLeft);
  EXPECT_EQ(NextCode(*b), kMarker);
  // The table still plays: its vote reaches the other player.
  a->Request(400006, Head(7001, 5, 0, 80), false);
  EXPECT_EQ(NextCode(*b), 400006u);
}

// A flood of chat: the others see the sender's burst and no more, the
// sender is told once a pause in a line of the server's own, and a pause
// later he may talk again.
TEST_F(TableRelayTest, ChatPastItsAllowanceReachesNobodyAndTheSenderIsTold) {
  using gameserver::ChatAllowances;
  using gameserver::TableRelay;
  auto line = [](int n) { return ChatLine(7001, 5, 0, "line " + std::to_string(n)); };
  constexpr int kFlood = 40;
  for (int i = 0; i < kFlood; ++i) a->Request(201210, line(i), false);
  a->Request(201020, {}, false);  // handled after all of them
  ASSERT_TRUE(server.WaitForRequest(201020, 5000));
  server.Notify(kMarker);
  for (int i = 0; i < ChatAllowances::kBurst; ++i) {
    auto relayed = b->Read();
    ASSERT_TRUE(relayed);
    ASSERT_EQ(relayed->code, 201210u) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(relayed->body.data()) + 48), "line " + std::to_string(i));
  }
  EXPECT_EQ(NextCode(*b), kMarker) << "a line past the allowance was relayed";
  auto told = a->Read();
  ASSERT_TRUE(told);
  ASSERT_EQ(told->code, 201210u);
  ASSERT_EQ(told->body.size(), 128u);
  EXPECT_EQ(LoadLe32(told->body.data()), gameserver::kServerUserId) << "the server's own line";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(told->body.data()) + 48), TableRelay::kChatTooFast);
  EXPECT_EQ(NextCode(*a), kMarker) << "told more than once a pause";
  EXPECT_EQ(NextCode(*stranger), kMarker);

  // A pause later one more line goes, and the next is held back again.
  now += ChatAllowances::kPauseMs;
  a->Request(201210, line(100), false);
  a->Request(201210, line(101), false);
  a->Request(201020, {}, false);
  ASSERT_TRUE(server.WaitForRequest(201020, 5000));
  server.Notify(kMarker);
  auto later = b->Read();
  ASSERT_TRUE(later);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(later->body.data()) + 48), "line 100");
  EXPECT_EQ(NextCode(*b), kMarker);
  EXPECT_EQ(NextCode(*a), 201210u) << "told again a pause later";
  EXPECT_EQ(NextCode(*a), kMarker);
}

// Whether he says he leaves or his connection just ends, the players of his
// table learn once that the watcher went, with his user id, the chair he
// watched and his watching flag where a player record has them.
TEST_F(TableRelayTest, AWatcherWhoGoesIsToldToHisTableOnce) {
  for (const bool says_so : {true, false}) {
    SCOPED_TRACE(says_so ? "leave request" : "connection ends");
    auto watcher = std::make_unique<RawClient>(server.port());
    watcher->Hello(21, kGreeting);
    watcher->Request(200110, EnterRecord(7009, 5, 2, true), true);
    ASSERT_TRUE(watcher->Read());
    if (says_so) {
      watcher->Request(201120, Head(7009, 5, 2, 96), false);
      ASSERT_TRUE(server.WaitForRequest(201120, 3000));
    }
    watcher.reset();
    ASSERT_TRUE(server.WaitForSessions(3, 5000));
    server.Notify(kMarker);
    for (RawClient* player : {a.get(), b.get()}) {
      auto gone = player->Read();
      ASSERT_TRUE(gone);
      EXPECT_EQ(gone->code, kWatcherLeft);
      ASSERT_EQ(gone->body.size(), 320u);
      EXPECT_EQ(LoadLe32(gone->body.data()), 7009u);
      EXPECT_EQ(LoadLe32(gone->body.data() + 144), 2u);  // the chair he watched
      EXPECT_EQ(LoadLe32(gone->body.data() + 148), 1u);  // watching
      EXPECT_EQ(NextCode(*player), kMarker) << "told twice";
    }
    EXPECT_EQ(NextCode(*stranger), kMarker) << "another table hears nothing";
  }
}

// Watchers who come back, as themselves or under a fresh id, find their
// machine's allowance as they left it: however often they reconnect, the
// players hear one burst of their lines, a pause later one more line, and
// the players' own lines still go.
TEST_F(TableRelayTest, ReconnectingWatchersGetNoFreshAllowance) {
  using gameserver::ChatAllowances;
  constexpr int kComings = 12;
  auto come_and_talk = [&](uint32_t user, int lines) {
    RawClient watcher(server.port());
    watcher.Hello(21, kGreeting);
    watcher.Request(200110, EnterRecord(user, 5, 0, true), true);
    auto entered = watcher.Read();
    ASSERT_TRUE(entered);
    ASSERT_EQ(entered->code, 200500u);
    for (int n = 0; n < lines; ++n) watcher.Request(201210, ChatLine(user, 5, 0, "line " + std::to_string(n)), false);
    watcher.Request(201020, {}, false);  // handled after all of them
    ASSERT_TRUE(server.WaitForRequest(201020, 5000));
  };
  for (int i = 0; i < kComings; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NO_FATAL_FAILURE(come_and_talk(i % 2 ? 7009 : 7100 + uint32_t(i), ChatAllowances::kBurst));
  }
  ASSERT_TRUE(server.WaitForSessions(3, 5000));
  server.Notify(kMarker);
  EXPECT_EQ(ChatLinesBeforeMarker(*a), ChatAllowances::kBurst) << "a watcher coming back bought more";
  EXPECT_EQ(ChatLinesBeforeMarker(*b), ChatAllowances::kBurst);

  now += ChatAllowances::kPauseMs;
  ASSERT_NO_FATAL_FAILURE(come_and_talk(7200, 2));
  a->Request(201210, ChatLine(7001, 5, 0, "still here"), false);
  a->Request(201020, {}, false);
  ASSERT_TRUE(server.WaitForRequest(201020, 5000));
  server.Notify(kMarker);
  EXPECT_EQ(ChatLinesBeforeMarker(*b), 2) << "a pause later: one watcher's line and the player's";
  EXPECT_EQ(ChatLinesBeforeMarker(*a), 1);
}

}  // namespace
