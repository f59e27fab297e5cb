// Closing the main window while a game runs: the exit-request dialog while
// the own chair has asked fewer than twice, then only a count-down box: the
// one that keeps the player at the table in a room that refuses leaving,
// else the penalty warning. And the exit vote: the popup gets the request,
// the answer goes to the server.
#include <gtest/gtest.h>

#include "game/dialogs/exit_request_dlg.h"
#include "game/frame/main_frame.h"
#include "game/scene/qorv_table_scene.h"
#include "tests/game/dialogs/dialog_fixture.h"
#include "tests/game/support/qorv_test_app.h"

namespace {

using qorv_test::QorvTestApp;

constexpr char kKeepPlaying[] =
    "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
constexpr char kPenalty[] = "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";

// The request dialog is answered from inside its modal loop: its request
// button's caption is noted, then the chosen button is clicked.
struct RequestDialogAnswer {
  int button = IDCANCEL;
  int shown = 0;
  std::string caption;
  HWND dialog = nullptr;
};
RequestDialogAnswer g_request;

void CALLBACK AnswerRequestDialog(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_request.dialog = ::GetActiveWindow();
  ++g_request.shown;
  g_request.caption = dialog_test::ItemText(g_request.dialog, CExitRequestDlg::kRequestButton);
  afx_test::Click(::GetDlgItem(g_request.dialog, g_request.button));
}

class ExitRules : public dialog_test::Screen {
 protected:
  void SetFreeExitFlag(bool set) {
    StoreLe32(app.GetTableState().Room().bytes().data() + 16, set ? RoomRecord::kFreeExitRefused : 0);
  }
  // Closes the main window as the framework's close handler asks; the
  // request dialog, when it comes, is answered with `button`.
  int Close(int button) {
    g_request = {};
    g_request.button = button;
    const UINT_PTR timer = SetTimer(nullptr, 0, 1, &AnswerRequestDialog);
    const int closes = frame.ConfirmExit();
    if (g_request.shown == 0) KillTimer(nullptr, timer);
    return closes;
  }
  QorvTestApp app;
  CMainFrame frame;
};

TEST_F(ExitRules, WhoDecidesTheCloseByRequestsMadeAndTheRoom) {
  struct Case {
    int requests;
    bool free_exit_flag;
    int button;  // of the request dialog
    int box_answer;
    int closes;
    const char* caption;  // null: no dialog
    const char* box;      // null: no box
    int style;
  };
  const Case cases[] = {
      {0, false, IDOK, IDOK, TRUE, "请求退出(2)", nullptr, 0},  // forced exit from the dialog
      {0, true, IDCANCEL, IDOK, FALSE, "请求退出(2)", nullptr, 0},  // keep playing
      {1, false, IDOK, IDOK, TRUE, "请求退出(1)", nullptr, 0},
      {2, true, IDOK, IDOK, FALSE, nullptr, kKeepPlaying, 0},  // never closes, whatever the answer
      {2, false, IDOK, IDOK, TRUE, nullptr, kPenalty, 33},
      {2, false, IDOK, IDCANCEL, FALSE, nullptr, kPenalty, 33},
      {5, false, IDOK, IDNO, TRUE, nullptr, kPenalty, 33},  // only Cancel keeps the player
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.requests << " requests, flag " << c.free_exit_flag << ", box answer "
                                    << c.box_answer);
    app.boxes.clear();
    app.SetExitRequests(c.requests);
    SetFreeExitFlag(c.free_exit_flag);
    app.box_answer = c.box_answer;
    EXPECT_EQ(Close(c.button), c.closes);
    EXPECT_EQ(g_request.shown, c.caption ? 1 : 0);
    if (c.caption) {
      EXPECT_EQ(g_request.caption, c.caption);
    }
    if (!c.box) {
      EXPECT_TRUE(app.boxes.empty());
      continue;
    }
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, c.box);
    EXPECT_EQ(app.boxes[0].seconds, 5);
    EXPECT_EQ(app.boxes[0].style, c.style);
  }
}

TEST_F(ExitRules, TwoRequestsFromTheDialogLeaveOnlyThePenaltyWarning) {
  for (const char* caption : {"请求退出(2)", "请求退出(1)"}) {
    EXPECT_FALSE(Close(CExitRequestDlg::kRequestButton)) << "a request keeps the player at the table";
    EXPECT_EQ(g_request.caption, caption);
  }
  EXPECT_EQ(app.GetOwnExitRequests(), 2);
  EXPECT_EQ(app.keeping.requests.size(), 2u);
  app.box_answer = IDOK;
  EXPECT_TRUE(Close(IDCANCEL));
  EXPECT_EQ(g_request.shown, 0);
  ASSERT_EQ(app.boxes.size(), 1u);
  EXPECT_EQ(app.boxes[0].text, kPenalty);
}

TEST_F(ExitRules, AnUnattendedRunLeavesWithoutTheDialog) {
  app.Unattended().Configure(&app, 1, "");
  EXPECT_TRUE(Close(IDCANCEL));
  EXPECT_EQ(g_request.shown, 0);
  app.SetExitRequests(2);
  app.box_answer = IDCANCEL;
  EXPECT_FALSE(frame.ConfirmExit()) << "the penalty box still asks, and runs out by itself";
  ASSERT_EQ(app.boxes.size(), 1u);
}

TEST_F(ExitRules, ACountOfAnotherChairDoesNotCountForTheOwn) {
  app.chair = 1;
  app.SetExitRequests(2);
  app.chair = 2;
  app.SetExitRequests(0);
  Close(IDCANCEL);
  EXPECT_EQ(g_request.shown, 1);
}

TEST_F(ExitRules, AnOwnChairOutsideTheTableCountsNoRequests) {
  app.chair = 3;
  app.SetExitRequests(7);
  for (int chair : {-1, 4}) {
    app.chair = chair;
    EXPECT_EQ(frame.OwnExitRequests(), 0);
    app.SetOwnExitRequests(9);  // written nowhere
  }
  app.chair = 3;
  EXPECT_EQ(app.GetOwnExitRequests(), 7) << "no counter written outside the own one";
  app.SetOwnExitRequests(1);
  EXPECT_EQ(frame.OwnExitRequests(), 1);
  // Chair 4 would have written the last chow's tile, chair -1 the own hand's last entry.
  EXPECT_EQ(app.Info().GetChowLockTile(), -1);
  EXPECT_EQ(LoadLe32(app.Info().Snapshot().bytes().data() + CQorvGameInfo::kExitCounts - 4), 0u);
}

TEST_F(ExitRules, TheVotePopupGetsTheRequestAndItsAnswerGoesToTheServer) {
  std::array<char, 64> reason{};
  const std::string text(60, 'r');
  std::copy(text.begin(), text.end(), reason.begin());
  frame.ShowExitVote(1001, reason);
  ASSERT_EQ(app.votes.size(), 1u);
  EXPECT_EQ(app.votes[0].requester, 1001u);
  EXPECT_EQ(app.votes[0].reason, text + std::string(4, '\0'));

  EXPECT_EQ(frame.OnExitVoteAnswer(1001, 0), 0);
  EXPECT_EQ(frame.OnExitVoteAnswer(1003, 7), 0);
  ASSERT_EQ(app.keeping.answers.size(), 2u);
  EXPECT_EQ(app.keeping.answers[0].requester, 1001u);
  EXPECT_EQ(app.keeping.answers[0].agree, 0);
  EXPECT_EQ(app.keeping.answers[1].requester, 1003u);
  EXPECT_EQ(app.keeping.answers[1].agree, 1);
}

// A scene whose result dialog is open, or not.
class ResultScene : public CQorvTableScene {
 public:
  bool IsResultDialogOpen() const override { return open; }
  void ShowResultDialogAgain() override { ++shown; }
  bool open = false;
  int shown = 0;
};

TEST_F(ExitRules, RestoringTheWindowShowsAnOpenResultDialogAgain) {
  ResultScene scene;
  app.scene = &scene;
  const struct {
    bool open;
    UINT type;
    int shown;
  } cases[] = {
      {true, SIZE_RESTORED, 1}, {true, SIZE_MAXIMIZED, 1}, {true, SIZE_MINIMIZED, 0},
      {false, SIZE_RESTORED, 0},  // confirmed or closed
  };
  for (const auto& c : cases) {
    scene.open = c.open;
    scene.shown = 0;
    frame.OnSize(c.type, 0, 0);
    EXPECT_EQ(scene.shown, c.shown) << c.open << " " << c.type;
  }
  app.scene = nullptr;
}

}  // namespace
