// The platform's notifications, dispatched to doubles of the frame, its
// panes and the application.
#include <gtest/gtest.h>

#include "framework/notify_sink.h"
#include "framework/support/fake_app.h"
#include "platform/core/le_bytes.h"
#include "messaging/ozl_log.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

using fw_test::FakeApp;

namespace {

// One object plays the frame and its panes, so whatever way the sink takes through the getters
// ends in the same records. Bodies are noted by size only, because a span is a view that need not
// outlive the call.
struct Panes : CGameChatPane, CGamePlayerPane, CGameTableViewLink, CGameFrameLink {
  void ShowChat(std::span<const uint8_t> r) override { chats.push_back(r.size()); }
  void ShowCall(std::span<const uint8_t> r) override { calls.push_back(r.size()); }
  void ShowWatcherLeave(const PlayerRecord& r) override { left.push_back(r.UserId()); }
  void UpdateUserData(std::span<const uint8_t> b) override { updates.push_back(b.size()); }
  void RemoveUser(PlayerRecord& r) override {
    // The id is noted before the record is cleared; clearing it is what makes a later lookup of
    // that user fail.
    removed.push_back(r.UserId());
    r.Clear();
  }
  void OnGameOver() override { ++games_over; }
  HWND GetSafeHwnd() override { return window; }
  CGameChatPane* GetChatView() override { return has_chat ? this : nullptr; }
  CGamePlayerPane* GetPlayerView() override { return this; }
  CGameTableViewLink* GetTableView() override { return this; }
  void SetTableOpen(BOOL open) override { table_open = open; }

  bool has_chat = true;
  HWND window = nullptr;
  BOOL table_open = TRUE;
  int games_over = 0;
  std::vector<size_t> chats, calls, updates;
  std::vector<uint32_t> left, removed;

  // Sums the recorded pane calls, so that a test can show with one number that nothing happened.
  // The table_open flag is not part of it.
  size_t Effects() const {
    return chats.size() + calls.size() + updates.size() + left.size() + removed.size() + size_t(games_over);
  }
};

LRESULT CALLBACK Quiet(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

HWND MakeWindow() {
  // The static runs the registration once per process, since registering the same class name a
  // second time fails while several tests make windows.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = Quiet;
    wc.lpszClassName = "SinkTestWindow";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowEx(0, "SinkTestWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// The first posted message for `window` of `message`, if any.
bool TakePosted(HWND window, UINT message, MSG* out) {
  MSG msg;
  bool found = false;
  // Goes on after the first match and empties the window's queue, so a later call sees only
  // messages posted since. Messages are removed but not dispatched: a WM_CLOSE taken here does not
  // destroy the window. `out` is written only when the result is true.
  while (PeekMessage(&msg, window, 0, 0, PM_REMOVE))
    if (msg.message == message && !found) {
      *out = msg;
      found = true;
    }
  return found;
}

// Lays the words out little-endian from offset 0 and pads with zeros. The size is a minimum in
// bytes: one word with size 127 gives 127 bytes, three words with size 0 give 12.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words, size_t size = 0) {
  std::vector<uint8_t> body(std::max(size, words.size() * 4));
  size_t at = 0;
  for (uint32_t w : words) StoreLe32(body.data() + 4 * at++, w);
  return body;
}

class NotifySink : public ::testing::Test {
 protected:
  void SetUp() override {
    OzlLogInit(nullptr, OZL_LOG_CRLF);
    sink.SetApp(&app);
    app.frame = &panes;
    // Slot 3 is used while the watcher slots before it are left unfilled, so the sink has to
    // search past them to find user 8080.
    PlayerRecord& watcher = app.state.Watcher(3);
    watcher.SetUserId(8080);
    watcher.SetName("watcher");
  }
  void TearDown() override {
    if (panes.window) DestroyWindow(panes.window);
    if (app.hall) DestroyWindow(app.hall);
  }
  // The sink is given the address of app, and app that of panes. Members are destroyed in reverse
  // order, so the sink goes first and does not outlive what it points to.
  FakeApp app;
  Panes panes;
  CGameNotifySink sink;
};

// One 211030 entry: user, score, silver, the value after it, level title.
void PutEntry(std::vector<uint8_t>& body, size_t i, uint32_t user, int32_t score, int32_t silver,
              uint32_t extra, const std::string& title) {
  // Entries of 52 bytes follow a 20-byte head whose first word is the count; entry 2 starts at
  // 124. Bytes 4 to 7 of an entry are left zero.
  uint8_t* e = body.data() + 20 + 52 * i;
  StoreLe32(e, user);
  StoreLe32(e + 8, uint32_t(score));
  StoreLe32(e + 12, uint32_t(silver));
  StoreLe32(e + 16, extra);
  // The title takes the last 32 bytes of the entry, 20 to 51; a longer one would spill into the
  // next entry's user id.
  memcpy(e + 20, title.data(), std::min<size_t>(title.size(), 32));
}

TEST_F(NotifySink, PlayerDataUpdatesKnownPlayersAndWatchersThenTheList) {
  std::vector<uint8_t> body(20 + 3 * 52);
  StoreLe32(body.data(), 3);
  PutEntry(body, 0, app.user, -40, 12345, 9, "高手");
  PutEntry(body, 1, 4242, 1, 2, 3, "nobody");  // unknown: skipped
  // A title that fills the entry's 32 bytes with two-byte characters is cut
  // to what the record's 16-byte field holds, on a character boundary.
  PutEntry(body, 2, 8080, 7, 8, 0, std::string(16, '\0').replace(0, 16, "一二三四五六七八"));
  sink.Dispatch(211030, body);
  const PlayerRecord& own = *app.FindUserRecord(app.user);
  EXPECT_EQ(own.Score(), -40);
  EXPECT_EQ(own.Silver(), 12345);
  EXPECT_EQ(own.SilverExtra(), 9u);
  EXPECT_EQ(own.LevelTitle(), "高手");
  EXPECT_EQ(app.state.Watcher(3).Silver(), 8);
  EXPECT_EQ(app.state.Watcher(3).LevelTitle(), "一二三四五六七");  // 14 bytes, not 15
  ASSERT_EQ(panes.updates.size(), 1u);
  // The list gets the body whole, all 176 bytes, including the entry of the unknown user.
  EXPECT_EQ(panes.updates[0], body.size());
}

TEST_F(NotifySink, PlayerDataWithNoEntriesStillRefreshesTheList) {
  // The 20-byte head alone is a complete body when the count is 0.
  sink.Dispatch(211030, Words({0}, 20));
  EXPECT_EQ(panes.updates.size(), 1u);
}

TEST_F(NotifySink, EmptyShortAndOvercountedBodiesAreRefusedUnread) {
  // The hall window has to exist here: without one, a 211025 that slipped through would have
  // nowhere to be posted and the last check would prove nothing.
  app.hall = MakeWindow();
  struct Case {
    DWORD code;
    std::vector<uint8_t> body;
  };
  // Several bodies would have a visible effect if they were read after all. 0x40000000 * 52 wraps
  // to 0 in 32 bits, so a narrow size check would let that count pass; 0x90 0x1f is the low half
  // of 8080, the seated watcher; and the 39-byte call names our own user.
  const Case cases[] = {
      {211030, {}},
      {211030, Words({1}, 20 + 51)},          // one entry announced, one byte short
      {211030, Words({0x40000000}, 20 + 52)},  // a count no body can hold
      {201210, {}},
      {201210, Words({app.user}, 127)},
      {201200, {}},
      {201200, Words({1, 2, 3, 4, app.user}, 39)},
      {211025, {}},
      {211025, {1, 2, 3}},
      {211020, {}},
      {211020, {0x90, 0x1f}},
      {211110, {}},
      {211130, {1}},
      {211132, {1, 2}},
  };
  for (const Case& c : cases) sink.Dispatch(c.code, c.body);
  EXPECT_EQ(panes.Effects(), 0u);
  EXPECT_TRUE(app.sounds.empty());
  EXPECT_TRUE(app.countdowns.empty());
  MSG msg;
  EXPECT_FALSE(TakePosted(app.hall, WM_HALL_RELAY, &msg));
}

TEST_F(NotifySink, ChatAndCallsReachTheChatPaneAndACallForUsRings) {
  sink.Dispatch(201210, std::vector<uint8_t>(128));
  EXPECT_EQ(panes.chats, std::vector<size_t>{128});
  // The called user is the fifth word, at byte 16. The pane shows the call whoever it is for; only
  // the sound depends on the id.
  sink.Dispatch(201200, Words({501, 0, 0, 0, 777}, 40));  // someone else is called
  EXPECT_TRUE(app.sounds.empty());
  sink.Dispatch(201200, Words({501, 0, 0, 0, app.user}, 40));
  EXPECT_EQ(panes.calls.size(), 2u);
  ASSERT_EQ(app.sounds.size(), 1u);
  EXPECT_EQ(app.sounds[0], std::make_pair(UINT(29012), DWORD(1)));
  // Without a chat pane only the sound remains.
  panes.has_chat = false;
  sink.Dispatch(201210, std::vector<uint8_t>(128));
  sink.Dispatch(201200, Words({501, 0, 0, 0, app.user}, 40));
  EXPECT_EQ(panes.chats.size(), 1u);
  EXPECT_EQ(app.sounds.size(), 2u);
}

TEST_F(NotifySink, SessionClosedEndsTheTable) {
  sink.Dispatch(211000, {});
  EXPECT_FALSE(panes.table_open);
  EXPECT_EQ(panes.games_over, 1);
  // "<hide>" is how FakeApp notes a null text. This code arrives without a body and still has its
  // full effect.
  EXPECT_EQ(app.wait_texts, std::vector<std::string>{"<hide>"});
  EXPECT_EQ(app.closes, 1);
}

TEST_F(NotifySink, AWatcherWhoLeavesIsShownAndRemoved) {
  sink.Dispatch(211020, Words({4242}));  // unknown: ignored
  EXPECT_EQ(panes.Effects(), 0u);
  sink.Dispatch(211020, Words({8080}));
  // The pane must be shown the record before RemoveUser clears it, otherwise the id noted here
  // would no longer be 8080.
  EXPECT_EQ(panes.left, std::vector<uint32_t>{8080});
  EXPECT_EQ(panes.removed, std::vector<uint32_t>{8080});
  EXPECT_EQ(app.FindUserRecord(8080), nullptr);
}

TEST_F(NotifySink, HallForwardWithoutAHallPostsNothingHere) {
  sink.Dispatch(211025, Words({0xBEEF}));
  MSG msg;
  // A null window makes PeekMessage look at the whole thread's queue. PostMessage to a null window
  // posts to the thread, so a forward sent without checking for a hall would turn up here.
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(NotifySink, HallForwardPostsTheValueToTheHall) {
  app.hall = MakeWindow();
  panes.window = MakeWindow();
  sink.Dispatch(211025, Words({0xBEEF}));
  MSG msg;
  ASSERT_TRUE(TakePosted(app.hall, WM_HALL_RELAY, &msg));
  EXPECT_EQ(msg.wParam, WPARAM(panes.window));
  EXPECT_EQ(msg.lParam, LPARAM(0xBEEF));
}

TEST_F(NotifySink, GameEndNoticesCountDownThenCloseTheFrame) {
  panes.window = MakeWindow();
  const std::pair<DWORD, const char*> cases[] = {
      {211110, "east的银子不够了，这一桌游戏结束。"},
      {211130, "east的积分不够了，这一桌游戏结束。"},
      {211132, "east的积分超出限制，这一桌游戏结束。"},
  };
  // User 501 is "east", whom FakeApp seats on chair 0, so the text proves that the id in the body
  // was turned into a name. One window serves the three rounds, since the WM_CLOSE is taken from
  // the queue and never handled.
  for (auto [code, text] : cases) {
    app.countdowns.clear();
    sink.Dispatch(code, Words({501}));
    ASSERT_EQ(app.countdowns.size(), 1u);
    // The box is asked for 5 seconds and icon 0. The double answers 2 at once, so nothing waits,
    // and the close is still posted after that answer.
    EXPECT_EQ(app.countdowns[0], std::string(text) + "|确定|取消|5|0");
    MSG msg;
    EXPECT_TRUE(TakePosted(panes.window, WM_CLOSE, &msg)) << code;
  }
}

TEST_F(NotifySink, UnknownCodesDoNothing) {
  // The body is long and not zero, so it is the code and not a size check that stops it.
  sink.Dispatch(221170, std::vector<uint8_t>(64, 1));
  sink.Dispatch(0, {});
  EXPECT_EQ(panes.Effects(), 0u);
}

}  // namespace
