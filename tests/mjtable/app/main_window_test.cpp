// The main window made from the document template: maximised, not topmost,
// titled from the launch record, and the application's main window.
#include <gtest/gtest.h>

#include "mjtable/support/fake_mj_app.h"
#include "platform/afx/afx.h"
#include "platform/display/display.h"

namespace {

// The frame adds nothing to its base; the DYNCREATE pair gives it a runtime class, through which
// it can be constructed without its type being named. The first test uses that type to prove that
// the frame came from GetMainFrameClass.
class PlainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(PlainFrame)
};
IMPLEMENT_DYNCREATE(PlainFrame, CFrameWnd)

// A frame whose window cannot be made.
class RefusingFrame : public CFrameWnd {
  DECLARE_DYNCREATE(RefusingFrame)

 protected:
  // Refusing the client area makes the frame's own creation fail, so CreateMainWindow meets a
  // window that was begun but not finished.
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(RefusingFrame, CFrameWnd)

class FrameApp : public mj_test::FakeMJApp {
 public:
  using CGameApp::ParseLaunchRecord;
  // Read when GetMainFrameClass is called, so a test has to change it before CreateMainWindow.
  const CRuntimeClass* frame_class = RUNTIME_CLASS(PlainFrame);

 protected:
  const CRuntimeClass* GetMainFrameClass() override { return frame_class; }
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display::StartHeadless(1024, 768);
    // The fields are split by bars. The eleventh, 四人麻将, is the text the title test expects to find
    // on the window.
    app.command_line = "36|127.0.0.1|7|0|9|1001|12|2|0|0|四人麻将|21394";
    ASSERT_TRUE(app.ParseLaunchRecord());
    afx::SetCurrentThread(&app);
  }
  void TearDown() override {
    // The window goes before the display stops. The pointer is null after a refused start, and is
    // cleared here so that nothing keeps the address of a destroyed frame.
    if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
    app.m_pMainWnd = nullptr;
    afx::SetCurrentThread(nullptr);
    display::Stop();
  }
  FrameApp app;
};

TEST_F(MainWindowTest, TheMainWindowIsMaximisedAndTitledForTheTable) {
  ASSERT_TRUE(app.CreateMainWindow());
  ASSERT_NE(app.m_pMainWnd, nullptr);
  HWND main = app.m_pMainWnd->GetSafeHwnd();
  EXPECT_TRUE(dynamic_cast<PlainFrame*>(app.m_pMainWnd));
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_TRUE(IsZoomed(main));
  EXPECT_EQ(app.m_nCmdShow, SW_SHOWMAXIMIZED);
  EXPECT_EQ(GetWindowLong(main, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  char title[64] = {};
  GetWindowText(main, title, sizeof title);
  EXPECT_STREQ(title, "四人麻将");
}

TEST_F(MainWindowTest, AFrameThatCannotBeMadeFailsTheStart) {
  app.frame_class = RUNTIME_CLASS(RefusingFrame);
  EXPECT_FALSE(app.CreateMainWindow());
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

}  // namespace
