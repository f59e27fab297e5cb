// The exit exchange: the request dialog (requests left on its button, the
// layout with and without forced exit, what a request sends and writes,
// Enter and the reason's limit), the exit check's boxes once two requests
// are made, the vote popup a second client answers, and the answer's chat
// line and request.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialog_fixture.h"
#include "game/dialogs/dialogs.h"
#include "game/dialogs/exit_request_dlg.h"
#include "game/dialogs/exit_vote_dlg.h"
#include "support/message_log_window.h"

namespace {

using dialog_test::ItemText;
using dialog_test::Scripted;

// The fake site knows two users, 7 and 42; another id gets an empty name and portrait id 0.
constexpr DWORD kMe = 7;
constexpr DWORD kAsker = 42;

// Stands in for the site the dialogs talk to: getters return what the test put in the public
// fields, and calls that would send, write or play something are appended to vectors to be
// compared afterwards. SetOwnExitRequests writes the same counter GetOwnExitRequests reads, so a
// request counted by a dialog shows in `requests`.
class FakeExitSite : public IExitSite {
 public:
  struct Box {
    std::string text, ok, cancel;
    int seconds, icon;
  };

  CString GetNameByUserId(DWORD user) override { return user == kMe ? "我自己" : user == kAsker ? "小明" : ""; }
  CString GetPortraitDir() override { return portrait_dir; }
  // The asker's 9 is the first part of the file name 9_0.bmp that the portrait test writes.
  int GetPortraitId(DWORD user) override { return user == kAsker ? 9 : 0; }
  void PlaySoundResource(UINT id) override { sounds.push_back(id); }
  int GetOwnExitRequests() override { return requests; }
  void SetOwnExitRequests(int count) override { requests = count; }
  int GetInfoField22() override { return field22; }
  int IsFreeExit() override { return free_exit; }
  DWORD GetMyUserId() override { return kMe; }
  // The vector builds its own std::string from the pointer, so the text can still be compared once
  // the dialog and its buffers are gone.
  void SendExitRequest(const char* reason) override { reasons.emplace_back(reason); }
  void SendExitAnswer(DWORD requester, int agree) override { answers.emplace_back(requester, agree); }
  void AppendChatLine(const char* markup) override { chat.emplace_back(markup); }
  // Returns at once with the preset answer instead of running a modal loop, so cases that end in a
  // box need nothing to click it.
  int CountdownMessageBox(const CString& text, const char* ok, const char* cancel, int seconds, int icon) override {
    boxes.push_back({std::string(text), ok, cancel, seconds, icon});
    return box_answer;
  }

  CString portrait_dir;
  int requests = 0;
  int field22 = 0;
  int free_exit = 0;
  int box_answer = IDOK;
  std::vector<UINT> sounds;
  std::vector<std::string> reasons;
  std::vector<std::pair<DWORD, int>> answers;
  std::vector<std::string> chat;
  std::vector<Box> boxes;
};

using RequestDialog = Scripted<CExitRequestDlg>;

// Shared by the request dialog and vote tests. GoogleTest builds a new fixture object for each
// test, so `site` starts with zero counters and empty records.
class ExitDialogs : public dialog_test::Screen {
 protected:
  // The dialog's client rectangle of a control.
  static RECT ClientRect(HWND dialog, int id) {
    // The rectangle is read in screen coordinates, then mapped as two points (left-top and
    // right-bottom) from the screen to the dialog, so the expected numbers do not depend on where
    // the dialog stands.
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Closes the request dialog from inside its loop, making DoModal return IDCANCEL. A script whose
  // clicks do not end the dialog has to call this, or DoModal would not come back.
  static void Escape() {
    afx_test::Press(VK_ESCAPE);
    afx_test::Pump();
  }
  FakeExitSite site;
};

TEST_F(ExitDialogs, TheRequestButtonCarriesTheRequestsLeftAndTheLayoutFollowsTheModeFlag) {
  // The caption shows 2 minus the requests made, held at zero: 1 made gives (1), and 7 made still
  // gives (0). The button is enabled while that number is above zero, whatever the mode flag says.
  struct Case {
    int made, field22;
    const char* caption;
    bool enabled;
  } cases[] = {{0, 0, "请求退出(2)", true}, {1, 0, "请求退出(1)", true}, {2, 0, "请求退出(0)", false},
               {7, 1, "请求退出(0)", false}, {0, 1, "请求退出(2)", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption + std::to_string(c.made) + "/" + std::to_string(c.field22));
    site.requests = c.made;
    site.field22 = c.field22;
    // The act runs within DoModal further down, so capturing the loop's `c` by reference is sound.
    // The arguments after the act are forwarded to the dialog's own constructor.
    RequestDialog dialog(
        [&](RequestDialog& d) {
          HWND w = d.m_hWnd;
          EXPECT_EQ(ItemText(w, CExitRequestDlg::kRequestButton), c.caption);
          EXPECT_EQ(bool(::IsWindowEnabled(::GetDlgItem(w, CExitRequestDlg::kRequestButton))), c.enabled);
          // Pixels at 96 DPI, one row 25 high at y 110, or below the reason
          // edit where the dialog's font makes the edit reach further down.
          const RECT request = ClientRect(w, CExitRequestDlg::kRequestButton);
          const RECT stay = ClientRect(w, IDCANCEL);
          // With the edit ending at 101 or higher up the row stays at 110; an edit ending at 105
          // moves it to 114, keeping the gap of 9.
          const int top = std::max(110, int(ClientRect(w, CExitRequestDlg::kReasonEdit).bottom) + 9);
          EXPECT_EQ(request.top, top);
          EXPECT_EQ(request.bottom, top + 25);
          EXPECT_EQ(stay.top, top);
          EXPECT_EQ(request.right - request.left, 80);
          // With the flag set, two buttons share the row: 52 to 132 and 177 to 255. Without it
          // there are three, the first from 18 to 98, the next starting at 108 and the last
          // running from 198 to 276.
          if (c.field22) {
            EXPECT_EQ(request.left, 52);
            EXPECT_EQ(stay.left, 177);
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(w, IDOK)));
          } else {
            EXPECT_EQ(request.left, 18);
            EXPECT_EQ(ClientRect(w, IDOK).left, 108);
            EXPECT_EQ(stay.left, 198);
            EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(w, IDOK)));
          }
          EXPECT_EQ(stay.right - stay.left, 78);
          // One case is enough for the picture, and this one has the three buttons visible with
          // the request button still enabled, so its caption can be looked for in black.
          if (c.made == 1 && !c.field22) {
            Shoot(w, "exit_request.png");
            // The three buttons stand inside the dialog and show their texts.
            RECT client{};
            ::GetClientRect(w, &client);
            EXPECT_LE(stay.bottom, client.bottom);
            EXPECT_LE(stay.right, client.right);
            // CountNear gives -1 when the window has no surface, so a dialog that was not drawn
            // fails here too. The casts give the list a single element type.
            for (int id : {CExitRequestDlg::kRequestButton, int(IDOK), int(IDCANCEL)}) {
              EXPECT_GT(dialog_test::CountNear(w, id, RGB(0, 0, 0), 40), 20) << id;
            }
          }
          Escape();
        },
        nullptr, site);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
}

// Starting from 1 shows that the count is raised, not merely set: it ends at 2. The script has no
// Escape because the request click itself closes the dialog, and the IDCANCEL result is what tells
// the caller that the player stays.
TEST_F(ExitDialogs, ARequestSendsTheReasonCountsWritesTheChatAndKeepsThePlayerInTheGame) {
  site.requests = 1;
  RequestDialog dialog(
      [](RequestDialog& d) {
        d.SetDlgItemText(CExitRequestDlg::kReasonEdit, "家里有事");
        afx_test::Click(::GetDlgItem(d.m_hWnd, CExitRequestDlg::kRequestButton));
        afx_test::Pump();
      },
      nullptr, site);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(site.reasons, std::vector<std::string>{"家里有事"});
  EXPECT_EQ(site.requests, 2);
  EXPECT_EQ(site.chat, std::vector<std::string>{" <c=2906200>我自己请求退出 \r\n"});
}

TEST_F(ExitDialogs, ForcingTheExitEndsWithOkUnlessTheModeFlagBarsIt) {
  RequestDialog forced(
      [](RequestDialog& d) {
        afx_test::Click(::GetDlgItem(d.m_hWnd, IDOK));
        afx_test::Pump();
      },
      nullptr, site);
  EXPECT_EQ(forced.DoModal(), IDOK);

  // The flag is changed before the second dialog is constructed, so that dialog sees it from the
  // start.
  site.field22 = 1;
  RequestDialog barred(
      [](RequestDialog& d) {
        // The button is hidden; its command still arrives (a key, a script).
        d.SendMessage(WM_COMMAND, IDOK, 0);
        afx_test::Pump();
        // SendMessage returns after the command is handled, so a window still visible after the
        // pump shows that IDOK was refused. The dialog is therefore still running and must be
        // closed by Escape.
        EXPECT_TRUE(::IsWindowVisible(d.m_hWnd));
        Escape();
      },
      nullptr, site);
  EXPECT_EQ(barred.DoModal(), IDCANCEL);
  EXPECT_TRUE(site.reasons.empty());
  EXPECT_EQ(site.requests, 0);
}

TEST_F(ExitDialogs, EnterPressesNoButtonAndTheReasonTakesSixtyBytes) {
  RequestDialog dialog(
      [](RequestDialog& d) {
        HWND edit = ::GetDlgItem(d.m_hWnd, CExitRequestDlg::kReasonEdit);
        ::SetFocus(edit);
        // Return in a dialog normally triggers the default button or IDOK, which would end this
        // dialog; the window must still be there afterwards.
        afx_test::Press(VK_RETURN);
        afx_test::Pump();
        EXPECT_TRUE(::IsWindowVisible(d.m_hWnd));
        ::SetWindowText(edit, "");
        // Thirty-one two-byte characters typed: thirty fit.
        const std::string typed = "退出退出退出退出退出退出退出退出退出退出退出退出退出退出退出退";
        // An ANSI edit takes a two-byte character as two WM_CHAR messages. The cast to unsigned
        // char keeps bytes of 0x80 and above from being sign-extended into a huge WPARAM. 31
        // characters make 62 bytes, and the last two are turned away by the limit of 60.
        for (char byte : typed) ::SendMessage(edit, WM_CHAR, WPARAM(static_cast<unsigned char>(byte)), 0);
        EXPECT_EQ(dialog_test::ControlText(edit), typed.substr(0, 60));
        afx_test::Click(::GetDlgItem(d.m_hWnd, CExitRequestDlg::kRequestButton));
        afx_test::Pump();
      },
      nullptr, site);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(site.reasons.size(), 1u);
  // The full 60 bytes must also reach the site, so the path from edit to request may not shorten
  // them further.
  EXPECT_EQ(site.reasons[0].size(), 60u);
}

// The exit check's own dialog is answered from a timer inside its loop.
int g_answer = IDCANCEL;

// A timer procedure gets no user pointer, so the button to click comes through g_answer. It finds
// the dialog as the thread's active window, which works because the timer fires while the dialog's
// modal loop is dispatching messages.
void CALLBACK AnswerRequestDialog(HWND, UINT, UINT_PTR id, DWORD) {
  // Timers repeat until killed; stopping it first means the answer is clicked once and cannot hit
  // a later case's dialog.
  KillTimer(nullptr, id);
  afx_test::Click(::GetDlgItem(::GetActiveWindow(), g_answer));
}

TEST_F(ExitDialogs, TheExitCheckAsksWhileRequestsAreLeftThenWarnsOrKeepsThePlayer) {
  constexpr char kKeepPlaying[] =
      "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
  constexpr char kPenalty[] = "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";
  // Below two requests the request dialog appears and its result decides. From two on a box
  // appears instead: with free exit the player stays whichever button is chosen, and without it
  // IDOK lets the exit through.
  struct Case {
    int made, free_exit, answer;
    BOOL closes;
    const char* box;  // null: the request dialog
    int icon;
  } cases[] = {{0, 0, IDOK, TRUE, nullptr, 0},         {1, 1, IDCANCEL, FALSE, nullptr, 0},
               {2, 1, IDOK, FALSE, kKeepPlaying, 0},    {3, 1, IDCANCEL, FALSE, kKeepPlaying, 0},
               {2, 0, IDOK, TRUE, kPenalty, 33},        {2, 0, IDCANCEL, FALSE, kPenalty, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.made) + " made, free exit " + std::to_string(c.free_exit));
    // A new site per case keeps the records of boxes and sounds from adding up across the loop.
    FakeExitSite check;
    check.requests = c.made;
    check.free_exit = c.free_exit;
    check.box_answer = c.answer;
    g_answer = c.answer;
    // RunExitCheck blocks while its dialog is open, so the timer has to be set beforehand. With no
    // window given, SetTimer picks the id itself, and the callback receives that id to kill it.
    UINT_PTR timer = c.box ? 0 : SetTimer(nullptr, 0, 1, &AnswerRequestDialog);
    EXPECT_EQ(RunExitCheck(check, nullptr), c.closes);
    if (c.box) {
      ASSERT_EQ(check.boxes.size(), 1u);
      EXPECT_EQ(check.boxes[0].text, c.box);
      EXPECT_EQ(check.boxes[0].ok, "确定");
      EXPECT_EQ(check.boxes[0].cancel, "取消");
      EXPECT_EQ(check.boxes[0].seconds, 5);
      EXPECT_EQ(check.boxes[0].icon, c.icon);
      EXPECT_TRUE(check.sounds.empty());
    } else {
      EXPECT_NE(timer, 0u);
      EXPECT_TRUE(check.boxes.empty());
      EXPECT_EQ(check.sounds, std::vector<UINT>{29015});
    }
  }
}

// ---- The vote popup ----

// The main frame's stand-in: writes down the answers it is posted.
using CAnswerSink = testsupport::CMessageLogWnd<WM_EXIT_VOTE_ANSWER>;

// Differs from the default portrait's colour, so one pixel tells which picture was loaded.
constexpr COLORREF kPortrait = RGB(200, 30, 30);

// Adds a frame window to receive posted answers and drives the popup by sending it timer messages
// directly, so the tests do not wait on the clock for the slide or the hold.
class ExitVote : public ExitDialogs {
 protected:
  void SetUp() override {
    ExitDialogs::SetUp();
    gdi::SetWorkArea(RECT{0, 0, 1024, 738});
    CSlidePopupDlg::ResetHookFlags();
    // The folder holds no picture at first, which makes the popup fall back to the default
    // portrait until a test writes one.
    site.portrait_dir = CString((files.path() + "/portraits/").c_str());
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  }
  // GoogleTest calls TearDown even after a failed assertion in SetUp, so the frame may not exist
  // yet. It is destroyed before the base fixture takes the screen down.
  void TearDown() override {
    if (frame.m_hWnd) frame.DestroyWindow();
    ExitDialogs::TearDown();
  }
  // Shows the popup and lets it rise to its full height.
  HWND Show(std::span<const char> reason) {
    HWND popup = ShowExitVote(site, &frame, kAsker, reason);
    if (popup) RiseFully(popup);
    return popup;
  }
  // 115 pixels in steps of 5.
  static void RiseFully(HWND popup) {
    // 23 ticks of 5 pixels make the full 115.
    for (int tick = 0; tick < 23; ++tick) ::SendMessage(popup, WM_TIMER, CSlidePopupDlg::kSlideTimer, 0);
  }
  void Drain() {
    MSG msg;
    // The handle is tested first because PeekMessage with a null window would take messages of
    // other windows on the thread. The filter leaves the frame's other messages queued.
    while (frame.m_hWnd && PeekMessage(&msg, frame.m_hWnd, WM_EXIT_VOTE_ANSWER, WM_EXIT_VOTE_ANSWER, PM_REMOVE)) {
      DispatchMessage(&msg);
    }
  }
  // The picture is uniform, so one pixel stands for it. STM_GETIMAGE hands out the control's own
  // bitmap, so it is not deleted here, and it is selected out again before the DC goes.
  static COLORREF PortraitColour(HWND popup) {
    auto bitmap = reinterpret_cast<HBITMAP>(
        ::SendMessage(::GetDlgItem(popup, CExitVoteDlg::kPortraitId), STM_GETIMAGE, IMAGE_BITMAP, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, 5, 5);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
  }
  // Taking the array by reference keeps its full length of 64, so the popup gets the whole field,
  // including whatever follows the text's end.
  static std::span<const char> Field(const char (&field)[64]) { return std::span<const char>(field, 64); }

  CAnswerSink frame;
};

TEST_F(ExitVote, ShowsTheAskersNameReasonAndPortraitOrTheDefaultOne) {
  char reason[64] = "家里有事，先走一步";
  HWND popup = Show(Field(reason));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(site.sounds, std::vector<UINT>{29015});
  EXPECT_EQ(ItemText(popup, CExitVoteDlg::kNameId), "小明");
  EXPECT_EQ(ItemText(popup, CExitVoteDlg::kReasonId), "家里有事，先走一步");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(popup, CExitVoteDlg::kReasonId)));
  EXPECT_EQ(ItemText(popup, 3004), "请求\r\n退出");
  EXPECT_EQ(PortraitColour(popup), dialog_test::kDefaultPortrait);
  // FromHandlePermanent finds just the C++ object already attached to the window and makes no
  // temporary wrapper, so the cast reaches the real popup.
  auto* shown = dynamic_cast<CExitVoteDlg*>(CWnd::FromHandlePermanent(popup));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Current().Width(), 200);
  EXPECT_EQ(shown->Current().Height(), 115);
  EXPECT_EQ(shown->GetRequester(), kAsker);
  Shoot(popup, "exit_vote.png");
  // The portrait, the name in white, the answers in black.
  EXPECT_GT(dialog_test::CountNear(popup, CExitVoteDlg::kPortraitId, dialog_test::kDefaultPortrait, 10), 400);
  EXPECT_GT(dialog_test::CountNear(popup, CExitVoteDlg::kNameId, RGB(255, 255, 255)), 10);
  EXPECT_GT(dialog_test::CountNear(popup, CExitVoteDlg::kAgreeId, RGB(0, 0, 0)), 10);
  EXPECT_GT(dialog_test::CountNear(popup, CExitVoteDlg::kRefuseId, RGB(0, 0, 0)), 10);
  // The answers lie whole inside the popup.
  RECT window{};
  ::GetWindowRect(popup, &window);
  for (int id : {CExitVoteDlg::kAgreeId, CExitVoteDlg::kRefuseId}) {
    EXPECT_LE(dialog_test::RectInWindow(popup, ::GetDlgItem(popup, id)).bottom, window.bottom - window.top) << id;
  }
  ::DestroyWindow(popup);

  // Written after the first popup is gone: the second one must pick it up, so a portrait once
  // found missing may not be remembered as such.
  files.Write("portraits/9_0.bmp", SolidBmp(32, 32, kPortrait));
  popup = Show(Field(reason));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(PortraitColour(popup), kPortrait);
  ::DestroyWindow(popup);
}

TEST_F(ExitVote, AReasonFieldWithoutItsEndIsCutOnACharacterBoundary) {
  // Neither field contains a zero byte. One of the 64 bytes is needed for the end, leaving 63:
  // that is 63 single-byte characters, but 31 two-byte ones (62 bytes), as the 32nd would be
  // halved.
  struct Case {
    std::string fill;  // repeated over the whole field
    std::string shown;
  } cases[] = {{"x", std::string(63, 'x')},
               // Thirty-two two-byte characters: 63 bytes would end inside the last.
               {"走", [] { std::string s; for (int i = 0; i < 31; ++i) s += "走"; return s; }()}};
  for (const Case& c : cases) {
    char reason[64];
    for (size_t i = 0; i < sizeof reason; ++i) reason[i] = c.fill[i % c.fill.size()];
    HWND popup = Show(Field(reason));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(ItemText(popup, CExitVoteDlg::kReasonId), c.shown);
    ::DestroyWindow(popup);
  }
}

TEST_F(ExitVote, AnAnswerGoesToTheFrameWithTheAskerAndThePopupSinks) {
  struct Case {
    int label;
    LPARAM agree;
  } cases[] = {{CExitVoteDlg::kAgreeId, 1}, {CExitVoteDlg::kRefuseId, 0}};
  for (const Case& c : cases) {
    // The frame and site outlive the loop's cases, so their records are cleared before the next
    // popup.
    frame.received.clear();
    site.sounds.clear();
    char reason[64] = "";
    HWND popup = Show(Field(reason));
    ASSERT_NE(popup, nullptr);
    afx_test::Click(::GetDlgItem(popup, c.label));
    afx_test::Pump();
    // The answer is posted, not sent, so the queue is emptied before `received` is read.
    Drain();
    EXPECT_EQ(frame.received, (std::vector<std::pair<WPARAM, LPARAM>>{{kAsker, c.agree}}));
    EXPECT_EQ(site.sounds, (std::vector<UINT>{29015, 29010}));
    // The popup destroys itself once it has sunk, so the loop checks the handle before each tick;
    // the bound of 30 ends the test if it does not.
    for (int tick = 0; tick < 30 && ::IsWindow(popup); ++tick) {
      ::SendMessage(popup, WM_TIMER, CSlidePopupDlg::kSlideTimer, 0);
    }
    EXPECT_FALSE(::IsWindow(popup));
  }
}

TEST_F(ExitVote, AnAnswerAfterTheFrameHasGoneIsDroppedSafely) {
  // A frame object of its own, deleted before the answer comes.
  auto owner = std::make_unique<CAnswerSink>();
  ASSERT_TRUE(owner->CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  char reason[64] = "";
  HWND popup = ShowExitVote(site, owner.get(), kAsker, Field(reason));
  ASSERT_NE(popup, nullptr);
  RiseFully(popup);
  // The window goes first and then its object, so at the click the popup has neither a live handle
  // nor a valid pointer to post to.
  owner->DestroyWindow();
  owner.reset();
  afx_test::Click(::GetDlgItem(popup, CExitVoteDlg::kAgreeId));
  afx_test::Pump();
  // The popup still answers the click (its sound) and sinks.
  EXPECT_EQ(site.sounds, (std::vector<UINT>{29015, 29010}));
  for (int tick = 0; tick < 30 && ::IsWindow(popup); ++tick) {
    ::SendMessage(popup, WM_TIMER, CSlidePopupDlg::kSlideTimer, 0);
  }
  EXPECT_FALSE(::IsWindow(popup));
}

TEST_F(ExitVote, UnansweredItSinksAfterItsHoldAndAnswersNothing) {
  char reason[64] = "";
  HWND popup = Show(Field(reason));
  ASSERT_NE(popup, nullptr);
  ::SendMessage(popup, WM_TIMER, CSlidePopupDlg::kHoldTimer, 0);
  for (int tick = 0; tick < 30 && ::IsWindow(popup); ++tick) {
    ::SendMessage(popup, WM_TIMER, CSlidePopupDlg::kSlideTimer, 0);
  }
  EXPECT_FALSE(::IsWindow(popup));
  // Draining first makes the empty record meaningful: an answer still waiting in the queue would
  // otherwise go unnoticed.
  Drain();
  EXPECT_TRUE(frame.received.empty());
}

TEST_F(ExitVote, APopupThatCannotBeMadeIsReported) {
  // Replaces the popup's layout with a tiny child-style one without controls, from which the popup
  // cannot be created. The null result must also leave no popup counted as open.
  ASSERT_TRUE(afx::LoadResourceText("dialog 3001 0 0 10 10\n  style WS_CHILD\nend\n", "broken.rsrc"));
  char reason[64] = "";
  EXPECT_EQ(ShowExitVote(site, &frame, kAsker, Field(reason)), nullptr);
  EXPECT_EQ(CSlidePopupDlg::OpenCount(), 0);
}

TEST_F(ExitDialogs, TheAnswerWritesItsChatLineAndSendsTheAnswerRequest) {
  // A nonzero value is worded as agreement, yet the number itself is passed on unchanged: 5 writes
  // the same line as 1 and is sent as 5.
  struct Case {
    int agree;
    const char* line;
  } cases[] = {{1, " <c=2906200>我自己答应小明的退出请求 \r\n"},
               {0, " <c=2906200>我自己拒绝小明的退出请求 \r\n"},
               {5, " <c=2906200>我自己答应小明的退出请求 \r\n"}};
  for (const Case& c : cases) {
    FakeExitSite answering;
    AnswerExitVote(answering, kAsker, c.agree);
    EXPECT_EQ(answering.chat, std::vector<std::string>{c.line});
    EXPECT_EQ(answering.answers, (std::vector<std::pair<DWORD, int>>{{kAsker, c.agree}}));
  }
}

}  // namespace
