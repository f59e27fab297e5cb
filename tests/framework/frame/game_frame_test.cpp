// The main frame against the stand-in game server and a hall window on
// this thread: the hall's messages, the enter sequence, leaving, and the
// connection's loss.
#include "framework/game_frame.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/comm_wait_dlg.h"
#include "framework/game_skin.h"
#include "framework/panes/pane_messages.h"
#include "framework/skin_library.h"
#include "platform/core/profile.h"
#include "framework/support/hall_window.h"
#include "framework/support/test_game_app.h"
#include "messaging/hall_records.h"
#include "platform/display/display.h"
#include "framework/frame/notice_server.h"
#include "support/pump_messages.h"

namespace fw_test {
namespace {

// One object stands in for all three pane interfaces and notes only the calls the tests ask about.
// The watcher tests compare entered with added, which two separate calls fill.
struct RecordingPanes : CGameChatPane, CGamePlayerPane, CGameTableViewLink {
  void ShowChat(std::span<const uint8_t>) override {}
  void ShowCall(std::span<const uint8_t>) override {}
  void ShowWatcherLeave(const PlayerRecord&) override {}
  void ShowWatcherEnter(const PlayerRecord& r) override { entered.push_back(r.UserId()); }
  void UpdateUserData(std::span<const uint8_t>) override {}
  void RemoveUser(PlayerRecord&) override {}
  void AddWatcher(const PlayerRecord& r) override { added.push_back(r.UserId()); }
  void OnGameOver() override { ++games_over; }
  UINT_PTR GetTickTimerId() override { return tick_timer; }
  std::vector<uint32_t> entered, added;
  int games_over = 0;
  // Zero unless a test sets it. The lost-connection tests differ in this value, and with it in the
  // text and the hall record they expect.
  UINT_PTR tick_timer = 0;
};

// A chat pane with a window, for what reaches it as WM_CHAT_APPEND.
class ChatWindow : public CWnd, public CGameChatPane {
 public:
  void ShowChat(std::span<const uint8_t>) override {}
  void ShowCall(std::span<const uint8_t>) override {}
  void ShowWatcherLeave(const PlayerRecord&) override {}
  void AppendText(const char* markup) override { notices.emplace_back(markup); }
  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
    // The text is copied while the message is being handled, so the record does not depend on the
    // sender's buffer.
    if (message == WM_CHAT_APPEND) lines.emplace_back(reinterpret_cast<const char*>(wp));
    return CWnd::WindowProc(message, wp, lp);
  }
  std::vector<std::string> lines;
  std::vector<std::string> notices;
};

// The real frame with its pane getters pointed at the recorders. It counts the two messages that
// the tests pump for.
class TestFrame : public CGameFrameWnd {
 public:
  explicit TestFrame(RecordingPanes* panes) : panes_(panes) {}
  CGameTableViewLink* GetTableView() override { return panes_; }
  // The chat window takes over only once a test has created it. Until then chat calls go to the
  // recording panes.
  CGameChatPane* GetChatView() override {
    if (chat.GetSafeHwnd()) return &chat;
    return panes_;
  }
  CGamePlayerPane* GetPlayerView() override { return panes_; }
  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
    // Both counts are taken before the base handles the message, so no member is touched after
    // that call.
    if (message == WM_GAME_READY) ++ready;
    if (message == WM_NOTICE_READY) ++notices;
    return CGameFrameWnd::WindowProc(message, wp, lp);
  }
  int ready = 0;
  int notices = 0;
  ChatWindow chat;

 private:
  RecordingPanes* panes_;
};

// Sets just the fields the tests care about; the rest keep the defaults of PlayerFields.
hall_link::PlayerFields Person(uint32_t id, const char* name, int32_t chair, uint32_t watching = 0) {
  hall_link::PlayerFields p;
  p.userId = id;
  p.name = name;
  p.chair = chair;
  p.watching = watching;
  return p;
}

class GameFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display::StartHeadless(1024, 768); }

  // The server starts first because the command line carries its port. That line also fixes what
  // the tests rely on: game 36, user 1001, table 12, chair 2 and the number of the hall window.
  void SetUp() override {
    ASSERT_TRUE(server.Start(0));
    app.command_line = "36|127.0.0.1|7|" + std::to_string(hall.Number()) + "|9|1001|12|2|" +
                       std::to_string(watching) + "|0|麻将|" + std::to_string(server.port());
    ASSERT_TRUE(app.InitInstance());
    frame = new TestFrame(&panes);
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
    app.m_pMainWnd = frame;
    afx::SetCurrentThread(&app);
    app.RegisterGameWindow(frame->m_hWnd);
    // Kept apart from the frame, so a test can ask IsWindow after the frame has closed without
    // touching the frame itself.
    hwnd = frame->m_hWnd;
  }
  // A test may already have closed the window, hence the check. The frame goes before the app's
  // pointers are cleared, then the comm thread stops, the channel closes, and the server they
  // talked to stops last.
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    app.m_pMainWnd = nullptr;
    afx::SetCurrentThread(nullptr);
    app.StopCommThread();
    app.channel.Close();
    server.Stop();
  }

  // Four players on chairs 0 to 3. User 1001 sits on chair 2 as the command line says, which the
  // frame needs to accept the table.
  std::vector<uint8_t> TableInfo(uint32_t room_flags = 0) {
    hall_link::RoomFields room;
    room.flags = room_flags;
    room.areaName = "浙江";
    room.roomName = "新手房";
    room.noticeInterval = 600;
    std::vector<hall_link::PlayerFields> players = {Person(501, "east", 0), Person(502, "south", 1),
                                                    Person(1001, "self", 2), Person(504, "north", 3)};
    return hall_link::BuildTableInfo(room, players, {});
  }
  // Enciphers the payload as the hall would and names the hall window as the sender. SendMessage
  // returns only after the frame has handled the message, so the local buffer lives long enough.
  void SendHall(uint32_t kind, std::span<const uint8_t> plain) {
    std::vector<uint8_t> cipher = hall_link::EncipherHallPayload(plain);
    COPYDATASTRUCT data;
    data.dwData = kind;
    data.cbData = DWORD(cipher.size());
    data.lpData = cipher.data();
    ::SendMessage(hwnd, WM_COPYDATA, WPARAM(hall.hwnd), reinterpret_cast<LPARAM>(&data));
  }
  bool Queued(UINT message) {
    // PM_NOREMOVE only looks, so a queued message stays for the frame to handle later.
    MSG msg;
    // WM_QUIT left by an earlier test's main window passes any filter.
    return PeekMessage(&msg, hwnd, message, message, PM_NOREMOVE) && msg.message == message;
  }
  // Waits for the first ready message, so it fits one call per frame: after a second entry the
  // count would no longer be 1.
  void EnterTable() {
    SendHall(hall_link::kHallTableInfo, TableInfo());
    ASSERT_TRUE(PumpMessagesUntil([&] { return frame->ready == 1; }, 5000));
  }

  int watching = 0;
  TempFolder folder;
  // Built from folder's path, so folder must be declared before it. Members are destroyed in
  // reverse order, so the folder also outlives it.
  ProgramFolder program{folder.path()};
  gameserver::GameServer server;
  HallWindow hall;
  TestGameApp app;
  RecordingPanes panes;
  TestFrame* frame = nullptr;
  HWND hwnd = nullptr;
};

TEST_F(GameFrameTest, TableInformationEntersTheGameAndBroadcastsReady) {
  EnterTable();
  gameserver::Request enter;
  ASSERT_TRUE(server.WaitForRequest(200110, 3000, &enter));
  EXPECT_EQ(app.GetTableState().GetPlayerNameByChair(0), "east");
  EXPECT_EQ(app.GetTableState().GetRoomName(), "新手房");
  EXPECT_EQ(app.GetPortraitList(false)->GetImageCount(), 4);
}

TEST_F(GameFrameTest, InconsistentTableInformationStartsNothing) {
  hall_link::RoomFields room;
  // Chair 2 holds user 777 here, while the command line puts user 1001 there, so the table does
  // not match this client.
  std::vector<hall_link::PlayerFields> players = {Person(501, "east", 0), Person(777, "other", 2)};
  SendHall(hall_link::kHallTableInfo, hall_link::BuildTableInfo(room, players, {}));
  EXPECT_FALSE(Queued(WM_TABLE_INFO_READY));
  // A payload cut short of what it counts is refused too.
  std::vector<uint8_t> cut = TableInfo();
  // The head still counts four players, but the 100 bytes after it do not hold even one whole
  // record.
  cut.resize(hall_link::kTableInfoHeadSize + 100);
  SendHall(hall_link::kHallTableInfo, cut);
  EXPECT_FALSE(Queued(WM_TABLE_INFO_READY));
  // Kinds the client does not take are ignored.
  SendHall(3, TableInfo());
  EXPECT_FALSE(Queued(WM_TABLE_INFO_READY));
}

TEST_F(GameFrameTest, WatchersFillFreeSlotsAndTheSixtyFifthIsDropped) {
  // The ids run from 3000 to 3064. The first 64 fill slots 0 to 63, so 3063 lands in the last slot
  // and 3064 finds none free and reaches neither pane call.
  for (uint32_t i = 0; i < 65; ++i) {
    hall_link::PlayerRecordBytes bytes = Person(3000 + i, "w", 1, 1).Bytes();
    SendHall(hall_link::kHallWatcherJoined, bytes);
  }
  ASSERT_EQ(panes.added.size(), 64u);
  EXPECT_EQ(panes.entered.size(), 64u);
  EXPECT_EQ(panes.added.front(), 3000u);
  EXPECT_EQ(app.GetTableState().Watcher(63).UserId(), 3063u);
  EXPECT_EQ(app.GetTableState().FindUserRecord(3064), nullptr);
  // A record cut short is refused.
  SendHall(hall_link::kHallWatcherJoined, std::vector<uint8_t>(100, 1));
  EXPECT_EQ(panes.added.size(), 64u);
}

TEST_F(GameFrameTest, PlayerLeftOfThisTableReportsEndsTheGameAndClosesLater) {
  EnterTable();
  // The first record names table 13 instead of 12, the second the right table but another hall
  // window. Each differs in one field, so both checks are tested on their own.
  hall_link::PlayerLeftRecord other{uint32_t(uintptr_t(hall.hwnd)), 502, 13, 1};
  SendHall(hall_link::kHallPlayerLeft, other.Bytes());
  hall_link::PlayerLeftRecord foreign_hall{12345, 502, 12, 1};
  SendHall(hall_link::kHallPlayerLeft, foreign_hall.Bytes());
  EXPECT_EQ(panes.games_over, 0);

  hall_link::PlayerLeftRecord left{uint32_t(uintptr_t(hall.hwnd)), 502, 12, 1};
  SendHall(hall_link::kHallPlayerLeft, left.Bytes());
  EXPECT_EQ(panes.games_over, 1);
  gameserver::Request leave;
  ASSERT_TRUE(server.WaitForRequest(201120, 3000, &leave));
  // The request carries the id of the player who left, not this client's own 1001.
  EXPECT_EQ(LoadLe32(leave.body.data()), 502u);

  // Once the table is closed by the server, a leave changes nothing.
  frame->SetTableOpen(FALSE);
  SendHall(hall_link::kHallPlayerLeft, left.Bytes());
  EXPECT_EQ(panes.games_over, 1);
  app.StopCommThread();
  std::vector<std::string> texts = app.WaitTexts();
  // The record held only numbers; the name comes from the table information, where user 502 is
  // "south".
  EXPECT_NE(std::find(texts.begin(), texts.end(), "south已经退出,游戏结束。@3"), texts.end());
}

TEST_F(GameFrameTest, ClosingDuringAGameAsksAndStaysOnCancel) {
  EnterTable();
  server.platform().Update([](gameserver::PlatformBehaviour& b) { b.gameRunning = true; });
  // Cancel must leave everything as it was: the window stays and the hall gets no record. The
  // second close below gets OK and goes through.
  app.countdown_answer = IDCANCEL;
  ::SendMessage(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  ASSERT_EQ(app.countdowns.size(), 1u);
  // The app notes a box as text, seconds and icon code. This one runs for 5 seconds with code 33,
  // which the count-down box lets the user cancel.
  EXPECT_EQ(app.countdowns[0], "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？|5|33");
  EXPECT_TRUE(hall.records.empty());

  app.countdown_answer = IDOK;
  ::SendMessage(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(server.WaitForRequest(201120, 3000));
  ASSERT_EQ(hall.records.size(), 1u);
  EXPECT_EQ(hall.records[0].first, hall_link::kHallStatus);
  // The record holds the window as a 32-bit number, so the handle is narrowed the same way before
  // comparing.
  EXPECT_EQ(hall.records[0].second.Window(), uint32_t(uintptr_t(hwnd)));
}

TEST_F(GameFrameTest, ARoomThatRefusesFreeExitKeepsThePlayer) {
  SendHall(hall_link::kHallTableInfo, [&] {
    hall_link::RoomFields room;
    room.flags = hall_link::RoomFields::kFreeExitRefused;
    std::vector<hall_link::PlayerFields> players = {Person(501, "east", 0), Person(502, "south", 1),
                                                    Person(1001, "self", 2)};
    return hall_link::BuildTableInfo(room, players, {});
  }());
  ASSERT_TRUE(PumpMessagesUntil([&] { return frame->ready == 1; }, 5000));
  server.platform().Update([](gameserver::PlatformBehaviour& b) { b.gameRunning = true; });
  ::SendMessage(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  ASSERT_EQ(app.countdowns.size(), 1u);
  // Only the first line is compared. Without a '\r', find gives npos and substr returns the whole
  // text.
  EXPECT_EQ(app.countdowns[0].substr(0, app.countdowns[0].find('\r')), "生命不息，战斗不止，请继续游戏。");
}

class WatchingFrameTest : public GameFrameTest {
 protected:
  // Set in the constructor because SetUp builds the command line from it, and SetUp runs after
  // construction.
  WatchingFrameTest() { watching = 1; }
};

TEST_F(WatchingFrameTest, AWatcherLeavesAtOnceAndStillReports) {
  // The game is running just as in the test of a closing player, so the missing question comes
  // from watching alone.
  server.platform().Update([](gameserver::PlatformBehaviour& b) { b.gameRunning = true; });
  ::SendMessage(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(app.countdowns.empty());
  EXPECT_TRUE(server.WaitForRequest(201120, 3000));
}

TEST_F(GameFrameTest, ALostConnectionTellsTheUserAndClosesTheFrame) {
  EnterTable();
  server.CloseSessions();
  ASSERT_TRUE(PumpMessagesUntil([&] { return !IsWindow(hwnd); }, 5000));
  ASSERT_EQ(app.countdowns.size(), 1u);
  // No tick timer is set, so the plain text appears. Code 16 makes a box that cannot be cancelled,
  // and the frame closes after it.
  EXPECT_EQ(app.countdowns[0], "与服务器连接断开。|15|16");
  ASSERT_EQ(hall.records.size(), 1u);
  EXPECT_EQ(hall.records[0].first, hall_link::kHallStatus);
}

TEST_F(GameFrameTest, ServerMessagesOfAnOldConnectionAreDropped) {
  auto* context = new OzlMsgContext;
  // One more than the current id, so it cannot match the open connection. Both heap objects go
  // along with the message and the test does not delete them.
  context->dwConnectionId = app.channel.GetConnectionId() + 1;
  auto* record = new OzlMsgRecord;
  record->SetCode(1);
  ::SendMessage(hwnd, WM_OZL_MESSAGE, reinterpret_cast<WPARAM>(context), reinterpret_cast<LPARAM>(record));
  EXPECT_TRUE(app.countdowns.empty());
  EXPECT_TRUE(IsWindow(hwnd));
}

}  // namespace
}  // namespace fw_test

namespace fw_test {
namespace {

// The files the notice downloads left in the program's temp folder.
size_t TempFiles(const TempFolder& folder) {
  std::error_code error;  // no folder: no files
  // On an error this constructor does not throw but gives the end iterator, so the distance is 0.
  return size_t(std::distance(std::filesystem::directory_iterator(folder.path() + "/temp", error), {}));
}

TEST_F(GameFrameTest, NoticesReachTheChatOnlyWithTheirMark) {
  NoticeServer web;
  // The 36 in the path is the game number from the command line.
  web.Serve("/notify/game/36.txt", "<NOTIFY>今晚维护");
  hall_link::RoomFields room;
  room.noticeHost = "127.0.0.1:" + std::to_string(web.port());
  room.noticeKey = 77;
  std::vector<hall_link::PlayerFields> players = {Person(501, "east", 0), Person(1001, "self", 2)};
  SendHall(hall_link::kHallTableInfo, hall_link::BuildTableInfo(room, players, {}));
  // From here GetChatView returns this window. Without it the notice would go to the recording
  // panes, which do not keep it.
  ASSERT_TRUE(frame->chat.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 10, 10, hwnd, nullptr));

  frame->StartNoticeDownload();
  ASSERT_TRUE(PumpMessagesUntil([&] { return frame->notices == 1; }, 5000));
  // As a notice (taller text, links), not as a chat line.
  EXPECT_EQ(frame->chat.notices, (std::vector<std::string>{"<NOTIFY>今晚维护"}));
  EXPECT_TRUE(frame->chat.lines.empty());
  EXPECT_EQ(TempFiles(folder), 0u);

  // The download itself succeeds and is still announced, so the count reaches 2. Only the missing
  // mark keeps the text out of the chat, and the temp file goes all the same.
  web.Serve("/notify/game/36.txt", "404 page");
  frame->StartNoticeDownload();
  ASSERT_TRUE(PumpMessagesUntil([&] { return frame->notices == 2; }, 5000));
  EXPECT_EQ(frame->chat.notices.size(), 1u);
  EXPECT_EQ(TempFiles(folder), 0u);
  EXPECT_EQ(web.Targets(), (std::vector<std::string>{"/notify/game/36.txt", "/notify/game/36.txt"}));

  // Two downloads that end before the frame reads either: each keeps its
  // own file, so neither notice is lost.
  web.Serve("/notify/game/36.txt", "<notify>两场");
  // JoinAll waits without pumping messages, so the first download is finished but its ready
  // message is still unread when the second starts. Starting both at once would not do, since an
  // unfinished download holds back the next. The lower-case mark counts too.
  frame->StartNoticeDownload();
  app.GetWorkers().JoinAll();
  frame->StartNoticeDownload();
  app.GetWorkers().JoinAll();
  ASSERT_TRUE(PumpMessagesUntil([&] { return frame->notices == 4; }, 5000));
  EXPECT_EQ(frame->chat.notices, (std::vector<std::string>{"<NOTIFY>今晚维护", "<notify>两场", "<notify>两场"}));
  EXPECT_EQ(TempFiles(folder), 0u);
}

// A notice host that never answers, with the notice timer ticking on: one
// download waits on it and no more start; the frame's going stops that one
// at once, long before its time-out.
TEST_F(GameFrameTest, ASlowNoticeHostHoldsOneDownloadThatEndsWithTheFrame) {
  NoticeServer web;
  web.Hang("/notify/game/36.txt");
  hall_link::RoomFields room;
  room.noticeHost = "127.0.0.1:" + std::to_string(web.port());
  std::vector<hall_link::PlayerFields> players = {Person(501, "east", 0), Person(1001, "self", 2)};
  SendHall(hall_link::kHallTableInfo, hall_link::BuildTableInfo(room, players, {}));
  for (int tick = 0; tick < 5; ++tick) frame->StartNoticeDownload();
  // The request must have arrived before the window goes, or there would be no connection to hang
  // up.
  ASSERT_TRUE(web.WaitForRequests(1, 5000));
  DestroyWindow(hwnd);
  // 3 seconds is well below the fetch's own limit, so this passes only if destroying the frame
  // breaks off the fetch.
  EXPECT_TRUE(web.WaitForHangUps(1, 3000));  // the fetch's own time-out is 10 s
  app.GetWorkers().JoinAll();
  EXPECT_EQ(web.Targets().size(), 1u);
}

TEST_F(GameFrameTest, ANoticeFinishingAfterTheFrameIsGoneTouchesNothing) {
  // No table information is sent in this test, so the host is written straight into the room
  // record.
  app.GetTableState().Room().bytes()[148] = '1';  // notice host "1": nowhere, fails fast
  frame->StartNoticeDownload();
  DestroyWindow(hwnd);
  // The download's thread still owns its job; nothing is posted to a frame
  // that is gone (a leak or a use after free shows under the sanitizers).
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
}  // namespace fw_test

namespace fw_test {
namespace {

TEST_F(GameFrameTest, LostDuringPlayNamesThePlaceAndTellsTheHallOfTheGame) {
  EnterTable();
  // A tick timer other than 0 is what sets this test apart from the plain loss of connection
  // above.
  panes.tick_timer = 10000;
  server.CloseSessions();
  ASSERT_TRUE(PumpMessagesUntil([&] { return !IsWindow(hwnd); }, 5000));
  ASSERT_EQ(app.countdowns.size(), 1u);
  // The place is put together from the area name and the room name in TableInfo, joined by an
  // underscore.
  EXPECT_EQ(app.countdowns[0], "断线了！请尽快重入房间续玩。\r\n您的位置【浙江_新手房】。|15|16");
  EXPECT_GE(panes.games_over, 1);
  ASSERT_EQ(hall.records.size(), 1u);
  // A different record kind from the usual kHallStatus, so the hall can tell that the game was
  // still on.
  EXPECT_EQ(hall.records[0].first, hall_link::kHallStatusLostInGame);
}

TEST_F(GameFrameTest, ChoosingASkinSwitchesOnTheSkinTimer) {
  std::string blue = folder.Write("skins/blue/skin.ini", "[SKIN]\r\nName=蓝\r\n");
  folder.Write("skins/skin1/skin.ini", "[SKIN]\r\nName=经典\r\n");
  // Both skin files must exist before Load. The list then has blue at index 0 and skin1 at index
  // 1.
  app.skin.Load();
  ASSERT_EQ(app.skin.GetCurrentSkinIndex(), 1);  // skin1, stored as the fallback
  const CString skin1 = app.skin.GetSkinPath();

  // The current skin again, an index without a skin, a command out of range: nothing.
  for (WPARAM command : {WPARAM(ID_SKIN_FIRST + 1), WPARAM(ID_SKIN_FIRST + 5), WPARAM(ID_SKIN_LAST + 1)}) {
    ::SendMessage(hwnd, WM_SKIN_SELECTED, command, 0);
    EXPECT_TRUE(app.skin.GetPendingPath().IsEmpty()) << command;
  }
  ::SendMessage(hwnd, WM_SKIN_SELECTED, ID_SKIN_FIRST, 0);
  // The choice is only noted as pending here; the switch itself waits for the timer message.
  EXPECT_EQ(app.skin.GetPendingPath(), app.skin.GetSkinList().at(0));
  EXPECT_EQ(app.skin.GetSkinPath(), skin1);  // not before the timer

  // The skin timer, moved by hand.
  ::SendMessage(hwnd, WM_TIMER, CGameFrameWnd::kSkinTimer, 0);
  // The timer makes the pending path current in three places that must agree: the app's skin, the
  // shared skin library and the Path entry of the ini file.
  EXPECT_EQ(app.skin.GetSkinPath(), app.skin.GetSkinList().at(0));
  EXPECT_EQ(CSkinLibrary::Instance().GetSkinPath(), app.skin.GetSkinList().at(0));
  char stored[MAX_PATH] = {};
  GetPrivateProfileString("SKIN", "Path", "", stored, sizeof stored, (folder.path() + "/Qorv.ini").c_str());
  EXPECT_EQ(CString(stored), app.skin.GetSkinList().at(0));
  app.skin.Unload();
}

}  // namespace
}  // namespace fw_test
