// The exit exchange between the game's main window and another client at
// one table of the stand-in server on loopback. The window closed during a
// game asks for the others' leave with the exit-request dialog; the other
// client's request opens the vote popup over the main window, whose answer
// goes through the frame to the server and on to the asker. The player-
// detail popup stands beside the main window's panes.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/app/qorv_frame_link.h"
#include "game/dialogs/exit_request_dlg.h"
#include "game/dialogs/exit_vote_dlg.h"
#include "game/dialogs/player_detail_dlg.h"
#include "game/frame/main_frame.h"
#include "mjtable/support/loopback_table.h"
#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/table_relay.h"
#include "platform/afx/resources.h"
#include "platform/core/time.h"
#include "platform/win/cross_process.h"
#include "platform/win/hidden_window.h"
#include "support/process_counts.h"
#include "support/shot_path.h"
#include "support/source_tree.h"
#include "support/window_link_counts.h"
#include "tests/game/dialogs/dialog_fixture.h"
#include "tests/game/support/qorv_test_app.h"
#include "tests/game/support/server_messages.h"

namespace {

using qorv_test::QorvTestApp;

// The own application, its requests and answers on the real connection.
class TableApp : public QorvTestApp {
 public:
  CQorvConnection* GetQorvConnection() override { return CQorvApp::GetQorvConnection(); }
  // The vote popup itself, as the application shows it.
  HWND ShowExitVote(CWnd* owner, uint32_t requester, std::span<const char, 64> reason) override {
    HWND popup = CQorvApp::ShowExitVote(owner, requester, reason);
    if (popup && popup != vote_popup) ++votes_shown;
    vote_popup = popup;
    return vote_popup;
  }
  // The hall's window, standing while the table is open.
  HWND GetHallWnd() override { return hall; }
  HWND vote_popup = nullptr;
  int votes_shown = 0;
  HWND hall = nullptr;
};

// The other client: a bare connection whose router keeps its chat lines
// and the votes it was asked for.
class OtherFrame : public mj_test::FakeFrame, public CQorvFrameLink {
 public:
  explicit OtherFrame(mj_test::RecordingScene& log) : FakeFrame(log) {}
  void ShowExitVote(uint32_t requester, std::span<const char, kReasonBytes> reason) override {
    votes.push_back({requester, std::string(reason.data())});
  }
  void AddTallyHand(std::span<const uint8_t>) override {}
  std::vector<std::pair<uint32_t, std::string>> votes;
};

class OtherApp : public mj_test::FakeMJApp {
 public:
  CGameFrameLink* GetMainFrame() override { return &frame; }
  OtherFrame frame{log};
};

// The other client's server messages arrive on a thread of their own, so
// that no loop of the own windows (a modal dialog's) can take them; the
// test takes them from here.
class MessageThread {
 public:
  MessageThread() {
    thread_ = std::thread([this] { Run(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return id_ != 0; });
  }
  ~MessageThread() {
    ::PostThreadMessage(id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  DWORD id() const { return id_; }
  // The next message `code`, bounded in time; the ones before it are dropped.
  std::unique_ptr<OzlMsgRecord> Take(DWORD code) {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
      while (!records_.empty()) {
        std::unique_ptr<OzlMsgRecord> record = std::move(records_.front());
        records_.pop_front();
        if (record->GetCode() == code) return record;
      }
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && records_.empty()) return nullptr;
    }
  }

 private:
  void Run() {
    MSG msg;
    ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    {
      std::lock_guard lock(mutex_);
      id_ = GetCurrentThreadId();
    }
    changed_.notify_all();
    while (::GetMessage(&msg, nullptr, 0, 0) > 0) {
      if (msg.message != WM_OZL_MESSAGE) continue;
      std::unique_ptr<OzlMsgContext> context(reinterpret_cast<OzlMsgContext*>(msg.wParam));
      std::unique_ptr<OzlMsgRecord> record(reinterpret_cast<OzlMsgRecord*>(msg.lParam));
      std::lock_guard lock(mutex_);
      records_.push_back(std::move(record));
      changed_.notify_all();
    }
    // What came after the quit is freed by its receiver: here.
    while (::PeekMessage(&msg, nullptr, WM_OZL_MESSAGE, WM_OZL_MESSAGE, PM_REMOVE)) {
      std::unique_ptr<OzlMsgContext> context(reinterpret_cast<OzlMsgContext*>(msg.wParam));
      std::unique_ptr<OzlMsgRecord> record(reinterpret_cast<OzlMsgRecord*>(msg.lParam));
    }
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  DWORD id_ = 0;
  std::deque<std::unique_ptr<OzlMsgRecord>> records_;
};

class ChatRouter : public CQorvMsgRouter {
 public:
  void AppendChat(const char* markup) override { lines.emplace_back(markup); }
  std::vector<std::string> lines;
};

// The exit dialog is answered from inside its modal loop, once it is up (a
// timer of the table that was due first may run before it): a reason
// typed, the request button's caption noted, the dialog's picture saved,
// then a button pressed.
struct RequestScript {
  int press = CExitRequestDlg::kRequestButton;
  std::string reason;
  std::string caption;
  std::string shot;
  int shown = 0;
};
RequestScript g_request;

void CALLBACK AskToLeave(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ::GetActiveWindow();
  if (!::GetDlgItem(dialog, CExitRequestDlg::kReasonEdit)) return;
  KillTimer(nullptr, id);
  ++g_request.shown;
  ::SetWindowText(::GetDlgItem(dialog, CExitRequestDlg::kReasonEdit), g_request.reason.c_str());
  g_request.caption = dialog_test::ItemText(dialog, CExitRequestDlg::kRequestButton);
  ::UpdateWindow(dialog);
  EXPECT_TRUE(display::SavePng(dialog, g_request.shot));
  afx_test::Click(::GetDlgItem(dialog, g_request.press));
}

class ExitAtTable : public dialog_test::Screen {
 protected:
  void SetUp() override {
    dialog_test::Screen::SetUp();
    gdi::SetWorkArea(RECT{0, 0, 1024, 738});
    CSlidePopupDlg::ResetHookFlags();
    mj_test::PrepareConnectionThread();
    // The program's folder holds the generated art the table view loads.
    for (const auto& entry : std::filesystem::directory_iterator(MJ_ASSET_DIR)) {
      if (entry.is_directory()) std::filesystem::create_directory_symlink(entry.path(), app.folder.path() + "/" + entry.path().filename().string());
    }
    afx::SetCurrentThread(&app);
    app.chair = 0;  // user 1000; the other client is 1001 at chair 1
    app.SetPlayerCount(4);
    // Without a hall the frame's hall-alive check would end the loops (a
    // dialog's too) once its first second is up: a slow sit-down lost the
    // exit dialog to it.
    ASSERT_TRUE(win::EnsureHiddenWindowClass("ExitAtTableHall", ::DefWindowProc));
    app.hall = ::CreateWindowEx(0, "ExitAtTableHall", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(app.hall, nullptr);
    frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame(0, WS_POPUP));
    frame_window = frame->m_hWnd;
    app.m_pMainWnd = frame;
    frame->MoveWindow(0, 0, 1024, 738);
    frame->InitialUpdateFrame(nullptr, TRUE);
    frame->RecalcLayout();
    afx_test::Pump();
  }
  void TearDown() override {
    if (connected) {
      app.GetConnection()->Close();
      other.connection.Close();
      server.Stop();
    }
    // The windows first: their paint requests would never end the drain.
    if (frame_window && ::IsWindow(frame_window)) ::DestroyWindow(frame_window);
    if (app.hall) ::DestroyWindow(app.hall);
    app.m_pMainWnd = nullptr;
    afx_test::Pump();
    mj_test::DropQueuedServerMessages();
    afx::SetCurrentThread(nullptr);
    dialog_test::Screen::TearDown();
  }

  // Both clients seated at table 3 of a server that relays what they say.
  void SitDown() {
    server.AddModule(std::make_unique<gameserver::TableRelay>(server));
    ASSERT_TRUE(server.Start(0));
    connected = true;
    CQorvConnection& own = *app.GetQorvConnection();
    own.InitTransform();
    own.SetNotifyThread(GetCurrentThreadId());
    BOOL proxy_failed = FALSE;
    ASSERT_TRUE(own.Connect("", "127.0.0.1", uint16_t(server.port()), &proxy_failed));
    CString error;
    ASSERT_TRUE(own.EnterGame(error)) << error.GetString();
    ASSERT_TRUE(own.SendStart(error));
    ASSERT_TRUE(server.WaitForRequest(201160, 3000));
    other.app.chair = 1;
    other.app.table = 3;
    other.router.SetMJApp(&other.app);
    other.connection.SetMJApp(&other.app);
    other.connection.InitTransform();
    other.connection.SetNotifyThread(other.messages.id());
    other.app.connection = &other.connection;
    other.app.channel = &other.connection;
    ASSERT_TRUE(other.connection.Connect("", "127.0.0.1", uint16_t(server.port()), &proxy_failed));
    ASSERT_TRUE(other.connection.EnterGame(error)) << error.GetString();
    ASSERT_TRUE(other.connection.SendStart(error));
    ASSERT_TRUE(server.WaitForRequest(201160, 3000));
  }

  // The own client's next message `want`, handed to the own router; the
  // own windows' messages are dispatched meanwhile.
  bool DeliverToOwn(DWORD want) {
    std::unique_ptr<OzlMsgRecord> record = qorv_test::AwaitServerMessage(want);
    if (!record) return false;
    app.Router().Dispatch(want, qorv_test::BodyOf(*record));
    return true;
  }
  // The other client's next message `want`, handed to its router.
  bool DeliverToOther(DWORD want) {
    std::unique_ptr<OzlMsgRecord> record = other.messages.Take(want);
    if (!record) return false;
    other.router.Dispatch(want, qorv_test::BodyOf(*record));
    return true;
  }

  struct Other {
    MessageThread messages;
    OtherApp app;
    CQorvConnection connection;
    ChatRouter router;
  };

  gameserver::GameServer server;
  Other other;
  // Made last: the program's one application is the last one made.
  TableApp app;
  CMainFrame* frame = nullptr;  // the window's own
  HWND frame_window = nullptr;
  bool connected = false;
  TempFolder shots;
};

TEST_F(ExitAtTable, ClosingDuringAGameAsksTheOthersWhoseAnswerComesBack) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  g_request = {};
  g_request.reason = "家里有急事";
  g_request.shot = ShotPath(shots, "exit_request.png");
  SetTimer(nullptr, 0, 1, &AskToLeave);
  EXPECT_FALSE(frame->ConfirmExit()) << "asking keeps the player at the table";
  ASSERT_EQ(g_request.shown, 1);
  EXPECT_EQ(g_request.caption, "请求退出(2)");
  EXPECT_EQ(app.GetOwnExitRequests(), 1);

  gameserver::Request sent;
  ASSERT_TRUE(server.WaitForRequest(400006, 3000, &sent));
  ASSERT_EQ(sent.body.size(), 80u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.body.data()) + 16), "家里有急事");

  // The other client is asked, and agrees.
  ASSERT_TRUE(DeliverToOther(400006));
  ASSERT_EQ(other.app.frame.votes.size(), 1u);
  EXPECT_EQ(other.app.frame.votes[0].first, 1000u);
  EXPECT_EQ(other.app.frame.votes[0].second, "家里有急事");
  EXPECT_TRUE(other.connection.SendExitAnswer(1000, 1));
  ASSERT_TRUE(server.WaitForRequest(400007, 3000));
  ASSERT_TRUE(DeliverToOwn(400007));
}

TEST_F(ExitAtTable, OnlyARunThatPlaysAloneLeavesWithoutTheDialog) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  // Screenshots alone: the player is there, and is asked.
  app.Unattended().Configure(&app, 0, shots.path());
  g_request = {};
  g_request.press = IDCANCEL;
  g_request.shot = ShotPath(shots, "exit_request_with_shots.png");
  SetTimer(nullptr, 0, 1, &AskToLeave);
  EXPECT_FALSE(frame->ConfirmExit());
  EXPECT_EQ(g_request.shown, 1);

  // Playing its hands alone: it leaves at once.
  app.Unattended().Configure(&app, 1, "");
  g_request = {};
  EXPECT_TRUE(frame->ConfirmExit());
  EXPECT_EQ(g_request.shown, 0);
  app.Unattended().Configure(&app, 0, "");
}

TEST_F(ExitAtTable, AnotherPlayersRequestOpensTheVoteWhoseAnswerReachesHim) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  EXPECT_TRUE(other.connection.SendExitRequest("我先走了"));
  ASSERT_TRUE(server.WaitForRequest(400006, 3000));
  ASSERT_TRUE(DeliverToOwn(400006));

  // The vote popup over the main window, with the asker and his reason.
  HWND popup = app.vote_popup;
  ASSERT_NE(popup, nullptr);
  for (int tick = 0; tick < 23; ++tick) ::SendMessage(popup, WM_TIMER, CSlidePopupDlg::kSlideTimer, 0);
  EXPECT_EQ(dialog_test::ItemText(popup, CExitVoteDlg::kNameId), "p1");
  EXPECT_EQ(dialog_test::ItemText(popup, CExitVoteDlg::kReasonId), "我先走了");
  ::UpdateWindow(popup);
  EXPECT_TRUE(display::SavePng(popup, ShotPath(shots, "exit_vote_at_table.png")));
  EXPECT_GT(dialog_test::CountNear(popup, CExitVoteDlg::kAgreeId, RGB(0, 0, 0)), 10);

  // The refusal goes from the popup to the frame, to the server and on to the asker.
  afx_test::Click(::GetDlgItem(popup, CExitVoteDlg::kRefuseId));
  afx_test::Pump();
  ASSERT_TRUE(DeliverToOther(400007));
  gameserver::Request sent;
  ASSERT_TRUE(server.WaitForRequest(400007, 3000, &sent));
  ASSERT_EQ(sent.body.size(), 40u);
  EXPECT_EQ(LoadLe32(sent.body.data()), 1000u);
  EXPECT_EQ(LoadLe32(sent.body.data() + 16), 1001u);
  EXPECT_EQ(LoadLe32(sent.body.data() + 20), 0u);
  ASSERT_EQ(other.router.lines.size(), 1u);
  EXPECT_EQ(other.router.lines[0], " <c=2906200>p0拒绝p1的退出请求 \r\n");

  // Answered, the popup sinks and goes.
  for (int tick = 0; tick < 30 && ::IsWindow(popup); ++tick) {
    ::SendMessage(popup, WM_TIMER, CSlidePopupDlg::kSlideTimer, 0);
  }
  EXPECT_FALSE(::IsWindow(popup));
}

TEST_F(ExitAtTable, OnePlayersFloodOfRequestsKeepsOneVoteAndCostsNoDescriptorOrThread) {
  // The program's windows are reachable from other processes, as in the program.
  ASSERT_TRUE(win::StartCrossProcessWindows());
  std::vector<uint8_t> ask(80, 0);
  StoreLe32(ask.data(), 1001);
  StoreLe32(ask.data() + 12, 1);
  std::memcpy(ask.data() + 16, "let me go", 9);
  app.Router().Dispatch(400006, ask);
  HWND first = app.vote_popup;
  ASSERT_NE(first, nullptr);
  afx_test::Pump();
  const size_t fds = testsupport::OpenDescriptorsBesidesWindowCalls();
  const size_t threads = testsupport::Threads();
  for (int i = 1; i < 600; ++i) app.Router().Dispatch(400006, ask);
  afx_test::Pump();
  EXPECT_EQ(app.votes_shown, 1) << "one vote per requester while it is open";
  EXPECT_TRUE(::IsWindow(first));
  // Nothing new runs meanwhile: counts may only fall.
  EXPECT_LE(testsupport::OpenDescriptorsBesidesWindowCalls(), fds);
  EXPECT_LE(testsupport::Threads(), threads);
  EXPECT_TRUE(::IsWindow(frame_window)) << "the player is still at the table";
  // Another player's request is a vote of its own.
  StoreLe32(ask.data(), 1002);
  app.Router().Dispatch(400006, ask);
  EXPECT_EQ(app.votes_shown, 2);
  // Once the first vote went, its requester may ask again.
  ::DestroyWindow(first);
  StoreLe32(ask.data(), 1001);
  app.Router().Dispatch(400006, ask);
  EXPECT_EQ(app.votes_shown, 3);
}

TEST_F(ExitAtTable, AForcedExitEndsTheGameForTheOtherWithItsPenaltyText) {
  ASSERT_NO_FATAL_FAILURE(SitDown());
  server.platform().Update([](gameserver::PlatformBehaviour& b) { b.gameRunning = true; });
  g_request = {};
  g_request.press = IDOK;  // "强行退出"
  g_request.shot = ShotPath(shots, "forced_exit.png");
  SetTimer(nullptr, 0, 1, &AskToLeave);
  ::SendMessage(frame_window, WM_CLOSE, 0, 0);
  ASSERT_EQ(g_request.shown, 1) << "the game runs: closing asks first";
  EXPECT_FALSE(::IsWindow(frame_window)) << "a forced exit closes the window";
  frame = nullptr;

  // The leave goes out; the other client's game ends with the forced exit's text.
  gameserver::Request leave;
  ASSERT_TRUE(server.WaitForRequest(201120, 3000, &leave));
  EXPECT_EQ(LoadLe32(leave.body.data()), 1000u);
  ASSERT_TRUE(DeliverToOther(211000));
  ASSERT_EQ(other.app.box_texts.size(), 1u);
  EXPECT_EQ(other.app.box_texts[0], "p0 已经强行退出，游戏结束。(扣除0两,0分)|确定|取消");
}

TEST_F(ExitAtTable, ThePlayerDetailPopupStandsLeftOfThePlayerListLevelWithTheTable) {
  app.ShowPlayerDetail(app.GetTableState().Player(1));
  CPlayerDetailDlg* popup = app.GetPlayerDetail();
  ASSERT_NE(popup, nullptr);
  RECT shown{}, list{}, table{};
  ::GetWindowRect(popup->m_hWnd, &shown);
  ::GetWindowRect(app.GetPlayerListWindow(), &list);
  ::GetWindowRect(app.GetTableViewWindow(), &table);
  EXPECT_EQ(shown.right, list.left - 5);
  EXPECT_EQ(shown.top, table.top);
  EXPECT_EQ(dialog_test::ItemText(popup->m_hWnd, CPlayerDetailDlg::kNameEdit), "p1");
  ::UpdateWindow(popup->m_hWnd);
  EXPECT_TRUE(display::SavePng(popup->m_hWnd, ShotPath(shots, "player_detail_at_table.png")));
  EXPECT_GT(dialog_test::CountNear(popup->m_hWnd, CPlayerDetailDlg::kNameEdit, RGB(0, 0, 0)), 10);
}

}  // namespace
