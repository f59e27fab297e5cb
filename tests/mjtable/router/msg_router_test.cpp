// Every server game message reaches the scene operation (and the panes)
// that serve it, one at a time in arrival order, with its body as it
// arrived; bodies too short for what their handler reads reach nobody, nor
// does a hand's result sent again before the next hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "messaging/ozl_log.h"

#include "mjtable/msg_router.h"
#include "mjtable/support/fake_mj_app.h"
#include "platform/core/le_bytes.h"

namespace {

using namespace mj_message;
using Names = std::vector<std::string>;

// One row of the routing table: a message, its body size and the calls it must leave in the log,
// scene and pane calls mixed in the order they are made.
struct Routed {
  DWORD id;
  // Smallest body the handler accepts, since one byte less is refused; zero marks a message sent
  // without a body.
  size_t bytes;
  Names calls;
};

// Row order matters. The hand data row precedes the hand result row, and the order test checks the
// log against these lists joined end to end.
const Routed kRoutes[] = {
    {kHandData, 948, {"ShowRoundHeader", "OnNewHandData"}},
    {kHandResult, 3224, {"UpdateResults", "ShowHandResultText", "OnGameOver", "OnHandResult", "EnterTable"}},
    {kPlayerStarted, 16, {"ShowPlayerStarted"}},
    {kTileThrown, 88, {"RestartTickTimer", "OnTileThrown"}},
    {kTileDrawn, 12, {"OnTileDrawn"}},
    {kSeeHandAsk, 4, {"ShowPlayerCard"}},
    {kSeeHandAnswer, 24, {"OnSeeHandAnswer", "ShowSeeHandAnswer"}},
    {kTilesDealt, 12, {"OnTilesDealt"}},
    {kActionTimeout, 0, {"OnActionTimeout"}},
    {kPengClaimed, 16, {"OnPengClaimed"}},
    {kPengMeld, 32, {"OnPengMeld"}},
    {kChiClaimed, 16, {"OnChiClaimed"}},
    {kChiMeld, 32, {"OnChiMeld"}},
    {kGangClaimed, 32, {"OnGangClaimed"}},
    {kGangOnDiscardMeld, 48, {"OnGangMeld"}},
    {kConcealedGangMeld, 48, {"OnGangMeld"}},
    {kAddedGangMeld, 48, {"OnGangMeld"}},
    {kFlowerReplaced, 28, {"OnFlowerReplaced"}},
    {kPlayerLeftOrBack, 20, {"OnPlayerLeftOrBack"}},
    {kNetBroken, 0, {"NotifyHall", "MessageBox", "DestroyMainWindow"}},
};

// A body whose bytes tell the message apart; counts (dword 2 of the hand
// tiles message) left at zero.
std::vector<uint8_t> BodyOf(DWORD id, size_t bytes) {
  std::vector<uint8_t> body(bytes);
  // The bytes count up from the low byte of the id and wrap at 256, so a body handed to the wrong
  // operation or shifted by a byte does not compare equal.
  for (size_t i = 0; i < bytes; ++i) body[i] = uint8_t(id + i);
  // Four consecutive pattern bytes can never read as a count from 0 to 32, so the message would be
  // refused without this zero. The size check keeps the 11-byte body of the short-body test from
  // being written past its end.
  if (id == kTilesDealt && bytes >= 12) StoreLe32(body.data() + 8, 0);
  return body;
}

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OzlLogInit(nullptr, OZL_LOG_CRLF);  // refusals log lines, not files
    router.SetMJApp(&app);
  }
  // Declared before the router, which is given its address, so the app is destroyed after it.
  mj_test::FakeMJApp app;
  CMJMsgRouter router;
};

TEST_F(RouterTest, EveryMessageReachesItsOperationsInArrivalOrderWithItsBody) {
  Names expected;
  std::vector<std::vector<uint8_t>> sent;
  for (const Routed& r : kRoutes) {
    std::vector<uint8_t> body = BodyOf(r.id, r.bytes);
    router.Dispatch(r.id, body);
    sent.push_back(body);
    // The copy in sent was taken first, so it still holds the original bytes for the comparison
    // below.
    std::fill(body.begin(), body.end(), 0xEE);  // the framework's buffer is gone after the call
    expected.insert(expected.end(), r.calls.begin(), r.calls.end());
  }
  // This has to stop the test on a mismatch, because the loop below indexes the log by position
  // and would run off a shorter one.
  ASSERT_EQ(app.log.Names(), expected);

  // Each scene operation saw its own message's bytes.
  size_t at = 0;
  // The position in the log advances for calls without a body too. OnHandResult, for example, is
  // call 5: two calls from the hand data and three from its own message come before it.
  for (size_t m = 0; m < std::size(kRoutes); ++m) {
    for (const std::string& name : kRoutes[m].calls) {
      const mj_test::Call& call = app.log.calls[at++];
      // Scene operations are recognised by the prefix On, and two of them are exempt from the body
      // check. OnActionTimeout stays in and compares two empty bodies.
      const bool carries_body = name.rfind("On", 0) == 0 && name != "OnNewHandData" && name != "OnGameOver";
      if (carries_body) {
        EXPECT_EQ(call.body, sent[m]) << name;
      }
      // Three kong messages end in this one operation, so the logged value must carry the message
      // id to tell them apart.
      if (name == "OnGangMeld") {
        EXPECT_EQ(call.value, long(kRoutes[m].id));
      }
    }
  }
}

// Each body is one byte under its table size, such as 947 bytes for the hand data. The log is not
// cleared between rows, so one wrongly routed message also fails the rows after it.
TEST_F(RouterTest, BodiesShorterThanTheirLayoutReachNobody) {
  for (const Routed& r : kRoutes) {
    if (r.bytes == 0) continue;
    const std::vector<uint8_t> body = BodyOf(r.id, r.bytes - 1);
    router.Dispatch(r.id, body);
    EXPECT_TRUE(app.log.calls.empty()) << r.id;
  }
  router.Dispatch(kHandData, {});
  EXPECT_TRUE(app.log.calls.empty());
}

// A result counts once until new hand data arrives. The expected totals are 1 after a thousand
// repeats with no hand, 2 after the next hand, and 3 after another, with a result one byte short
// in between adding nothing.
TEST_F(RouterTest, AHandIsSettledOnceWhateverTheServerRepeats) {
  const std::vector<uint8_t> result = BodyOf(kHandResult, 3224), hand = BodyOf(kHandData, 948);
  // Counts a single operation and not the whole log, because the hand data messages add calls of
  // their own.
  auto results_shown = [&] {
    const Names names = app.log.Names();
    return std::count(names.begin(), names.end(), "OnHandResult");
  };
  for (int i = 0; i < 1000; ++i) router.Dispatch(kHandResult, result);
  EXPECT_EQ(results_shown(), 1) << "a result before any hand: the table was entered between hands";
  router.Dispatch(kHandData, hand);
  for (int i = 0; i < 3; ++i) router.Dispatch(kHandResult, result);
  EXPECT_EQ(results_shown(), 2) << "the next hand's result";
  router.Dispatch(kHandResult, BodyOf(kHandResult, 3223));
  router.Dispatch(kHandData, hand);
  router.Dispatch(kHandResult, result);
  EXPECT_EQ(results_shown(), 3);
}

TEST_F(RouterTest, DealtTilesNeedACountThatFitsTheBody) {
  // The count sits at byte 8 and the tiles follow from byte 12, four bytes each. Thirteen tiles
  // need 64 bytes, so 60 are refused; 33 tiles are refused even in a body that holds them, while
  // 32 in 140 bytes just pass.
  const struct { int32_t count; size_t bytes; bool routed; } cases[] = {
      {13, 12 + 4 * 13, true}, {13, 12 + 4 * 12, false}, {-1, 64, false}, {33, 12 + 4 * 33, false}, {32, 140, true},
  };
  for (const auto& c : cases) {
    app.log.calls.clear();
    std::vector<uint8_t> body(c.bytes);
    StoreLe32(body.data() + 8, uint32_t(c.count));
    router.Dispatch(kTilesDealt, body);
    EXPECT_EQ(app.log.calls.size(), c.routed ? 1u : 0u) << c.count << " tiles in " << c.bytes << " bytes";
  }
}

TEST_F(RouterTest, SeeHandAskShowsTheCardUnlessRefusedOrUnwelcome) {
  std::vector<uint8_t> body(4);
  StoreLe32(body.data(), 1001);
  router.Dispatch(kSeeHandAsk, body);
  ASSERT_EQ(app.log.Names(), Names{"ShowPlayerCard"});
  EXPECT_EQ(app.log.calls[0].value, 1001);

  app.log.calls.clear();
  app.state.Player(1).SetUnwelcomeMark(1);
  router.Dispatch(kSeeHandAsk, body);
  EXPECT_TRUE(app.log.calls.empty());

  // The mark is cleared first so that the rejecting flag alone has to stop the card.
  app.state.Player(1).SetUnwelcomeMark(0);
  app.rejecting_see_hand = TRUE;
  router.Dispatch(kSeeHandAsk, body);
  EXPECT_TRUE(app.log.calls.empty());
}

TEST_F(RouterTest, WithoutSceneOrPanesMessagesAreSkipped) {
  app.with_scene = false;
  app.has_frame = false;
  for (const Routed& r : kRoutes) {
    // Its calls go to the hall and the windows, not to the scene or a pane, so silence is not
    // expected of it.
    if (r.id == kNetBroken) continue;
    router.Dispatch(r.id, BodyOf(r.id, r.bytes));
  }
  EXPECT_TRUE(app.log.calls.empty());
}

TEST_F(RouterTest, AForcedExitEndsTheGameWithItsDeductionsAndClosesTheWindow) {
  app.state.Player(1).SetNickname("nick");
  std::vector<uint8_t> body(28);
  StoreLe32(body.data() + 4, 1);
  StoreLe32(body.data() + 8, 1);
  // The deductions arrive as negative numbers, and the text shows them without the sign: -30 here
  // becomes 30分 and -200 at byte 24 becomes 200两.
  StoreLe32(body.data() + 20, uint32_t(-30));
  StoreLe32(body.data() + 24, uint32_t(-200));
  router.Dispatch(211000, body);
  const Names calls = app.log.Names();
  ASSERT_GE(calls.size(), 3u);
  // Just the last three calls are fixed, in this order; whatever is logged before them is left
  // open.
  EXPECT_EQ(Names(calls.end() - 3, calls.end()), (Names{"ToFront", "Countdown", "PostClose"}));
  EXPECT_EQ(app.log.calls[calls.size() - 2].value, 10 * 1000 + 0x41);
  EXPECT_EQ(app.box_texts.back(), "p1[nick] 已经强行退出，游戏结束。(扣除200两,30分)|确定|取消");
}

}  // namespace
