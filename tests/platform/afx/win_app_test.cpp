// The application object: AfxWinMain runs InitInstance, the message loop
// with idle processing and ExitInstance; the loop ends when the main window
// goes, and the command line reaches the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_fixture.h"

namespace {

std::vector<std::string> g_steps;

class CQuitFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CQuitFrame)
};
IMPLEMENT_DYNCREATE(CQuitFrame, CFrameWnd)

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp("麻将") {}
  BOOL InitInstance() override {
    g_steps.push_back(std::string("init ") + m_lpCmdLine);
    auto* frame = new CQuitFrame;
    if (!frame->LoadFrame(0, WS_POPUP)) return FALSE;
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    return TRUE;
  }
  BOOL OnIdle(LONG count) override {
    if (count == 0) {
      g_steps.push_back("idle");
      // The user closes the window once the loop has gone idle.
      m_pMainWnd->PostMessage(WM_CLOSE);
    }
    return CWinApp::OnIdle(count);
  }
  int ExitInstance() override {
    g_steps.push_back("exit");
    CWinApp::ExitInstance();
    return 42;
  }
};

TEST(WinApp, MainRunsInitTheLoopUntilTheMainWindowGoesThenExit) {
  display::StartHeadless(800, 600);
  CTestApp app;
  EXPECT_EQ(AfxGetApp(), &app);
  char program[] = "game";
  char record[] = "1|127.0.0.1|2|0|0|5|3|1|0";
  char* argv[] = {program, record};
  EXPECT_EQ(AfxWinMain(2, argv), 42);
  ASSERT_GE(g_steps.size(), 3u);
  EXPECT_EQ(g_steps.front(), "init 1|127.0.0.1|2|0|0|5|3|1|0");
  EXPECT_EQ(g_steps[1], "idle");
  EXPECT_EQ(g_steps.back(), "exit");
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(std::string(app.m_pszAppName), "麻将");
  display::Stop();
}

}  // namespace
