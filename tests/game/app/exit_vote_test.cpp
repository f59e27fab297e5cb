// The exit vote between two clients at one table of the stand-in server on
// loopback: one client's request reaches the other's router, which opens
// the vote popup and writes the request into the chat; the answer goes back
// and the first client's chat says who agreed or refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/qorv_connection.h"
#include "game/app/qorv_frame_link.h"
#include "game/app/qorv_msg_router.h"
#include "mjtable/support/loopback_table.h"
#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/table_relay.h"
#include "platform/core/time.h"
#include "tests/game/support/server_messages.h"

namespace {

using mj_test::FakeMJApp;

// A main frame that keeps the vote popups it was asked for.
class VoteFrame : public mj_test::FakeFrame, public CQorvFrameLink {
 public:
  explicit VoteFrame(mj_test::RecordingScene& log) : FakeFrame(log) {}
  void ShowExitVote(uint32_t requester, std::span<const char, kReasonBytes> reason) override {
    votes.push_back({requester, std::string(reason.data(), reason.size())});
  }
  void AddTallyHand(std::span<const uint8_t>) override { ++tally_hands; }
  struct Vote {
    uint32_t requester;
    std::string reason;
  };
  std::vector<Vote> votes;
  int tally_hands = 0;
};

class VoteApp : public FakeMJApp {
 public:
  CGameFrameLink* GetMainFrame() override { return &vote_frame; }
  VoteFrame vote_frame{log};
};

class ChatRouter : public CQorvMsgRouter {
 public:
  void AppendChat(const char* markup) override { lines.emplace_back(markup); }
  std::vector<std::string> lines;
};

struct Client {
  VoteApp app;
  CQorvConnection connection;
  ChatRouter router;
};

class ExitVote : public ::testing::Test {
 protected:
  void SetUp() override {
    mj_test::PrepareConnectionThread();
    server.AddModule(std::make_unique<gameserver::TableRelay>(server));
    ASSERT_TRUE(server.Start(0));
    for (int i = 0; i < 2; ++i) {
      Client& c = clients[i];
      c.app.chair = i;  // user ids 1000 and 1001
      c.app.table = 3;
      c.router.SetMJApp(&c.app);
      ASSERT_NO_FATAL_FAILURE(mj_test::ConnectLoopback(c.connection, c.app, uint16_t(server.port())));
      // Entered, the start takes the seat at the table the relay reaches.
      CString error;
      ASSERT_TRUE(c.connection.EnterGame(error)) << error.GetString();
      ASSERT_TRUE(c.connection.SendStart(error));
      ASSERT_TRUE(server.WaitForRequest(201160, 3000));
    }
  }
  void TearDown() override {
    for (Client& c : clients) c.connection.Close();
    server.Stop();
    mj_test::DropQueuedServerMessages();
  }

  // The next server message, bounded in time; the relay sends each vote
  // message to the other client only, so the code says whose it is.
  bool Deliver(DWORD want) {
    std::unique_ptr<OzlMsgRecord> record = qorv_test::AwaitServerMessage(want);
    if (!record) return false;
    Client& to = want == qorv_message::kExitRequest ? clients[1] : clients[0];
    to.router.Dispatch(want, qorv_test::BodyOf(*record));
    return true;
  }

  gameserver::GameServer server;
  Client clients[2];
};

TEST_F(ExitVote, TheRequestOpensTheVoteAndTheAnswerReachesTheRequester) {
  // The dialog's limit of 60 bytes arrives whole.
  const std::string reason = "家里有急事，" + std::string(60 - std::string("家里有急事，").size(), '!');
  ASSERT_EQ(reason.size(), 60u);
  EXPECT_TRUE(clients[0].connection.SendExitRequest(reason));
  gameserver::Request sent;
  ASSERT_TRUE(server.WaitForRequest(qorv_request::kExitRequest, 3000, &sent));
  EXPECT_EQ(sent.body.size(), 80u);
  EXPECT_FALSE(sent.needsReply);

  ASSERT_TRUE(Deliver(qorv_message::kExitRequest));
  VoteFrame& frame = clients[1].app.vote_frame;
  ASSERT_EQ(frame.votes.size(), 1u);
  EXPECT_EQ(frame.votes[0].requester, 1000u);
  EXPECT_EQ(frame.votes[0].reason, reason + std::string(4, '\0'));
  ASSERT_EQ(clients[1].router.lines.size(), 1u);
  EXPECT_EQ(clients[1].router.lines[0], " <c=2906200>p0请求退出 \r\n");

  // The vote popup's answer, as the main frame sends it.
  EXPECT_TRUE(clients[1].connection.SendExitAnswer(1000, 1));
  ASSERT_TRUE(server.WaitForRequest(qorv_request::kExitAnswer, 3000, &sent));
  EXPECT_EQ(sent.body.size(), 40u);
  ASSERT_TRUE(Deliver(qorv_message::kExitAnswer));
  ASSERT_EQ(clients[0].router.lines.size(), 1u);
  EXPECT_EQ(clients[0].router.lines[0], " <c=2906200>p1答应p0的退出请求 \r\n");
  EXPECT_TRUE(clients[0].app.vote_frame.votes.empty()) << "the requester gets no vote of its own";
}

TEST_F(ExitVote, AReasonLongerThanTheFieldIsCutAndEndsInNul) {
  EXPECT_TRUE(clients[0].connection.SendExitRequest(std::string(100, 'x')));
  gameserver::Request sent;
  ASSERT_TRUE(server.WaitForRequest(qorv_request::kExitRequest, 3000, &sent));
  ASSERT_EQ(sent.body.size(), 80u);
  EXPECT_EQ(std::string(sent.body.begin() + 16, sent.body.end()), std::string(63, 'x') + '\0');
  EXPECT_EQ(LoadLe32(sent.body.data()), 1000u);
  EXPECT_EQ(LoadLe32(sent.body.data() + 8), 3u);
}

}  // namespace
