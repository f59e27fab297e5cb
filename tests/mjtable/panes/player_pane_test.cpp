// The player list's see-hand permission: the person menu offers it only
// for a watcher of the own chair and only to a seated player; choosing it
// sends the answer to the stand-in server, keeps the allowed watchers and
// writes the chat line; an answer that cannot be sent changes nothing.
#include <gtest/gtest.h>

#include "framework/uikit/bitmap_btn_dlg.h"
#include "platform/afx/common_controls.h"
#include "tests/mjtable/panes/frame_fixture.h"
#include "tests/mjtable/support/loopback_table.h"

namespace mj_test {
namespace {

class PlayerPane : public FrameScreen {
 protected:
  static constexpr uint32_t kOwnWatcher = 601;
  static constexpr uint32_t kOtherWatcher = 602;

  void SetUp() override {
    FrameScreen::SetUp();
    OzlLogInit(nullptr, OZL_LOG_CRLF);
    RegisterSocketWindowClass();
    auto module = std::make_unique<CannedGame>();
    server.AddModule(std::move(module));
    ASSERT_TRUE(server.Start(0));
    ASSERT_NO_FATAL_FAILURE(ConnectLoopback(connection, app, uint16_t(server.port())));
    Watcher(0, kOwnWatcher, "看客", app.chair);
    Watcher(1, kOtherWatcher, "路人", 1);
    OpenTest();
    frame->SendMessage(WM_GAME_READY);
    Chat()->lines.clear();
  }
  void TearDown() override {
    connection.Close();
    server.Stop();
    FrameScreen::TearDown();
  }
  void Watcher(int slot, uint32_t id, const char* name, int32_t chair) {
    PlayerRecord& r = app.state.Watcher(slot);
    r.SetUserId(id);
    r.SetName(name);
    r.SetChair(chair);
    r.SetWatching(1);
  }
  // The person menu of a user's row, opened from the keyboard.
  const WatchEntry& MenuOf(uint32_t user) {
    CSortListCtrl& list = Players()->List();
    const int row = list.FindItemByData(user);
    EXPECT_GE(row, 0) << user;
    list.ClearSelection();
    list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    Players()->SendMessage(WM_CONTEXTMENU, WPARAM(list.m_hWnd), MAKELPARAM(0xFFFF, 0xFFFF));
    return Players()->watch;
  }
  // The next see-hand answer the server received: watcher and permission.
  std::pair<uint32_t, uint32_t> Answer() {
    gameserver::Request request;
    EXPECT_TRUE(server.WaitForRequest(mj_request::kSeeHandReply, 3000, &request));
    if (request.body.size() < 24) return {0, 99};
    return {LoadLe32(request.body.data() + 16), LoadLe32(request.body.data() + 20)};
  }

  gameserver::GameServer server;
  TestConnection connection;
};

TEST_F(PlayerPane, AWatcherOfTheOwnChairIsAllowedThenForbidden) {
  const WatchEntry& entry = MenuOf(kOwnWatcher);
  EXPECT_FALSE(entry.grayed);
  EXPECT_EQ(entry.text, L"允许看客看牌");

  Players()->SendMessage(WM_COMMAND, CGamePlayerView::kCmdAllowWatch);
  EXPECT_EQ(Answer(), std::make_pair(kOwnWatcher, 1u));
  EXPECT_TRUE(Players()->IsWatchAllowed(kOwnWatcher));
  ASSERT_EQ(Chat()->lines.size(), 1u);
  EXPECT_EQ(Chat()->lines[0], " <c=2906200>p2允许看客看牌 \r\n");
  EXPECT_EQ(MenuOf(kOwnWatcher).text, L"禁止看客看牌");

  Players()->SendMessage(WM_COMMAND, CGamePlayerView::kCmdAllowWatch);
  EXPECT_EQ(Answer(), std::make_pair(kOwnWatcher, 0u));
  EXPECT_FALSE(Players()->IsWatchAllowed(kOwnWatcher));
  EXPECT_EQ(Chat()->lines.back(), " <c=2906200>p2禁止看客看牌 \r\n");
  EXPECT_EQ(MenuOf(kOwnWatcher).text, L"允许看客看牌");
}

TEST_F(PlayerPane, ThePopupsAnswerTakesTheSameWay) {
  Players()->PostMessage(WM_SEEHAND_ANSWER, kOwnWatcher, 1);
  afx_test::Pump();
  EXPECT_EQ(Answer(), std::make_pair(kOwnWatcher, 1u));
  EXPECT_TRUE(Players()->IsWatchAllowed(kOwnWatcher));
}

TEST_F(PlayerPane, TheEntryStaysGreyedWhereThePlayerHasNoSay) {
  EXPECT_TRUE(MenuOf(kOtherWatcher).grayed);      // watches another chair
  EXPECT_EQ(MenuOf(kOtherWatcher).text, L"允许路人看牌");
  EXPECT_TRUE(MenuOf(1001).grayed);               // a player, not a watcher
  app.watching = 1;
  EXPECT_TRUE(MenuOf(kOwnWatcher).grayed);        // this client only watches
}

// The connection's own refusal of the request.
class RefusingConnection : public TestConnection {
 public:
  BOOL SendSeeHandReply(uint32_t, int) override {
    ++refused;
    return FALSE;
  }
  int refused = 0;
};

TEST_F(PlayerPane, AnAnswerThatCannotBeSentChangesNothing) {
  Players()->SendMessage(WM_COMMAND, CGamePlayerView::kCmdAllowWatch);  // no row chosen yet
  RefusingConnection refusing;
  app.connection = &refusing;
  MenuOf(kOwnWatcher);
  Players()->SendMessage(WM_COMMAND, CGamePlayerView::kCmdAllowWatch);
  EXPECT_EQ(refusing.refused, 1);
  app.connection = nullptr;  // none at all
  Players()->SendMessage(WM_COMMAND, CGamePlayerView::kCmdAllowWatch);
  EXPECT_FALSE(Players()->IsWatchAllowed(kOwnWatcher));
  EXPECT_TRUE(Chat()->lines.empty());
  EXPECT_EQ(MenuOf(kOwnWatcher).text, L"允许看客看牌");
}

}  // namespace
}  // namespace mj_test
