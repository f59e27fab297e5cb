// The chat pane's table lines: the state text and round header when the
// table is entered, the hand result, a player who started, a see-hand
// permission; records too short for what they name are dropped; and the
// empty white pane that stands in when the chat cannot be made.
#include <gtest/gtest.h>

#include <vector>

#include "framework/panes/advert_view.h"
#include "platform/core/le_bytes.h"
#include "tests/mjtable/panes/frame_fixture.h"

namespace mj_test {
namespace {

class ChatPane : public FrameScreen {
 protected:
  void SetUp() override {
    FrameScreen::SetUp();
    PlayerRecord& w = app.state.Watcher(0);
    w.SetUserId(601);
    w.SetName("看客");
    w.SetChair(2);
    w.SetWatching(1);
    app.state.Player(1).SetNickname("小南");
  }
  // Words of a record from the server.
  static std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes(4 * words.size());
    size_t at = 0;
    for (uint32_t w : words) StoreLe32(bytes.data() + 4 * at++, w);
    return bytes;
  }
};

TEST_F(ChatPane, ReadyWritesTheStateAndTheRoundHeaderOnlyDuringAHand) {
  OpenTest();
  info.SetWord(14, 0);
  frame->SendMessage(WM_GAME_READY);
  ASSERT_NE(Chat(), nullptr);
  ASSERT_EQ(Chat()->lines.size(), 2u);
  EXPECT_NE(Chat()->lines[0].find("您的位置"), std::string::npos);
  EXPECT_EQ(Chat()->lines[1], "<c=255>state\r\n");

  Chat()->lines.clear();
  info.SetWord(14, int32_t(CMJGameInfo::kHandRunning));
  info.SetWord(8, 3);   // the hand's number
  info.SetWord(11, 1);  // the dealer's chair
  Chat()->SendMessage(WM_GAME_READY);
  ASSERT_EQ(Chat()->lines.size(), 3u);
  EXPECT_EQ(Chat()->lines[2].rfind("【第3局】庄：<c=255>p1 <>", 0), 0u) << Chat()->lines[2];
}

TEST_F(ChatPane, TableLinesInTheirMarkup) {
  OpenTest();
  frame->ShowSeeHandAnswer(Words({1002, 7, 12, 2, 601, 1, 0, 0, 0, 0}));
  frame->ShowSeeHandAnswer(Words({1002, 7, 12, 2, 601, 0, 0, 0, 0, 0}));
  frame->ShowPlayerStarted(Words({1001, 7, 12, 1}));
  frame->ShowHandResultText(Words({0}));
  frame->ShowRoundHeader();
  ASSERT_EQ(Chat()->lines.size(), 5u);
  EXPECT_EQ(Chat()->lines[0], " <c=2906200>p2允许看客看牌 \r\n");
  EXPECT_EQ(Chat()->lines[1], " <c=2906200>p2禁止看客看牌 \r\n");
  EXPECT_EQ(Chat()->lines[2], "<c=8421504> p1[小南] 已经开始\r\n");
  EXPECT_EQ(Chat()->lines[3], "<c=255>result\r\n");
  EXPECT_EQ(Chat()->lines[4].rfind("【第", 0), 0u);
}

TEST_F(ChatPane, RecordsTooShortForTheirWordsAreDropped) {
  OpenTest();
  const std::vector<std::vector<uint8_t>> answers = {{}, Words({1002, 7, 12, 2, 601}),
                                                     std::vector<uint8_t>(23, 1)};
  for (const auto& answer : answers) frame->ShowSeeHandAnswer(answer);
  frame->ShowPlayerStarted(std::vector<uint8_t>(3, 1));
  EXPECT_TRUE(Chat()->lines.empty());
  frame->ShowSeeHandAnswer(std::vector<uint8_t>(24, 0));  // just long enough
  EXPECT_EQ(Chat()->lines.size(), 1u);
}

TEST_F(ChatPane, AWhitePaneStandsInWhenTheChatCannotBeMade) {
  OpenTest({1024, 768}, true);
  EXPECT_EQ(app.IsChatMissing(), 1);
  EXPECT_EQ(frame->GetChatView(), nullptr);
  auto* stand_in = dynamic_cast<CMJChatView2*>(frame->RightColumn().GetPane(CMJGameFrameWnd::kChatRow, 0));
  ASSERT_NE(stand_in, nullptr);

  // The ready message reaches the other panes; lines for the chat go nowhere.
  frame->SendMessage(WM_GAME_READY);
  EXPECT_GT(Players()->List().GetItemCount(), 0);
  EXPECT_TRUE(TableView()->IsStarted());
  frame->ShowSeeHandAnswer(Words({1002, 7, 12, 2, 601, 1}));
  frame->ShowRoundHeader();

  ASSERT_TRUE(PumpMessagesUntil([&] { return scene.frames_drawn > 2; }, 5000));
  Shot shot;
  ASSERT_TRUE(shot.Load(Save("frame_chat_stand_in.png")));
  const RECT r = PaneRect(stand_in);
  const RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  EXPECT_GT(shot.Share(inner, [](Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }), 0.99);
}

}  // namespace
}  // namespace mj_test
