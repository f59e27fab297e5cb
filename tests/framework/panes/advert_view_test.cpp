// The advert pane: its web control takes the template static's place and
// fills the pane; each ready message navigates to the address it carries
// (the pane frees the copy) and the page is drawn in the pane.
#include "framework/panes/advert_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/panes/pane_messages.h"
#include "framework/support/pane_app_double.h"
#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "support/loopback_http_server.h"
#include "support/pump_messages.h"
#include "support/shot_path.h"
#include "support/source_tree.h"

namespace {

constexpr COLORREF kPageColour = RGB(0, 160, 0);

std::string Page(const char* colour) {
  return std::string(R"(<body style="margin:0"><div style="width:400px;height:300px;background:)") + colour +
         R"("></div></body>)";
}

// The pane in a headless main window. (Without the afx fixture: its
// sockets would meet the loopback server's.)
class AdvertPane : public ::testing::Test {
 protected:
  void SetUp() override {
    display::StartHeadless(1024, 768);
    std::filesystem::path res = ResourceFolder();
    ASSERT_TRUE(afx::LoadResourceFolder(res.string()));
    ASSERT_TRUE(host.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr));
    server.Serve("/advert/window/36/qv.htm", LoopbackHttpServer::Route::Page("text/html", Page("#00a000")));
    server.Serve("/other.htm", LoopbackHttpServer::Route::Page("text/html", Page("#0000ff")));
    view = new CAdvertView;  // deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 190), &host,
                             AFX_IDW_PANE_FIRST));
    view->OnInitialUpdate();
  }
  void TearDown() override {
    host.DestroyWindow();
    display::Stop();
  }
  // The pane's colour at its centre, as drawn on the screen.
  COLORREF Centre() {
    CRect r;
    view->GetWindowRect(&r);
    HDC screen = ::GetDC(nullptr);
    COLORREF c = ::GetPixel(screen, r.CenterPoint().x, r.CenterPoint().y);
    ::ReleaseDC(nullptr, screen);
    return c;
  }
  bool ShowsColour(COLORREF colour) {
    return PumpMessagesUntil([&] {
      view->UpdateWindow();
      return Centre() == colour;
    });
  }

  fw_test::PaneTestApp app;
  CWnd host;
  LoopbackHttpServer server;
  CAdvertView* view = nullptr;
};

TEST_F(AdvertPane, TheWebControlTakesTheStaticsPlaceAndFillsThePane) {
  ASSERT_NE(view->Browser().m_hWnd, nullptr);
  EXPECT_EQ(::GetDlgItem(view->m_hWnd, CAdvertView::kBrowserStaticId), view->Browser().m_hWnd);
  CRect pane, browser;
  view->GetClientRect(&pane);
  view->Browser().GetWindowRect(&browser);
  view->ScreenToClient(&browser);
  EXPECT_EQ(browser, pane);
}

TEST_F(AdvertPane, EachReadyNavigatesToItsAddressAndFreesTheCopy) {
  view->SendMessage(WM_GAME_READY, reinterpret_cast<WPARAM>(NewAdvertAddress(server.Url("/advert/window/36/qv.htm").c_str())));
  ASSERT_TRUE(ShowsColour(kPageColour));
  TempFolder shots;
  display::SavePng(host.m_hWnd, ShotPath(shots, "advert_pane.png"));
  view->SendMessage(WM_GAME_READY, reinterpret_cast<WPARAM>(NewAdvertAddress(server.Url("/other.htm").c_str())));
  ASSERT_TRUE(ShowsColour(RGB(0, 0, 255)));
  std::vector<std::string> paths;
  for (const auto& r : server.Requests()) paths.push_back(r.target);
  EXPECT_EQ(paths, (std::vector<std::string>{"/advert/window/36/qv.htm", "/other.htm"}));
  view->SendMessage(WM_GAME_READY, 0);  // no address: nothing to free, nowhere to go
  EXPECT_EQ(server.Requests().size(), 2u);
}

}  // namespace
