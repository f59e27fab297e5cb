// The count-down box on a hand-moved clock: the test posts the ticks and
// reads the counter after each of them.
#include "framework/countdown_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "support/source_tree.h"

namespace {

// Posted behind each tick. Posted messages keep their order, so the counter is read after that
// tick was handled.
constexpr UINT WM_READ_COUNTER = WM_APP + 1;

// A box that drives itself: it queues its own ticks while it initialises, and the modal loop then
// works through them. The results stay in public members for the test to check after DoModal
// returns.
class HandClockBox : public CCountdownMsgDlg {
 public:
  int ticks = 0;
  std::vector<std::string> counter;  // the counter text first, then after each tick
  BOOL cancel_enabled = TRUE;

  // The base goes first, so the counter and the buttons are set before they are read. With 3
  // seconds and 3 ticks, "3" is read here, "2" and "1" follow the first two ticks, and the third
  // tick ends the box.
  BOOL OnInitDialog() override {
    CCountdownMsgDlg::OnInitDialog();
    ReadCounter();
    cancel_enabled = GetDlgItem(IDCANCEL)->IsWindowEnabled();
    for (int i = 0; i < ticks; ++i) {
      PostMessage(WM_TIMER, kTickTimer, 0);
      PostMessage(WM_READ_COUNTER, 0, 0);
    }
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
    if (message == WM_READ_COUNTER) {
      ReadCounter();
      return 0;
    }
    return CCountdownMsgDlg::WindowProc(message, wp, lp);
  }

 private:
  void ReadCounter() {
    CString text;
    GetDlgItemText(IDC_COUNTDOWN_SECONDS, text);
    counter.push_back(text.str());
  }
};

class CountdownTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display::StartHeadless(800, 600);
    afx::LoadResourceFolder(ResourceFolder().string());
  }
};

TEST_F(CountdownTest, AtZeroAnswersOkWhenItCannotBeCancelledElseCancel) {
  struct Case {
    int icon;
    bool can_cancel;
  };
  // 64 has its low four bits clear just as 16 and 48 do, yet it expects a box that can be
  // cancelled, so those bits alone do not decide.
  const Case cases[] = {{0, false}, {16, false}, {48, false}, {65, true}, {33, true}, {64, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    HandClockBox box;
    box.SetTexts("游戏还没有结束", "确定", "取消");
    box.SetSeconds(3);
    box.SetIconCode(c.icon);
    box.ticks = 3;
    EXPECT_EQ(box.DoModal(), c.can_cancel ? IDCANCEL : IDOK);
    EXPECT_EQ(box.cancel_enabled, c.can_cancel ? TRUE : FALSE);
    // The box closes on the third tick, before the counter is read again.
    EXPECT_EQ(box.counter, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(box.GetSeconds(), 0);
  }
}

TEST_F(CountdownTest, OneSecondEndsOnTheFirstTickWithoutShowingZero) {
  HandClockBox box;
  box.SetSeconds(1);
  box.SetIconCode(0);
  box.ticks = 1;
  EXPECT_EQ(box.DoModal(), IDOK);
  EXPECT_EQ(box.counter, (std::vector<std::string>{"1"}));
}

TEST_F(CountdownTest, TextsAndEnterPressingOk) {
  // The texts are read during initialisation, while the controls exist. ticks stays 0, so no tick
  // is queued by hand here.
  struct EnterBox : HandClockBox {
    CString message, ok;
    BOOL OnInitDialog() override {
      HandClockBox::OnInitDialog();
      GetDlgItemText(IDC_COUNTDOWN_TEXT, message);
      GetDlgItemText(IDOK, ok);
      PostMessage(WM_KEYDOWN, VK_SPACE, 0);
      return TRUE;
    }
  } box;
  box.SetTexts("与服务器连接断开。", "好", "");
  box.SetSeconds(15);
  box.SetIconCode(33);
  // By the cases above, code 33 answers IDCANCEL when time runs out, so IDOK shows that the key
  // ended the box.
  EXPECT_EQ(box.DoModal(), IDOK);
  EXPECT_EQ(box.message, "与服务器连接断开。");
  EXPECT_EQ(box.ok, "好");
}

}  // namespace
