// The server program's table options: with three bots the one client may
// sit in any chair (--chair, as the hall names it), and without bots four
// clients are dealt their hands. The program as hostile peers meet it:
// idle connections holding every descriptor it may open keep no player
// out, and a stop signal ends it at once while its input is an open pipe
// that says nothing.
#include <gtest/gtest.h>

#include <csignal>

#include <memory>
#include <string>
#include <vector>

#include "game/rules/game_records.h"
#include "peers/gameserver/table/table_messages.h"
#include "platform/core/time.h"
#include "support/piped_program.h"
#include "table_client.h"

namespace {

using gameserver_test::FreePort;
using gameserver_test::TableClient;

struct ServerProgram : testsupport::PipedProgram {
  ServerProgram(int port, std::vector<std::string> args)
      : PipedProgram(MJ_GAMESERVER_PROGRAM, Join({"--port", std::to_string(port), "--quiet"}, std::move(args))) {}
  // Started with at most `descriptors` open descriptors, soft and hard.
  ServerProgram(int port, int descriptors, std::vector<std::string> args)
      : PipedProgram("/usr/bin/prlimit",
                     Join({"--nofile=" + std::to_string(descriptors) + ":" + std::to_string(descriptors),
                           MJ_GAMESERVER_PROGRAM, "--port", std::to_string(port), "--quiet"},
                          std::move(args))) {}
  static std::vector<std::string> Join(std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

// A client at `chair` of the program's table, once the program listens.
std::unique_ptr<TableClient> Seat(int port, int32_t chair) {
  const DWORD start = GetTickCount();
  for (;;) {
    auto c = std::make_unique<TableClient>(port, chair, 5000 + uint32_t(chair));
    if (c->raw().connected()) {
      c->Enter();
      return c;
    }
    if (GetTickCount() - start > 5000) return nullptr;
    Sleep(20);
  }
}

// True once the program takes connections on the port.
bool Listens(int port) {
  const DWORD start = GetTickCount();
  while (!gameserver_test::RawClient(port).connected()) {
    if (GetTickCount() - start > 5000) return false;
    Sleep(20);
  }
  return true;
}

// The client's hand as the new hand deals it: 13 tiles, 14 for the banker.
void ExpectDealt(TableClient& c) {
  auto dealt = c.Next(5000);
  ASSERT_TRUE(dealt) << "chair " << c.chair() << " was dealt nothing";
  ASSERT_EQ(dealt->code, gameserver::game_code::kNewHand);
  HandDataRecord data;
  ASSERT_TRUE(data.Assign(dealt->body));
  const int32_t n = data.HandCount(c.chair());
  EXPECT_TRUE(n == 13 || n == 14) << "chair " << c.chair() << ": " << n;
}

TEST(ServerProgram, TheClientSitsInTheChairItIsGivenBesideThreeBots) {
  const int port = FreePort();
  ServerProgram server(port, {"--bots", "3", "--chair", "2"});
  ASSERT_TRUE(server.Started());
  auto client = Seat(port, 2);
  ASSERT_TRUE(client);
  ASSERT_NO_FATAL_FAILURE(ExpectDealt(*client));
}

TEST(ServerProgram, WithoutBotsFourClientsPlay) {
  const int port = FreePort();
  ServerProgram server(port, {"--bots", "0"});
  ASSERT_TRUE(server.Started());
  std::vector<std::unique_ptr<TableClient>> clients;
  for (int32_t chair = 0; chair < 4; ++chair) {
    clients.push_back(Seat(port, chair));
    ASSERT_TRUE(clients.back());
  }
  for (auto& c : clients) ASSERT_NO_FATAL_FAILURE(ExpectDealt(*c));
}

TEST(ServerProgram, AChairOffTheTableIsRefused) {
  ServerProgram server(FreePort(), {"--bots", "3", "--chair", "4"});
  ASSERT_TRUE(server.Started());
  EXPECT_EQ(server.ExitCode(), 2);
}

// Idle connections, greeted and then silent, more than the descriptors the
// program may open: the oldest make way, and a player enters and is dealt.
TEST(ServerProgram, IdleConnectionsHoldingEveryDescriptorKeepNoPlayerOut) {
  constexpr int kDescriptors = 64;
  constexpr int kIdle = 100;
  const int port = FreePort();
  ServerProgram server(port, kDescriptors, {"--bots", "3"});
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(Listens(port));
  std::vector<std::unique_ptr<gameserver_test::RawClient>> idle;
  for (int i = 0; i < kIdle; ++i) {
    idle.push_back(std::make_unique<gameserver_test::RawClient>(port));
    ASSERT_TRUE(idle.back()->connected()) << i;
    idle.back()->Hello(21, gameserver_test::kGreeting);
  }
  auto player = Seat(port, 0);
  ASSERT_TRUE(player);
  ASSERT_NO_FATAL_FAILURE(ExpectDealt(*player));
  EXPECT_TRUE(idle.front()->ClosedByServer()) << "the oldest idle connection stays";
}

// The console's `running 0|1` fixes what every client's game-running check
// hears, a player's at the table too, and `running table` gives the answer
// back to the table, which knows whether its hand runs.
TEST(ServerProgram, TheConsoleSaysWhetherAGameRunsUntilItHandsTheAnswerBack) {
  const int port = FreePort();
  ServerProgram server(port, {"--bots", "3", "--seed", "1"});
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(Listens(port));
  TableClient client(port, 0, 5000);
  client.raw().Hello(21, gameserver_test::kGreeting);
  auto entered = client.Ask(gameserver::code::kEnterGame, gameserver_test::EnterRecord(client.user(), 0, false));
  ASSERT_TRUE(entered);
  ASSERT_EQ(entered->code, gameserver::code::kEntered);
  auto answer = [&] {
    auto r = client.Ask(gameserver::code::kGameRunning, client.Head(32));
    return r ? r->code : ~0u;
  };
  // The console's lines are taken in order: once it answers the last, the
  // ones before it hold.
  auto say = [&](const std::string& line) {
    return server.Say(line) && server.Say("sessions") && server.WaitForLine("session(s) open");
  };
  constexpr uint32_t kRunning = gameserver::code::kGameIsRunning;
  EXPECT_EQ(answer(), 0u) << "the table has dealt no hand";
  ASSERT_TRUE(say("running 1"));
  EXPECT_EQ(answer(), kRunning) << "the console's answer";
  ASSERT_TRUE(say("running table"));
  EXPECT_EQ(answer(), 0u) << "the table's answer again";
  client.Start();
  ASSERT_NO_FATAL_FAILURE(ExpectDealt(client));
  EXPECT_EQ(answer(), kRunning) << "the table's hand runs";
  ASSERT_TRUE(say("running 0"));
  EXPECT_EQ(answer(), 0u) << "the console's answer";
}

// SIGTERM while the program's input is an open pipe that says nothing.
TEST(ServerProgram, AStopSignalEndsItWhileItsInputIsOpenAndIdle) {
  const int port = FreePort();
  ServerProgram server(port, {"--bots", "3"});
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(Listens(port));
  ASSERT_TRUE(server.Signal(SIGTERM));
  EXPECT_EQ(server.ExitCode(), 0) << server.Seen();
}

}  // namespace
