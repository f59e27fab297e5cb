// What the game's router adds: the exit vote's messages (never passed to
// the mahjong layer, refused when short), the answer's words, the tally's
// column per hand result and the forced exit's penalty text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/qorv_frame_link.h"
#include "game/app/qorv_msg_router.h"
#include "mjtable/support/fake_mj_app.h"
#include "platform/afx/win_thread.h"

namespace {

using mj_test::FakeMJApp;

// Stands in for the main window through both of its bases, so the one object the app hands out as
// its frame also records the votes and tally bodies that reach it.
class LinkFrame : public mj_test::FakeFrame, public CQorvFrameLink {
 public:
  explicit LinkFrame(mj_test::RecordingScene& log) : FakeFrame(log) {}
  void ShowExitVote(uint32_t requester, std::span<const char, kReasonBytes>) override { votes.push_back(requester); }
  void AddTallyHand(std::span<const uint8_t> body) override { tally.emplace_back(body.begin(), body.end()); }
  std::vector<uint32_t> votes;
  std::vector<std::vector<uint8_t>> tally;
};

class RouterApp : public FakeMJApp {
 public:
  CGameFrameLink* GetMainFrame() override { return has_frame ? &link_frame : nullptr; }
  // The log belongs to the base class, which is constructed before this member, so the frame can
  // bind to it here and share one call list with the app.
  LinkFrame link_frame{log};
};

class ChatRouter : public CQorvMsgRouter {
 public:
  void AppendChat(const char* markup) override { lines.emplace_back(markup); }
  std::vector<std::string> lines;
};

// Builds a zero-filled body and writes each value little-endian at its byte offset. The caller
// must keep offset + 4 within the size, since nothing checks it here.
std::vector<uint8_t> Words(size_t bytes, std::initializer_list<std::pair<size_t, uint32_t>> words) {
  std::vector<uint8_t> body(bytes, 0);
  for (auto [at, value] : words) StoreLe32(body.data() + at, value);
  return body;
}

class Router : public ::testing::Test {
 protected:
  void SetUp() override {
    router.SetMJApp(&app);
    afx::SetCurrentThread(&app);
  }
  // The current thread pointer outlives the fixture, so it is cleared before the app it points to
  // is destroyed.
  void TearDown() override { afx::SetCurrentThread(nullptr); }
  RouterApp app;
  ChatRouter router;
};

// 0x80000000 has only its top bit set, so a test for exactly 1 or for a positive signed value
// would wrongly report a refusal.
TEST_F(Router, AnAnswerSaysAgreedForAnyNonzeroValue) {
  const struct {
    uint32_t agree;
    const char* line;
  } cases[] = {
      {0, " <c=2906200>p3拒绝p1的退出请求 \r\n"},
      {1, " <c=2906200>p3答应p1的退出请求 \r\n"},
      {0x80000000u, " <c=2906200>p3答应p1的退出请求 \r\n"},
  };
  for (const auto& c : cases) {
    router.lines.clear();
    // The word at 0 names who answers (1003, shown as p3), the one at 16 who asked (1001, p1), and
    // the one at 20 holds the answer.
    router.Dispatch(qorv_message::kExitAnswer, Words(40, {{0, 1003}, {16, 1001}, {20, c.agree}}));
    ASSERT_EQ(router.lines.size(), 1u);
    EXPECT_EQ(router.lines[0], c.line);
  }
}

// 79 and 39 bytes are each one short of the 80 and 40 that the neighbouring tests send with
// success.
TEST_F(Router, ShortVoteMessagesAreRefusedAndReachNobody) {
  router.Dispatch(qorv_message::kExitRequest, Words(79, {{0, 1001}}));
  router.Dispatch(qorv_message::kExitAnswer, Words(39, {{0, 1001}}));
  EXPECT_TRUE(router.lines.empty());
  EXPECT_TRUE(app.link_frame.votes.empty());
  EXPECT_TRUE(app.log.calls.empty()) << "nothing reached the mahjong layer's handlers";
}

TEST_F(Router, AReasonWithoutItsNulStillOpensTheVote) {
  std::vector<uint8_t> body = Words(80, {{0, 1002}});
  // Fills all 64 bytes from offset 16 to the end, so a reader looking for a terminator would run
  // past the body.
  std::fill(body.begin() + 16, body.end(), uint8_t('z'));
  router.Dispatch(qorv_message::kExitRequest, body);
  ASSERT_EQ(app.link_frame.votes.size(), 1u);
  EXPECT_EQ(app.link_frame.votes[0], 1002u);
  ASSERT_EQ(router.lines.size(), 1u);
  EXPECT_EQ(router.lines[0], " <c=2906200>p2请求退出 \r\n");
}

TEST_F(Router, EveryHandResultAddsItsTallyColumnAfterTheChatLine) {
  std::vector<uint8_t> result(3224, 0);
  StoreLe32(result.data() + 320, 40);
  router.Dispatch(211080, result);
  ASSERT_EQ(app.link_frame.tally.size(), 1u);
  EXPECT_EQ(app.link_frame.tally[0], result);
  const auto names = app.log.Names();
  const auto chat = std::find(names.begin(), names.end(), "ShowHandResultText");
  const auto scene = std::find(names.begin(), names.end(), "OnHandResult");
  ASSERT_NE(chat, names.end());
  ASSERT_NE(scene, names.end());
  // Both iterators point into the same list, so the smaller one is the earlier call: the chat text
  // comes before the scene's result.
  EXPECT_LT(chat, scene);
  // A short result reaches nobody.
  router.Dispatch(211080, std::vector<uint8_t>(3223, 0));
  EXPECT_EQ(app.link_frame.tally.size(), 1u);
}

// The losses travel as negative numbers in two's complement and are shown without their sign: -30
// at offset 24 becomes 30两, -20 at offset 20 becomes 20分.
TEST_F(Router, AForcedExitTellsThePenaltyAndClosesTheTable) {
  // Chair 1 left a running game: 30 silver and 20 points taken from it.
  const auto body = Words(28, {{0, 1001}, {4, 1}, {8, 1}, {20, uint32_t(-20)}, {24, uint32_t(-30)}});
  router.Dispatch(211000, body);
  ASSERT_EQ(app.box_texts.size(), 1u);
  EXPECT_EQ(app.box_texts[0], "p1 已经强行退出，游戏结束。(扣除30两,20分)|确定|取消");
  const auto names = app.log.Names();
  EXPECT_NE(std::find(names.begin(), names.end(), "CloseConnection"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "PostClose"), names.end());

  // A plain leave.
  app.box_texts.clear();
  // With 0 at offset 8 and no amounts, the text says the player left and names no penalty.
  router.Dispatch(211000, Words(28, {{0, 1003}, {4, 3}, {8, 0}}));
  ASSERT_EQ(app.box_texts.size(), 1u);
  EXPECT_EQ(app.box_texts[0], "p3 已经离开，游戏结束。|确定|取消");
}

TEST_F(Router, AClosedSessionWithoutAMainWindowOrThreadOnlyClosesTheConnection) {
  const auto body = Words(28, {{0, 1001}, {4, 1}, {8, 1}});
  app.has_frame = false;
  router.Dispatch(211000, body);
  app.has_frame = true;
  afx::SetCurrentThread(nullptr);
  router.Dispatch(211000, body);
  EXPECT_TRUE(app.box_texts.empty());
  const auto names = app.log.Names();
  // Two dispatches, one without a frame and one without a thread, give one CloseConnection each;
  // neither may show a box or post a close.
  EXPECT_EQ(std::count(names.begin(), names.end(), "CloseConnection"), 2);
  EXPECT_EQ(std::count(names.begin(), names.end(), "PostClose"), 0);
}

}  // namespace
