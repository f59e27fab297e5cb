// The operation pane: its four buttons laid out in a row (or, on a small
// screen with the column table, in a column), and clicks on them reaching
// the rules page, the settings dialog and the main window's close.
#include <gtest/gtest.h>

#include "tests/mjtable/panes/frame_fixture.h"

namespace mj_test {
namespace {

class OperatePane : public FrameScreen {
 protected:
  RECT ButtonRect(UINT id) {
    CRect r;
    op->Button(id).GetWindowRect(&r);
    op->ScreenToClient(&r);
    return r;
  }
  void ExpectAt(UINT id, int x, int y) {
    const RECT r = ButtonRect(id);
    EXPECT_EQ(r.left, x) << id;
    EXPECT_EQ(r.top, y) << id;
    EXPECT_EQ(r.right - r.left, op->GetButtonWidth()) << id;
    EXPECT_EQ(r.bottom - r.top, op->GetButtonHeight()) << id;
  }
  CMJOperateView* op = nullptr;
};

TEST_F(OperatePane, ButtonsStandInARowWithEqualGaps) {
  OpenTest();
  op = frame->GetOperateView();
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->GetButtonWidth(), 50);
  EXPECT_EQ(op->GetButtonHeight(), 36);
  struct Case {
    int cx, cy;
    int x[4];
    int y;
  };
  const Case cases[] = {
      {300, 40, {20, 90, 160, 230}, 2},
      {150, 40, {-10, 30, 70, 110}, 2},   // no room: a negative gap, overlapping from the left
      {199, 30, {-0, 50, 100, 150}, -3},  // -1 / 5 rounds toward zero
  };
  const UINT ids[] = {CMJOperateView::kRulesButton, CMJOperateView::kSettingsButton, CMJOperateView::kSpareButton,
                      CMJOperateView::kCloseButton};
  for (const Case& c : cases) {
    op->LayoutButtons(c.cx, c.cy);
    for (int i = 0; i < 4; ++i) ExpectAt(ids[i], c.x[i], c.y);
  }
  // A size of no width only repaints.
  op->SendMessage(WM_SIZE, 0, MAKELPARAM(0, 40));
  ExpectAt(CMJOperateView::kCloseButton, 150, -3);
}

TEST_F(OperatePane, TheSmallScreenStacksTheButtonsForTheColumnTable) {
  info.SetTableMode(CMJOperateView::kColumnTableMode);
  OpenTest({800, 600});
  op = frame->GetOperateView();
  op->LayoutButtons(180, 200);
  ExpectAt(CMJOperateView::kSettingsButton, 0, 0);
  ExpectAt(CMJOperateView::kCloseButton, 0, 36);
  ExpectAt(CMJOperateView::kRulesButton, 0, 72);
  ExpectAt(CMJOperateView::kSpareButton, 0, 108);
}

TEST_F(OperatePane, ClicksReachTheRulesTheSettingsAndTheClose) {
  OpenTest();
  op = frame->GetOperateView();
  Shot shot;
  ASSERT_TRUE(shot.Load(Save("operate_pane.png")));
  CRect in_frame;
  for (UINT id : {CMJOperateView::kRulesButton, CMJOperateView::kCloseButton}) {
    op->Button(id).GetWindowRect(&in_frame);
    frame->ScreenToClient(&in_frame);
    in_frame.DeflateRect(3, 3);
    // A lit face with its caption written on it, not a flat box.
    EXPECT_GT(shot.Share(in_frame, [](Rgb c) { return c.r > 150 && c.g > 120; }), 0.8) << id;
    EXPECT_GT(shot.Share(in_frame, [](Rgb c) { return c.r < 120 && c.g < 80; }), 0.02) << id;
  }

  afx_test::Click(op->Button(CMJOperateView::kRulesButton).m_hWnd);
  afx_test::Pump();
  ASSERT_EQ(app.urls.size(), 1u);
  EXPECT_EQ(app.urls[0], std::string(kPlatformWebAddress) + "rules/Qorv.html");

  afx_test::Click(op->Button(CMJOperateView::kSettingsButton).m_hWnd);
  afx_test::Pump();
  EXPECT_EQ(app.settings_dialogs, 1);

  afx_test::Click(op->Button(CMJOperateView::kSpareButton).m_hWnd);
  afx_test::Pump();
  EXPECT_EQ(test_frame->closes, 0);
  afx_test::Click(op->Button(CMJOperateView::kCloseButton).m_hWnd);
  afx_test::Pump();
  EXPECT_EQ(test_frame->closes, 1);
  EXPECT_EQ(app.urls.size(), 1u);
  EXPECT_EQ(app.settings_dialogs, 1);
}

}  // namespace
}  // namespace mj_test
